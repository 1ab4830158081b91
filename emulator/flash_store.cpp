/*
 * Plays the storage side of emulated modules: files, controller memory writes, firmware uploads
 * and burns are served from maps in memory, and other commands go on to the module model. Each
 * frame enters Impl::Handle, which picks a handler by address, group and first data byte. A
 * command that brings data sets the pending state and announces a raw byte count in its reply; the
 * raw frame that follows goes to OnRaw, which finishes the job from what the command left behind.
 * The public methods set up files and one-off failures beforehand and hand out copies of what was
 * recorded, under the same mutex as the frames.
 */
#include "zolemu/flash_store.h"

#include "crc16_arc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zolemu {

namespace {

constexpr uint8_t kGroupShortVideo = 0x06; // output mode and other short video commands
constexpr uint8_t kGroupExtended = 0x0F;
constexpr uint8_t kStyleSubIds = 20; // RUV-8001: its older firmware takes a header without trailing byte
constexpr uint8_t kTextAddress = 0xF8;
constexpr uint8_t kBroadcastId = 15;
constexpr uint8_t kSubFile = 0x10;
constexpr uint8_t kSubBurn = 0x16;
constexpr uint8_t kSubAny = 0x82;
constexpr uint8_t kAnyRefitPresets = 34;
constexpr uint8_t kAnyGroupResolution = 26;
constexpr uint8_t kSubParameter = 0x83;
constexpr uint8_t kSubTEQLabel = 0x86;
constexpr uint8_t kSubTEQMeter = 0x87;
constexpr uint8_t kChipEpf = 0x0E; // the EPF burn's frames share the parameter command
constexpr uint8_t kChip8028Packet = 0x0D;
constexpr size_t kEpfBlock = 513;
constexpr uint8_t kChipController = 8;
constexpr uint8_t kChipFlash = 6;
constexpr uint8_t kChipPictures = 0x81;
constexpr size_t kPicturePacket = 1280;
// One count byte and 16 entries of 44 bytes take 1 + 16 * 44 = 705 bytes; the last two of the 707
// stay zero.
constexpr size_t kPictureDirectoryLength = 707, kPictureEntries = 16;
constexpr uint32_t kWindowSize = 0x10000;
// A name reply has this fixed width. At most 39 characters are copied, so a zero always ends the
// name.
constexpr size_t kNameField = 40;
constexpr size_t kBiosPacket = 0x8000;
// Cursor value between the start of a listing and its first step. It must differ from index 0,
// which means that the listing stands on the first file.
constexpr size_t kBeforeFirst = static_cast<size_t>(-1);

Reply Bytes(std::vector<uint8_t> bytes) {
    Reply r;
    r.bytes = std::move(bytes);
    return r;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

} // namespace

struct FlashStore::Impl {
    Impl(Emulator& e, ModuleModel& m) : emulator(e), model(m) {}

    std::optional<Reply> Handle(const ReceivedFrame& f);

    // What the bytes after a frame are for.
    enum class Pending { None, FileData, MemoryWrite, Firmware, Packets, PictureLength, Epf };

    Emulator& emulator;
    ModuleModel& model;
    // Guards the state below. Handle and the public methods that touch this state take it; the
    // other methods here expect it to be held already and must not lock it again, as std::mutex is
    // not recursive.
    std::mutex mu;
    std::map<int, uint8_t> styles;
    // Files and listing cursors by store key: the module ID, or for a module that keeps its files per
    // sub-ID, Key(id, sid).
    std::map<int, std::map<std::string, std::vector<uint8_t>>> files;
    // An index into the store's files in name order, or kBeforeFirst. Being an index and not an
    // iterator, it has to be corrected when a file at or before it is deleted.
    std::map<int, size_t> cursor;
    // Modules whose picture directory (chip 0x81) follows their files, with its first entry's name.
    std::map<int, std::string> pictureStores;
    std::map<int, bool> perSubId;
    // What wire command 8 took out of controller memory, by store key and file name, with the
    // length word that the stored file itself lacks.
    std::map<std::pair<int, std::string>, std::vector<uint8_t>> written;
    // The refuse counters hold how many of the next matching requests fail; each refusal takes one
    // off, and at 0 requests succeed again.
    int refuseStore = 0;
    int refuseDeletes = 0;
    uint8_t deleteRefusal = 0;
    int refuseSetting = 0;
    std::vector<FileEvent> events;
    int failStepAt = 0; // 1-based step of the next listing that fails; 0 none
    int listingSteps = 0;

    // The two forms of key must not meet: plain IDs stay below 1000, the others start there.
    // Module 3 with sub-ID 2 gives 1000 + 3 * 256 + 2 = 1770, and ForgetFiles gets the ID back as
    // (1770 - 1000) / 256 = 3.
    int Key(int id, int sid) { return perSubId.count(id) ? 1000 + id * 256 + sid : id; }

    // The transfer in progress (one link talks at a time).
    Pending pending = Pending::None;
    // A raw frame brings bytes but no file name or address, so the command frame before it leaves
    // them here for OnRaw.
    int pendingId = 0;
    int pendingKey = 0;
    int pendingChannel = 0;
    int pendingSid = 0;
    std::string pendingName;
    std::vector<uint8_t> received;
    // In a packet upload this is the size of the whole file, not of the next packet; the upload
    // ends once received reaches it.
    size_t expected = 0;
    uint8_t memChip = 0, memPage = 0;
    uint32_t memAddress = 0;
    FirmwareRecord record;

    // A packetSize above 0 makes the next file write arrive in packets. It goes back to 0 when the
    // upload is complete or refused, so later writes take the usual path.
    size_t packetTotal = 0, packetSize = 0;
    bool corruptRead = false;
    // Bytes of the next read reply to let through before the link closes; 0 means no cut.
    size_t cutRead = 0;
    bool dropWriteData = false;
    int refuseData = 0;
    std::map<int, int> refuseDataOf; // by module ID
    int refuseMemory = 0;
    int refuseBurn = 0;
    uint8_t burnRefusal = 0;
    int refuseRefit = 0;
    int refuseResolution = 0;
    std::vector<uint8_t> refitCodes;
    std::vector<uint8_t> refusedModes;
    // New content for a file, and how many more reads still get the old one.
    struct Replacement {
        int reads = 0;
        std::vector<uint8_t> bytes;
    };
    std::map<std::pair<int, std::string>, Replacement> replacements;
    // One flag per coming read, the front one next. A list is removed when it runs empty, because
    // Answered takes front() without a check.
    std::map<std::pair<int, std::string>, std::vector<bool>> answerReads;

    std::vector<std::string> texts, loaded;
    std::vector<uint8_t> uploaded; // memory writes since the last other command
    std::vector<TEQBlock> teqBlocks;
    std::vector<TEQBlock> teqSingles;
    std::vector<BmpLabel> bmpLabels;
    std::vector<BankCommand> banks;
    std::vector<FirmwareRecord> firmware;
    std::vector<size_t> uploadPackets;
    std::vector<EpfFrame> epf;
    size_t refuseEpfFrom = 0, silenceEpfFrom = 0; // 0: never

    std::vector<uint8_t> Ack(uint8_t status, const ReceivedFrame& f) {
        // Status 1 gives 00 FF 5A A5 01. On the serial channel a module of style 17, 19 or with
        // bit 7 set adds one more 00; a module without a recorded style counts as style 0 and adds
        // none.
        std::vector<uint8_t> out{0x00, 0xFF, 0x5A, 0xA5, status};
        const uint8_t style = styles.count(f.id) ? styles[f.id] : 0;
        if (f.channel == kChannelSerial && ((style & 0x80) || style == 17 || style == 19)) out.push_back(0);
        return out;
    }

    // A read the module refuses: the reply's two-byte length 0, then an acknowledgement of status 0.
    Reply ReadRefusal(const ReceivedFrame& f) {
        std::vector<uint8_t> out{0, 0};
        Append(out, Ack(0, f));
        return Bytes(std::move(out));
    }

    uint32_t WindowBase(int id) {
        // The base is kept in the module's own memory, high byte first, so a base set by command
        // and one set by SetWindowBase are read the same way. Bytes 00 12 00 00 give 0x120000,
        // which Controller then reads as page 0x12, address 0.
        const auto w = model.Memory(id, kChipController, 255, 14, 4);
        return (static_cast<uint32_t>(w[0]) << 24) | (w[1] << 16) | (w[2] << 8) | w[3];
    }

    // Controller memory as the parameter command addresses it: page = bits 16-23, 16-bit address.
    std::vector<uint8_t> Controller(int id, uint32_t at, size_t n) {
        return model.Memory(id, kChipController, static_cast<uint8_t>(at >> 16), at & 0xFFFF, n);
    }
    void SetController(int id, uint32_t at, const std::vector<uint8_t>& bytes) {
        model.SetMemory(id, kChipController, static_cast<uint8_t>(at >> 16), at & 0xFFFF, bytes);
    }

    Reply Expect(Reply r, Pending what, size_t count) {
        // The pending kind and the announced count have to be set together: the count tells the
        // emulator how much raw data to take, the kind tells OnRaw what to do with it.
        pending = what;
        expected = count;
        r.rawFollows = count;
        return r;
    }

    std::optional<Reply> OnFile(const ReceivedFrame& f) {
        const auto& d = f.data;
        // The head is five bytes: sub-command, wire command, name length and a 16-bit length, low
        // byte first. The lines below index all five, so a shorter frame is refused here.
        if (d.size() < 5) return Bytes(Ack(0, f));
        const uint8_t wire = d[1];
        // The name length is cut to what the frame really holds. In a 14-byte frame with name
        // length 8, the name takes bytes 5 to 12, extra is 14 - 5 - 8 = 1, and byte 13 is the
        // sub-ID.
        const size_t nameLength = std::min<size_t>(d[2], d.size() - 5);
        const size_t length = d[3] | (d[4] << 8);
        const std::string name(d.begin() + 5, d.begin() + 5 + static_cast<std::ptrdiff_t>(nameLength));
        const size_t extra = d.size() - 5 - nameLength; // 1: the sub-ID byte; 7: a firmware record header
        const int sid = extra == 1 ? d[5 + nameLength] : 0;
        // Sub-ID 255 names the whole module: its files are the first output's.
        const int key = Key(f.id, sid < 4 ? sid : 0);
        // A module seen for the first time gets an empty store here, so its listing begins with
        // status 0 and its reads are refused like those of a missing file.
        auto& store = files[key];
        pendingId = f.id;
        pendingKey = key;
        pendingChannel = f.channel;
        pendingSid = sid;
        pendingName = name;
        received.clear();

        switch (wire) {
        case 0:
        case 10: {
            // Seven bytes after the name mark a firmware record. Its bytes 3 and 4 hold the length
            // minus one, low byte first: FF 7F means 0x7FFF + 1 = 32768 bytes, one full packet,
            // and FF FF means 65536 bytes, two packets.
            if (wire == 0 && extra == 7) {
                record = FirmwareRecord{};
                record.name = name;
                record.head.assign(d.begin() + 5 + static_cast<std::ptrdiff_t>(nameLength), d.end());
                const size_t n = static_cast<size_t>(record.head[3] | (record.head[4] << 8)) + 1;
                return Expect(Bytes(Ack(1, f)), Pending::Firmware, std::min(n, kBiosPacket));
            }
            // Comes before the picture and empty-file cases, so an upload announced by
            // ExpectPackets ignores the header's length field. Expect is not used because it would
            // put the packet size into expected, where the total has to be.
            if (packetSize > 0) {
                const size_t total = packetTotal;
                packetTotal = 0;
                expected = total;
                received.clear();
                Reply r = Bytes(Ack(1, f));
                pending = Pending::Packets;
                r.rawFollows = std::min(packetSize, total);
                return r;
            }
            if (wire == 10 && pictureStores.count(f.id)) {
                // A picture-list module takes a picture file in packets of 1280 bytes, its length from
                // the file's own length word (the header's length field holds 16 bits only).
                return Expect(Bytes(Ack(1, f)), Pending::PictureLength, 4);
            }
            if (wire == 10) return Reply{}; // the container goes through controller memory
            if (length == 0) {
                // Nothing follows: the data acknowledgement comes once the PC waits for it.
                store[name].clear();
                Record(FileEvent::Write, f.id, sid, name, true);
                Reply r = Bytes(Ack(1, f));
                Append(r.bytes, Ack(1, f));
                // The reply is two equal acknowledgements, so half its size splits it exactly
                // between them: 10 bytes give 5, or 12 give 6 when the style adds a trailing zero.
                // The second part follows after the gap.
                r.chunks = {r.bytes.size() / 2};
                r.gapMs = 300;
                return r;
            }
            return Expect(Bytes(Ack(1, f)), Pending::FileData, length);
        }
        case 1: {
            // The length field has no use as a length in a read, so the letters GL or CA in it
            // turn the command into a load: it is noted in loaded and answered with a status
            // alone, 0 if the file is missing.
            if (length == ('G' | ('L' << 8)) || length == ('C' | ('A' << 8))) {
                loaded.push_back(std::string(length == ('G' | ('L' << 8)) ? "GL " : "CA ") + name);
                return Bytes(Ack(store.count(name) ? 1 : 0, f));
            }
            auto it = store.find(name);
            // The file is looked up first, so a read of a missing file uses up no entry of the
            // list given to AnswerReads.
            if (it == store.end() || !Answered(key, name)) return ReadRefusal(f);
            // Copied before CountRead, which may put the new content in place: the last counted
            // read still returns the old bytes. The damage below also stays in this copy and never
            // reaches the store.
            std::vector<uint8_t> file = it->second;
            CountRead(key, name);
            // Byte 2 is part of the checksum in files laid out as OnRefitPresets writes them, so
            // flipping it makes the check fail while the content stays as it was. The flag is used
            // up even if the file is too short to be changed.
            if (corruptRead && file.size() > 5) file[2] ^= 0xFF;
            corruptRead = false;
            std::vector<uint8_t> out{static_cast<uint8_t>(file.size() & 0xFF),
                                     static_cast<uint8_t>((file.size() >> 8) & 0xFF)};
            Append(out, file);
            Append(out, Ack(1, f));
            Reply r = Bytes(std::move(out));
            if (cutRead > 0) {
                // The cut counts from the start of the reply, length word included: a cut at 10
                // lets through the two length bytes and eight bytes of the file.
                r.bytes.resize(std::min(cutRead, r.bytes.size()));
                r.closeAfter = true;
                cutRead = 0;
            }
            return r;
        }
        case 2:
        case 12: {
            auto it = store.find(name);
            // An armed refusal goes before the lookup: it is used up and its status sent even when
            // the file does not exist.
            const bool refused = refuseDeletes > 0;
            if (refused) --refuseDeletes;
            Record(FileEvent::Delete, f.id, sid, name, it != store.end() && !refused);
            if (refused) return Bytes(Ack(deleteRefusal, f));
            if (it == store.end()) return Bytes(Ack(0, f));
            // A listing in progress goes on with the file after the deleted one.
            const auto at = static_cast<size_t>(std::distance(store.begin(), it));
            size_t& c = cursor[key];
            // With files a, b, c and the cursor on b (1), deleting b moves it back to 0, so the
            // next step lands on c, now at 1. Deleting the first file while on it gives
            // kBeforeFirst, so the next step lands on the new first file. The index must be taken
            // before the erase.
            if (c != kBeforeFirst && at <= c) c = c == 0 ? kBeforeFirst : c - 1;
            store.erase(it);
            // Only modules with a picture directory are affected; the deleted file's entry has to
            // leave it too.
            UpdatePictureDirectory(f.id);
            return Bytes(Ack(1, f));
        }
        case 4:
            cursor[key] = kBeforeFirst;
            listingSteps = 0;
            return Bytes(Ack(store.empty() ? 0 : 1, f));
        case 5: {
            // Steps are counted only while a failure is armed, and the count restarts with each
            // new listing. The failing step leaves the cursor where it was, so a repeated step
            // goes on from there.
            if (failStepAt > 0 && ++listingSteps == failStepAt) {
                failStepAt = 0;
                return Bytes(Ack(0, f));
            }
            // Steps onto the first file after the listing begins, then onto each next one.
            size_t& c = cursor[key];
            c = c == kBeforeFirst ? 0 : c + 1;
            if (c >= store.size()) return Bytes(Ack(0, f));
            // Status 2 marks the last file and 0 a step past the end: three files answer 1, 1, 2
            // and then 0.
            return Bytes(Ack(c + 1 == store.size() ? 2 : 1, f));
        }
        case 6: {
            std::vector<uint8_t> out(kNameField, 0);
            // A name asked for before the first step is the first file's.
            if (cursor[key] == kBeforeFirst) cursor[key] = 0;
            const size_t c = cursor[key];
            if (c < store.size()) {
                auto it = std::next(store.begin(), static_cast<std::ptrdiff_t>(c));
                std::copy_n(it->first.begin(), std::min(it->first.size(), kNameField - 1), out.begin());
            }
            // Past the end the reply keeps its length: 40 zero bytes, then status 0.
            Append(out, Ack(c < store.size() ? 1 : 0, f));
            return Bytes(std::move(out));
        }
        case 7: {
            // Nothing in the store changes; the event is the lasting trace of this command.
            const bool refused = refuseSetting > 0;
            if (refused) --refuseSetting;
            Record(FileEvent::StoreSetting, f.id, sid, name, !refused);
            return Bytes(Ack(refused ? 0 : 1, f));
        }
        case 8: {
            // Store the file the audio module holds in controller memory: a length word, then the file.
            const uint32_t base = WindowBase(f.id);
            const auto word = Controller(f.id, base, 2);
            size_t n = static_cast<size_t>((word[0] << 8) | word[1]);
            // A frame with a sub-ID may state the size itself, counting the two bytes of the
            // length word: 1002 means a file of 1000 bytes. Then it takes precedence over the
            // big-endian word in memory.
            if (extra == 1 && length >= 2) n = length - 2;
            if (refuseStore > 0) {
                --refuseStore;
                return Bytes(Ack(0, f));
            }
            // The copy in written starts at the length word and the stored file two bytes later,
            // so for 1000 bytes of file the two hold 1002 and 1000 bytes.
            written[{key, name}] = Controller(f.id, base, n + 2);
            store[name] = Controller(f.id, base + 2, n);
            return Bytes(Ack(1, f));
        }
        case 9: {
            auto it = store.find(name);
            if (it == store.end()) return Bytes(Ack(0, f));
            const uint32_t base = WindowBase(f.id);
            const size_t n = it->second.size();
            // The reverse of command 8, in the same layout: the length word high byte first at the
            // window base, the file right behind it.
            SetController(f.id, base, {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)});
            SetController(f.id, base + 2, it->second);
            return Bytes(Ack(1, f));
        }
        case 11:
            // Noted whether or not the file exists; the status tells the two apart.
            loaded.push_back("load " + name);
            return Bytes(Ack(store.count(name) ? 1 : 0, f));
        default:
            // An unknown file command is answered with an empty reply here and does not reach the
            // model.
            return Reply{};
        }
    }

    void Record(FileEvent::Kind kind, int id, int sid, const std::string& name, bool done) {
        FileEvent e;
        e.kind = kind;
        e.id = id;
        e.sid = sid;
        e.name = name;
        e.done = done;
        events.push_back(std::move(e));
    }

    // A background picture file: its length word, then width and height, and that many RGB pixels.
    static bool IsPictureFile(const std::vector<uint8_t>& b) {
        if (b.size() < 8) return false;
        // The top byte is widened before the shift, since 0x80 or more shifted by 24 would not fit
        // a 32-bit int.
        const size_t n = b[0] | b[1] << 8 | b[2] << 16 | size_t(b[3]) << 24;
        const size_t w = size_t(b[4]) << 8 | b[5], h = size_t(b[6]) << 8 | b[7];
        // Both lengths must agree, which keeps other files out of the directory. A picture of 2 by
        // 1 pixels has n = 2 * 1 * 3 + 4 = 10, the 4 being width and height, and is 14 bytes long
        // with its length word.
        return n == w * h * 3 + 4 && b.size() == n + 4;
    }

    // The 707-byte picture directory: a count, then 44-byte entries (a 40-byte name, width and height
    // little-endian from the picture file's big-endian header), the first one the module's own.
    void UpdatePictureDirectory(int id) {
        auto first = pictureStores.find(id);
        // Returns at once for a module without a directory, so callers may call this after any
        // change to its files.
        if (first == pictureStores.end()) return;
        std::vector<uint8_t> dir(kPictureDirectoryLength, 0);
        size_t n = 0;
        auto entry = [&](const std::string& name, const std::vector<uint8_t>* bytes) {
            // The module's own entry counts towards the 16, so at most 15 files are listed, the
            // first ones in name order; the rest are left out.
            if (n == kPictureEntries) return;
            uint8_t* e = dir.data() + 1 + n * 44;
            std::memcpy(e, name.data(), std::min<size_t>(name.size(), 40));
            if (bytes && bytes->size() >= 8) {
                // Swaps each pair of bytes: a width of 0x0140 is 01 40 in the file and 40 01 in
                // the entry.
                e[40] = (*bytes)[5];
                e[41] = (*bytes)[4];
                e[42] = (*bytes)[7];
                e[43] = (*bytes)[6];
            }
            ++n;
        };
        // The module's own entry has no file behind it, so its width and height stay 0.
        entry(first->second, nullptr);
        for (const auto& [name, bytes] : files[Key(id, 0)])
            if (IsPictureFile(bytes)) entry(name, &bytes);
        dir[0] = static_cast<uint8_t>(n);
        model.SetMemory(id, kChipPictures, 255, 0, dir);
    }

    // Whether this read of the file is answered: the next entry of its list, else yes.
    bool Answered(int id, const std::string& name) {
        // The id here is a store key from Key, not a module ID; the same holds for CountRead.
        auto it = answerReads.find({id, name});
        if (it == answerReads.end()) return true;
        const bool answered = it->second.front();
        // A list of false, true refuses the first read and answers the second. The list is then
        // gone, and later reads are answered as usual.
        it->second.erase(it->second.begin());
        if (it->second.empty()) answerReads.erase(it);
        return answered;
    }

    // A read of a file that is to change: the change comes once its reads are done.
    void CountRead(int id, const std::string& name) {
        auto it = replacements.find({id, name});
        // With reads at 2, the first read leaves 1 and changes nothing; the second reaches 0 and
        // swaps the content for the reads after it.
        if (it == replacements.end() || --it->second.reads > 0) return;
        files[id][name] = std::move(it->second.bytes);
        replacements.erase(it);
    }

    // A file "KV-RUV-FLASH-<bank>.OSD" is burnt into that flash bank from address 0, as the module
    // keeps its record of bank 30.
    void IntoFlashBank(int id, const std::string& name, const std::vector<uint8_t>& bytes) {
        unsigned bank = 0;
        // The scan alone would let other names through, so the name is built again from the number
        // and compared: bank 30 matches, but 030 or extra text after .OSD does not. Numbers above
        // 255 are no bank.
        if (std::sscanf(name.c_str(), "KV-RUV-FLASH-%3u", &bank) == 1 && bank < 256 &&
            name == "KV-RUV-FLASH-" + std::to_string(bank) + ".OSD")
            model.SetMemory(id, kChipFlash, static_cast<uint8_t>(bank), 0, bytes);
    }

    std::optional<Reply> OnRaw(const ReceivedFrame& f) {
        const auto& bytes = f.data;
        switch (pending) {
        case Pending::FileData: {
            // Cleared before any of the early returns, so the next raw data is not taken for this
            // file again.
            pending = Pending::None;
            if (dropWriteData) {
                dropWriteData = false;
                Reply r;
                // The link closes without an acknowledgement, and the file is neither stored nor
                // noted as an event.
                r.closeAfter = true;
                return r;
            }
            // The module's own counter comes first and a write uses up one counter at most: with
            // both at 1, two writes in a row to this module are refused.
            if (auto of = refuseDataOf.find(pendingId); of != refuseDataOf.end() && of->second > 0) {
                --of->second;
                Record(FileEvent::Write, pendingId, pendingSid, pendingName, false);
                return Bytes(Ack(0, f));
            }
            if (refuseData > 0) {
                --refuseData;
                Record(FileEvent::Write, pendingId, pendingSid, pendingName, false);
                return Bytes(Ack(0, f));
            }
            files[pendingKey][pendingName] = bytes;
            IntoFlashBank(pendingId, pendingName, bytes);
            UpdatePictureDirectory(pendingId);
            Record(FileEvent::Write, pendingId, pendingSid, pendingName, true);
            return Bytes(Ack(1, f));
        }
        case Pending::MemoryWrite:
            pending = Pending::None;
            // A refused write changes neither the memory nor uploaded, so a record block that
            // follows does not see its bytes.
            if (refuseMemory > 0) {
                --refuseMemory;
                return Bytes(Ack(0, f));
            }
            model.SetMemory(pendingId, memChip, memPage, memAddress, bytes);
            // Writes pile up here, so one block of records may arrive in several writes before
            // OnTEQBlock cuts it up.
            Append(uploaded, bytes);
            OnLabelBitmap(bytes);
            if (pendingId == kBroadcastId) return Reply{}; // a write to every module is not answered
            return Bytes(Ack(1, f));
        case Pending::Firmware: {
            record.packets.push_back(bytes.size());
            Append(record.payload, bytes);
            // Each packet is acknowledged and the next one announced with it. A record of 40000
            // bytes comes as 32768 and then 7232, and joins the firmware list once it is complete.
            const size_t n = static_cast<size_t>(record.head[3] | (record.head[4] << 8)) + 1;
            if (record.payload.size() >= n) {
                pending = Pending::None;
                firmware.push_back(record);
                return Bytes(Ack(1, f));
            }
            return Expect(Bytes(Ack(1, f)), Pending::Firmware,
                          std::min(n - record.payload.size(), kBiosPacket));
        }
        case Pending::Packets: {
            uploadPackets.push_back(bytes.size());
            // A refused packet ends the whole upload: what came before it is not stored, and the
            // PC has to start again with a file command.
            if (refuseData > 0) {
                --refuseData;
                pending = Pending::None;
                packetSize = 0;
                return Bytes(Ack(0, f));
            }
            Append(received, bytes);
            if (received.size() >= expected) {
                pending = Pending::None;
                files[pendingKey][pendingName] = received;
                IntoFlashBank(pendingId, pendingName, received);
                UpdatePictureDirectory(pendingId);
                packetSize = 0;
                return Bytes(Ack(1, f));
            }
            Reply r = Bytes(Ack(1, f));
            // The last packet is only what is left: a total of 3000 in packets of 1280 asks for
            // 1280, 1280 and 440.
            r.rawFollows = std::min(packetSize, expected - received.size());
            return r;
        }
        case Pending::PictureLength: {
            // N, u32 little-endian: the bytes after the length word.
            const size_t n =
                size_t(bytes[0]) | size_t(bytes[1]) << 8 | size_t(bytes[2]) << 16 | size_t(bytes[3]) << 24;
            // The length word is part of the stored file, so it opens the received data and adds 4
            // to the expected size.
            received = bytes;
            expected = n + 4;
            if (n == 0) {
                pending = Pending::None;
                files[pendingKey][pendingName] = received;
                return Bytes(Ack(1, f));
            }
            packetSize = kPicturePacket;
            pending = Pending::Packets;
            Reply r;
            // The length word counts towards the first packet and gets no acknowledgement of its
            // own. For n = 3000 the whole is 3004 bytes: 1276 are asked for first, then 1280 and
            // 444. As n is at least 1 here, the count is never 0.
            r.rawFollows = std::min(kPicturePacket, expected) - received.size();
            return r;
        }
        case Pending::Epf:
            pending = Pending::None;
            // OnEpf added the frame before asking for its block, so the last entry is the one this
            // block belongs to.
            epf.back().block = bytes;
            return EpfAnswer(f);
        // Handle passes raw data that nobody waits for to the model, so this case is not reached
        // from there.
        case Pending::None:
            break;
        }
        return Reply{};
    }

    // The burn's frames: start and end (7 bytes, address 0) and packets (9 bytes, two zeros, then the
    // 513-byte block). A parameter write of the chip carries a length, which these leave 0.
    static bool IsEpf(const std::vector<uint8_t>& d) {
        if (d.size() < 7 || d[1] != 'W' || d[2] != kChipEpf) return false;
        if (d.size() == 7) return (d[3] == 1 || d[3] == 3) && d[6] == 0;
        return d.size() == 9 && d[3] == 2 && d[7] == 0 && d[8] == 0;
    }

    std::optional<Reply> OnEpf(const ReceivedFrame& f) {
        const auto& d = f.data;
        EpfFrame e;
        e.mode = d[3];
        e.bank = d[4];
        // The address is high byte first here, while a parameter write has it low byte first.
        e.address = static_cast<uint16_t>(d[5] << 8 | d[6]);
        epf.push_back(std::move(e));
        // A packet gets no reply bytes yet; its acknowledgement comes after the block, from OnRaw.
        if (d[3] == 2) return Expect(Reply{}, Pending::Epf, kEpfBlock);
        return EpfAnswer(f);
    }

    Reply EpfAnswer(const ReceivedFrame& f) {
        EpfFrame& e = epf.back();
        // The frame being answered is already in the list, so counting starts at 1: a refusal from
        // 3 accepts two frames and refuses each one after them. Silence is checked first and wins
        // where both apply.
        const size_t n = epf.size();
        if (silenceEpfFrom != 0 && n >= silenceEpfFrom) {
            e.answered = false;
            return Reply{};
        }
        e.status = refuseEpfFrom != 0 && n >= refuseEpfFrom ? 0 : 1;
        return Bytes(Ack(e.status, f));
    }

    std::optional<Reply> OnParameter(const ReceivedFrame& f) {
        const auto& d = f.data;
        // New-form writes: an 8- or 9-byte head, then the data unframed. The ST8028 packets (chip 0x0D)
        // are the module model's.
        if (d.size() == 8 && d[1] == 'W' && d[2] == kChip8028Packet) return std::nullopt;
        if (d.size() >= 8 && d[1] == 'W' && (d.size() == 8 || d.size() == 9)) {
            pendingId = f.id;
            memChip = d[2];
            memPage = d[3];
            memAddress = static_cast<uint32_t>(d[4] | (d[5] << 8));
            const size_t n = static_cast<size_t>(d[6] | (d[7] << 8));
            // With no data to follow, no raw frame would ever come to trigger the answer, so it is
            // given at once.
            if (n == 0) return Bytes(Ack(1, f));
            return Expect(Reply{}, Pending::MemoryWrite, n);
        }
        return std::nullopt;
    }

    // RUV_BMPLabel's memory writes: the window's label memory behind its 10-byte head, or a glyph table.
    void OnLabelBitmap(const std::vector<uint8_t>& bytes) {
        static constexpr uint8_t kHead[] = {0x56, 0x78, 0x08, 0xF7};
        BmpLabel b;
        b.id = pendingId;
        b.chip = memChip;
        b.page = memPage;
        // Page and address joined as one number: page 0x12 and address 0x0040 give 0x120040.
        b.address = static_cast<uint32_t>(memPage) << 16 | memAddress;
        // The head is the four marker bytes, width and height high byte first, and two bytes that
        // are skipped. Chip 0xFD writes have no head and are kept whole; other writes leave no
        // entry.
        if (memChip == 0x08 && bytes.size() >= 10 && std::equal(kHead, kHead + 4, bytes.begin())) {
            b.width = bytes[4] << 8 | bytes[5];
            b.height = bytes[6] << 8 | bytes[7];
            b.bits.assign(bytes.begin() + 10, bytes.end());
        } else if (memChip == 0xFD) {
            b.bits = bytes;
        } else {
            return;
        }
        bmpLabels.push_back(std::move(b));
    }

    // A block of label or meter records: the records are what was written to memory before it.
    void OnTEQBlock(const ReceivedFrame& f) {
        TEQBlock b;
        b.label = f.data[0] == kSubTEQLabel;
        b.sid = f.data.size() > 4 ? f.data[4] : -1;
        // Handle lets through frames of four bytes or more only, so these two can be read without
        // a check.
        const size_t count = f.data[2], size = f.data[3];
        // One record carried in the frame itself: after the sizes (and a label's 0x0F).
        if (f.data.size() > 1 && f.data[1] == 1) {
            const size_t at = b.label ? 5 : 4;
            if (size > 0 && f.data.size() >= at + size)
                b.records.emplace_back(f.data.begin() + static_cast<std::ptrdiff_t>(at),
                                       f.data.begin() + static_cast<std::ptrdiff_t>(at + size));
            teqSingles.push_back(std::move(b));
            return;
        }
        // Stops at the last whole record: three records of 20 bytes with 50 uploaded give two, 0
        // to 19 and 20 to 39. A size of 0 gives a block without records.
        for (size_t k = 0; k < count && size > 0 && (k + 1) * size <= uploaded.size(); ++k)
            b.records.emplace_back(uploaded.begin() + static_cast<std::ptrdiff_t>(k * size),
                                   uploaded.begin() + static_cast<std::ptrdiff_t>((k + 1) * size));
        teqBlocks.push_back(std::move(b));
    }

    // RUV_ANY type 34: the module refits its stored presets and "Latest" to the mode code itself; its
    // copies carry the code and nothing else changes, so a refit on the PC looks different.
    std::optional<Reply> OnRefitPresets(const ReceivedFrame& f) {
        const auto& d = f.data;
        if (refuseRefit > 0) {
            --refuseRefit;
            return Bytes(Ack(0, f));
        }
        // A fourth byte names the sub-ID whose files are changed; without it sub-ID 0 is used.
        for (auto& [name, bytes] : files[Key(f.id, d.size() >= 4 ? d[3] : 0)]) {
            if (name == "System.agi" || name == "Module.sys" || name == "Software.inf" || bytes.size() < 8)
                continue;
            bytes[7] = d[2];
            // The checksum runs from byte 4 to the end and so covers the mode code in byte 7,
            // which must be written first. In a 100-byte file it spans 96 bytes and is stored high
            // byte first in bytes 2 and 3.
            const uint16_t crc = Crc16Arc(bytes.data() + 4, bytes.size() - 4);
            bytes[2] = static_cast<uint8_t>(crc >> 8);
            bytes[3] = static_cast<uint8_t>(crc & 0xFF);
        }
        refitCodes.push_back(d[2]);
        return Bytes(Ack(1, f));
    }

    void OnAny(const ReceivedFrame& f) {
        const auto& d = f.data;
        if (d.size() < 3 || (d[1] != 2 && d[1] != 3)) return;
        BankCommand b;
        b.type = d[1];
        b.bank = d[2];
        b.sid = d.back();
        banks.push_back(b);
        // Type 2 is noted and nothing more; type 3 also copies memory to flash. In both cases
        // Handle then lets the model give the answer.
        if (b.type != 3) return;
        // The window's 64 KB go into the flash bank.
        const uint32_t base = WindowBase(f.id);
        model.SetMemory(f.id, kChipFlash, b.bank, 0, Controller(f.id, base, kWindowSize));
    }
};

// Emulator and model are held by reference and used again in the destructor, so both must outlive
// the store.
FlashStore::FlashStore(Emulator& emulator, ModuleModel& model)
    : impl_(std::make_shared<Impl>(emulator, model)) {
    // The emulator may still hold a copy of the handler for a frame in progress: it keeps the state alive.
    emulator.SetHandler([impl = impl_](const ReceivedFrame& f) { return impl->Handle(f); });
}

FlashStore::~FlashStore() {
    // Later frames go straight to the model. The new handler holds a plain pointer to it, so the
    // model must live as long as the emulator can call.
    impl_->emulator.SetHandler([m = &impl_->model](const ReceivedFrame& f) { return m->Answer(f); });
    std::lock_guard lk(impl_->mu); // after the last frame answered
}

void FlashStore::SetStyle(int id, uint8_t style) {
    {
        // The lock ends with this block, so it is not held while the emulator is called. Any style
        // other than 20 switches the emulator's setting off again.
        std::lock_guard lk(impl_->mu);
        impl_->styles[id] = style;
    }
    impl_->emulator.SetFramesWithoutTrailing(static_cast<uint8_t>(id), style == kStyleSubIds);
}

void FlashStore::SetWindowBase(int id, uint32_t base) {
    // Takes no lock, as it touches the model's memory and none of the store's own state. The byte
    // order is the one WindowBase reads.
    impl_->model.SetMemory(id, kChipController, 255, 14,
                           {static_cast<uint8_t>(base >> 24), static_cast<uint8_t>(base >> 16),
                            static_cast<uint8_t>(base >> 8), static_cast<uint8_t>(base)});
}

void FlashStore::KeepFilesPerSubId(int id, bool on) {
    // Changes the key for later lookups but moves no files: those stored before under the other
    // form of key are no longer found, so call this before adding files.
    std::lock_guard lk(impl_->mu);
    if (on)
        impl_->perSubId[id] = true;
    else
        impl_->perSubId.erase(id);
}

void FlashStore::ForgetFiles(int id) {
    std::lock_guard lk(impl_->mu);
    auto& impl = *impl_;
    // Removes the files under the plain ID and under each of its sub-IDs, whichever way they were
    // kept, and below the same for written.
    for (auto it = impl.files.begin(); it != impl.files.end();)
        it = it->first == id || (it->first >= 1000 && (it->first - 1000) / 256 == id) ? impl.files.erase(it)
                                                                                      : std::next(it);
    for (auto it = impl.written.begin(); it != impl.written.end();)
        it = it->first.first == id || (it->first.first >= 1000 && (it->first.first - 1000) / 256 == id)
                 ? impl.written.erase(it)
                 : std::next(it);
}

void FlashStore::SetFile(int id, int sid, const std::string& name, std::vector<uint8_t> bytes) {
    std::lock_guard lk(impl_->mu);
    // Puts the file in place directly: no event is noted, and the picture directory is not rebuilt
    // until a write or delete over the link or a call of KeepPictureDirectory.
    impl_->files[impl_->Key(id, sid)][name] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> FlashStore::File(int id, int sid, const std::string& name) {
    std::lock_guard lk(impl_->mu);
    // The sub-ID is used as given. OnFile turns 4 and above, such as 255, into 0, so files written
    // that way are found under 0.
    auto& store = impl_->files[impl_->Key(id, sid)];
    auto it = store.find(name);
    if (it == store.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> FlashStore::FileNames(int id, int sid) {
    std::lock_guard lk(impl_->mu);
    std::vector<std::string> names;
    // The order is that of the map, by name, the same one the listing commands step through.
    for (const auto& [name, bytes] : impl_->files[impl_->Key(id, sid)])
        names.push_back(name);
    return names;
}

std::optional<std::vector<uint8_t>> FlashStore::Written(int id, int sid, const std::string& name) {
    std::lock_guard lk(impl_->mu);
    auto it = impl_->written.find({impl_->Key(id, sid), name});
    if (it == impl_->written.end()) return std::nullopt;
    return it->second;
}

void FlashStore::RefuseStore(int times) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseStore = times;
}

void FlashStore::RefuseModes(std::vector<uint8_t> codes) {
    std::lock_guard lk(impl_->mu);
    // Unlike the counters, this list does not run out: the codes are refused until another list
    // replaces it.
    impl_->refusedModes = std::move(codes);
}

void FlashStore::FailListingStep(int step) {
    std::lock_guard lk(impl_->mu);
    impl_->failStepAt = step;
}

void FlashStore::SetFile(int id, const std::string& name, std::vector<uint8_t> bytes) {
    std::lock_guard lk(impl_->mu);
    // The forms without a sub-ID mean sub-ID 0, which is also where OnFile puts files sent without
    // one.
    impl_->files[impl_->Key(id, 0)][name] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> FlashStore::File(int id, const std::string& name) {
    std::lock_guard lk(impl_->mu);
    auto& store = impl_->files[impl_->Key(id, 0)];
    auto it = store.find(name);
    if (it == store.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> FlashStore::FileNames(int id) {
    std::lock_guard lk(impl_->mu);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : impl_->files[impl_->Key(id, 0)])
        names.push_back(name);
    return names;
}

void FlashStore::ExpectPackets(size_t total, size_t packet) {
    std::lock_guard lk(impl_->mu);
    // Has to be called before the upload's file command and serves one upload; a packet size of 0
    // leaves packets off.
    impl_->packetTotal = total;
    impl_->packetSize = packet;
}

void FlashStore::CorruptNextRead() {
    std::lock_guard lk(impl_->mu);
    impl_->corruptRead = true;
}

void FlashStore::CutNextRead(size_t bytes) {
    std::lock_guard lk(impl_->mu);
    impl_->cutRead = bytes;
}

void FlashStore::DropOnNextWriteData() {
    std::lock_guard lk(impl_->mu);
    impl_->dropWriteData = true;
}

void FlashStore::RefuseMemoryWrites(int times) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseMemory = times;
}

void FlashStore::RefuseWriteData(int times) {
    std::lock_guard lk(impl_->mu);
    // Counts plain file data and single packets alike: one refused packet uses up one and ends its
    // upload.
    impl_->refuseData = times;
}

void FlashStore::RefuseWriteDataOf(int id, int times) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseDataOf[id] = times;
}

void FlashStore::KeepPictureDirectory(int id, const std::string& firstEntry) {
    std::lock_guard lk(impl_->mu);
    // The entry also changes how wire command 10 is taken for this module: the file then comes
    // with its own length word instead of through controller memory. The directory is written at
    // once from the files already there.
    impl_->pictureStores[id] = firstEntry;
    impl_->UpdatePictureDirectory(id);
}

void FlashStore::RefuseDeletes(int times, uint8_t status) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseDeletes = times;
    impl_->deleteRefusal = status;
}

void FlashStore::RefuseStoreSetting(int times) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseSetting = times;
}

std::vector<FileEvent> FlashStore::FileEvents() {
    std::lock_guard lk(impl_->mu);
    return impl_->events;
}

void FlashStore::ClearFileEvents() {
    std::lock_guard lk(impl_->mu);
    impl_->events.clear();
}

void FlashStore::RefuseBurn(int times, uint8_t status) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseBurn = times;
    impl_->burnRefusal = status;
}

void FlashStore::RefuseRefit(int times) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseRefit = times;
}

void FlashStore::RefuseGroupResolution(int times) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseResolution = times;
}

std::vector<uint8_t> FlashStore::RefitCodes() {
    std::lock_guard lk(impl_->mu);
    return impl_->refitCodes;
}

void FlashStore::AnswerReads(int id, const std::string& name, std::vector<bool> answered) {
    std::lock_guard lk(impl_->mu);
    // An empty list is removed rather than stored, as Answered expects at least one entry in each.
    if (answered.empty())
        impl_->answerReads.erase({impl_->Key(id, 0), name});
    else
        impl_->answerReads[{impl_->Key(id, 0), name}] = std::move(answered);
}

void FlashStore::ReplaceFileAfterReads(int id, const std::string& name, int reads,
                                       std::vector<uint8_t> bytes) {
    std::lock_guard lk(impl_->mu);
    // With no reads to wait for, the new content is there at once. Otherwise only answered reads
    // of an existing file count, since a refused one returns before CountRead.
    if (reads <= 0) {
        impl_->files[impl_->Key(id, 0)][name] = std::move(bytes);
        return;
    }
    impl_->replacements[{impl_->Key(id, 0), name}] = {reads, std::move(bytes)};
}

std::vector<std::string> FlashStore::Texts() {
    std::lock_guard lk(impl_->mu);
    return impl_->texts;
}

std::vector<BankCommand> FlashStore::BankCommands() {
    std::lock_guard lk(impl_->mu);
    return impl_->banks;
}

std::vector<FirmwareRecord> FlashStore::FirmwareRecords() {
    std::lock_guard lk(impl_->mu);
    return impl_->firmware;
}

std::vector<size_t> FlashStore::UploadPackets() {
    std::lock_guard lk(impl_->mu);
    return impl_->uploadPackets;
}

void FlashStore::RefuseEpfFrom(size_t frame) {
    std::lock_guard lk(impl_->mu);
    // Counts from the first burn frame this store has seen, starting at 1, not from the next one;
    // 0 switches it off.
    impl_->refuseEpfFrom = frame;
}

void FlashStore::SilenceEpfFrom(size_t frame) {
    std::lock_guard lk(impl_->mu);
    impl_->silenceEpfFrom = frame;
}

std::vector<EpfFrame> FlashStore::EpfFrames() {
    std::lock_guard lk(impl_->mu);
    return impl_->epf;
}

std::vector<TEQBlock> FlashStore::TEQBlocks() {
    std::lock_guard lk(impl_->mu);
    return impl_->teqBlocks;
}

void FlashStore::ClearTEQBlocks() {
    std::lock_guard lk(impl_->mu);
    impl_->teqBlocks.clear();
    impl_->teqSingles.clear();
}

std::vector<TEQBlock> FlashStore::TEQSingles() {
    std::lock_guard lk(impl_->mu);
    return impl_->teqSingles;
}

std::vector<BmpLabel> FlashStore::BmpLabels() {
    std::lock_guard lk(impl_->mu);
    return impl_->bmpLabels;
}

void FlashStore::ClearBmpLabels() {
    std::lock_guard lk(impl_->mu);
    impl_->bmpLabels.clear();
}

std::vector<std::string> FlashStore::Loaded() {
    std::lock_guard lk(impl_->mu);
    return impl_->loaded;
}

std::optional<Reply> FlashStore::Impl::Handle(const ReceivedFrame& f) {
    // Not a lock_guard, because the lock has to be given up before the model answers.
    std::unique_lock lk(mu);
    // Raw data with no transfer of the store's own belongs to a command the model took, such as
    // the chip 0x0D packets that OnParameter leaves to it.
    if (f.rawData && pending == Pending::None) {
        lk.unlock();
        return model.Answer(f);
    }
    if (f.rawData) return OnRaw(f);
    if (!f.valid) return std::nullopt;
    if (f.address == kTextAddress) {
        // Broadcast text: marker, text, maybe a terminator; never answered.
        if (!f.data.empty()) {
            std::string text(f.data.begin() + 1, f.data.end());
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            texts.push_back(text);
        }
        return Reply{};
    }
    // A refused mode command ends here, so the model does not see it and its state is not changed
    // by it.
    if (f.group == kGroupShortVideo && (f.data.size() == 1 || f.data.size() == 2) && f.data[0] < 0x80 &&
        std::find(refusedModes.begin(), refusedModes.end(), f.data[0]) != refusedModes.end())
        return Bytes(Ack(0, f));
    if (f.group == kGroupExtended && !f.data.empty()) {
        if (f.data[0] != kSubParameter) {
            if ((f.data[0] == kSubTEQLabel || f.data[0] == kSubTEQMeter) && f.data.size() >= 4 &&
                (f.data[1] == 0 || f.data[1] == 1))
                OnTEQBlock(f);
            // Must come after OnTEQBlock, which cuts its records out of these bytes. Parameter
            // commands do not clear them, so several memory writes in a row add up.
            uploaded.clear();
        }
        switch (f.data[0]) {
        case kSubFile:
            return OnFile(f);
        case kSubParameter:
            // Checked first, because a 9-byte burn packet would also pass OnParameter's test and
            // be taken for a memory write.
            if (IsEpf(f.data)) return OnEpf(f);
            // No value means the command is not a write the store handles, and it goes on to the
            // model.
            if (auto r = OnParameter(f)) return r;
            break;
        case kSubAny:
            if (f.data.size() >= 3 && f.data[1] == kAnyRefitPresets) return OnRefitPresets(f);
            if (f.data.size() >= 2 && f.data[1] == kAnyGroupResolution && refuseResolution > 0) {
                --refuseResolution;
                return Bytes(Ack(0, f));
            }
            // Notes the command and does any flash copy before the model answers, so the flash is
            // filled by the time the reply is sent.
            OnAny(f);
            break;
        case kSubBurn: {
            const int sid = f.data.size() >= 3 ? f.data[2] : 0;
            if (refuseBurn > 0) {
                --refuseBurn;
                Record(FileEvent::Burn, f.id, sid, "", false);
                return Bytes(Ack(burnRefusal, f));
            }
            // A burn is noted before the model answers it; a refused one is noted as not done and
            // never gets to the model.
            Record(FileEvent::Burn, f.id, sid, "", true);
            break;
        }
        default:
            break;
        }
    }
    lk.unlock();
    return model.Answer(f);
}

std::optional<Reply> FlashStore::Answer(const ReceivedFrame& f) {
    // The same path as the installed handler, lock included, so a frame passed in here can start
    // or finish a transfer as one from the link would.
    return impl_->Handle(f);
}

} // namespace zolemu
