// The flash file store and controller memory of emulated modules: file write, read, delete, listing, load
// and close commands; the audio modules' transfer through controller memory; firmware records and packet
// uploads; the slave-board window with its flash bank commands; the broadcast text commands. Other frames
// go on to the module model. Faults on request: a corrupt CRC, a cut-short read, a link dropped mid-transfer,
// a refused burn, a file that changes after some reads. The EPF bank burn of the Brennic C-A boards (start,
// 512-byte packets by bank and address, end) is recorded frame by frame.
#pragma once

#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolemu {

struct FirmwareRecord { // one record of a firmware image as the module received it
    std::string name;
    std::vector<uint8_t> head;   // three header bytes, two length bytes, two trailer bytes
    std::vector<size_t> packets; // sizes of the payload packets
    std::vector<uint8_t> payload;
};

struct BankCommand { // a slave-board bank command (RUV_ANY type 3 or 2)
    uint8_t type = 0;
    uint8_t bank = 0;
    uint8_t sid = 0;
};

struct EpfFrame {     // one frame of the EPF bank burn: 0x83 'W' 0x0E mode bank address
    uint8_t mode = 0; // 1 start, 2 packet, 3 end
    uint8_t bank = 0;
    uint16_t address = 0;
    std::vector<uint8_t> block; // mode 2: the 513 unframed bytes that followed the frame
    uint8_t status = 1;         // the acknowledgement's status; absent when unanswered
    bool answered = true;
};

struct TEQBlock { // a block of TEQ-8000 label (51-byte) or meter (17-byte) records
    bool label = false;
    int sid = -1; // the sub-ID byte of a label block of the dated firmware; -1 none
    std::vector<std::vector<uint8_t>> records;
};

struct FileEvent { // a file operation or burn a module took, by module and sub-ID
    enum Kind { Write, Delete, StoreSetting, Burn } kind = Write;
    int id = 0;
    int sid = 0;       // the frame's sub-ID byte; 0 when it carries none
    std::string name;  // empty for a burn
    bool done = false; // answered with success
};

struct BmpLabel { // a label bitmap as RUV_BMPLabel wrote it into controller memory
    int id = 0;
    uint8_t chip = 0; // 0x08: the window's label memory; 0xFD: the glyph table of window `page`
    uint8_t page = 0;
    uint32_t address = 0;        // chip 0x08: page << 16 | the address bytes
    int width = -1, height = -1; // from the chip-0x08 head (56 78 08 F7, big-endian sizes); -1 for 0xFD
    std::vector<uint8_t> bits;   // the bitmap after the head, or the whole 0xFD block
};

class FlashStore {
  public:
    // Installs itself as the emulator's frame handler in front of `model`; both must outlive the store.
    FlashStore(Emulator& emulator, ModuleModel& model);
    ~FlashStore();
    FlashStore(const FlashStore&) = delete;
    FlashStore& operator=(const FlashStore&) = delete;

    // Style of a module: the sixth acknowledgement byte on a serial line (bit 0x80, 17, 19); style 20
    // takes frames without their trailing byte too (Emulator::SetFramesWithoutTrailing).
    void SetStyle(int id, uint8_t style);
    // The controller's transfer window: its base address at address 14 of chip 8.
    void SetWindowBase(int id, uint32_t base);

    void SetFile(int id, const std::string& name, std::vector<uint8_t> bytes);
    std::optional<std::vector<uint8_t>> File(int id, const std::string& name);
    std::vector<std::string> FileNames(int id);
    // From now on the module keeps its files per sub-ID: the sub-ID byte of a file frame chooses the set
    // (frames without one: sub-ID 0). The calls above then reach sub-ID 0's set.
    void KeepFilesPerSubId(int id, bool on = true);
    // Drops every file of the module and the record of what was written.
    void ForgetFiles(int id);
    void SetFile(int id, int sid, const std::string& name, std::vector<uint8_t> bytes);
    std::optional<std::vector<uint8_t>> File(int id, int sid, const std::string& name);
    std::vector<std::string> FileNames(int id, int sid);
    // The controller memory an audio module stored a file from, as the PC wrote it: the two bytes in
    // front (a copy of the file's length field, or a "Latest" container's payload length), then the
    // stored bytes. The set of sub-ID 0 unless the module keeps files per sub-ID.
    std::optional<std::vector<uint8_t>> Written(int id, int sid, const std::string& name);

    // From now on the module's picture directory (the 707 bytes at chip 0x81, bank 255) follows the
    // picture files of sub-ID 0: a count byte, then 44-byte entries, `firstEntry` first, then each
    // picture file by name (at most 16 in all) with the width and height of its header.
    void KeepPictureDirectory(int id, const std::string& firstEntry);

    // The next write header of `total` bytes takes its data in packets of `packet` bytes (font, OSD and
    // logo uploads); otherwise a write takes the whole file at once.
    void ExpectPackets(size_t total, size_t packet);

    // Faults.
    void CorruptNextRead();          // the next file read carries a wrong CRC field
    void CutNextRead(size_t bytes);  // the next read sends only this many bytes, then drops the link
    void DropOnNextWriteData();      // the link drops when the data of the next write arrives
    void RefuseWriteData(int times); // the next `times` data blocks or upload packets: status 0
    void RefuseWriteDataOf(int id, int times); // the same for file writes to module `id` alone
    // The next `times` burns of the written files are answered with `status` (0, or 0xFF: refused).
    void RefuseBurn(int times, uint8_t status = 0);
    void RefuseStore(int times); // the next `times` audio-module stores from memory are answered with 0
    // The next `times` file deletes are answered with `status` (0, or 0xFF: refused), the file kept.
    void RefuseDeletes(int times, uint8_t status = 0);
    void RefuseStoreSetting(int times); // the next `times` "store the current setting" commands: status 0
    // Output-mode commands (short video group, a code below 0x80) with these codes are answered with 0.
    void RefuseModes(std::vector<uint8_t> codes);
    void RefuseMemoryWrites(int times); // the next `times` controller memory writes: status 0, nothing stored
    void FailListingStep(int step);     // step `step` (from 1) of the next listing is answered with 0
    void RefuseRefit(int times); // the next `times` preset refits (RUV_ANY type 34) are answered with 0
    // The next `times` group resolution commands (RUV_ANY type 26) are answered with 0.
    void RefuseGroupResolution(int times);
    // From EPF frame `frame` on (counting every EPF frame from 1, the start included): answered with
    // status 0, or not answered at all.
    void RefuseEpfFrom(size_t frame);
    void SilenceEpfFrom(size_t frame);
    // The next reads of the file are answered (true) or refused as for a missing file (false), in order.
    void AnswerReads(int id, const std::string& name, std::vector<bool> answered);
    // Once the file has been read `reads` more times, the module holds `bytes` under that name instead.
    void ReplaceFileAfterReads(int id, const std::string& name, int reads, std::vector<uint8_t> bytes);

    // Records.
    std::vector<uint8_t> RefitCodes(); // the mode codes of the preset refits taken (RUV_ANY type 34)
    std::vector<std::string> Texts();  // broadcast text commands, without marker and terminator
    std::vector<BankCommand> BankCommands();
    std::vector<FirmwareRecord> FirmwareRecords();
    std::vector<size_t> UploadPackets(); // packet sizes of the packet uploads
    std::vector<std::string> Loaded();   // "GL name", "CA name", "load name" of the load commands
    // File writes (as their data arrived), deletes, "store the current setting" commands (the file
    // frame's operation 7 without 'G','L' or 'C','A') and burns, in order.
    std::vector<FileEvent> FileEvents();
    void ClearFileEvents();
    std::vector<EpfFrame> EpfFrames(); // in the order received
    std::vector<TEQBlock> TEQBlocks(); // label and meter blocks (TEQ_SetLabel_8000, TEQ_SetMeter_8000)
    // The single label and meter records those commands carry in the frame (flag 1); cleared with the
    // blocks.
    std::vector<TEQBlock> TEQSingles();
    void ClearTEQBlocks();
    std::vector<BmpLabel> BmpLabels(); // the label bitmaps in the order written
    void ClearBmpLabels();

    std::optional<Reply> Answer(const ReceivedFrame& frame);

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace zolemu
