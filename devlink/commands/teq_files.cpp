// TEQ_RWData_8000: file transfer of the audio modules through the memory of their main controller.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"
#include "file_command_frame.h"

namespace {

// Moves a file between the caller's buffer and an audio module, with a memory area of the module's
// controller as the halfway store. RUV_8000_Parameter first fetches the address of that area. A
// write (op 0 or 10) then fills the area and afterwards sends the command frame that names the
// file; a read (op 1) sends its command first and then fetches a length word and the contents. A
// step that fails ends the transfer with 0, and so does any other op.
constexpr char kChipController = 8;
constexpr unsigned kBaseAddress = 14; // where the controller keeps the transfer area's address
constexpr unsigned kPiece = 1024;
constexpr int kFileMax = kReplyBufSize; // a read lands in a buffer of this size

} // namespace

int CZOL_Net::TEQ_RWData_8000(int id, unsigned char op, unsigned char mode, char* name, int* len,
                              unsigned char* buf, unsigned char sid) {
    char text[64];
    std::snprintf(text, sizeof text, "TEQ_RWData_8000 Id %d", id);
    m_CommandName = text;
    if (!len || !buf) return 0;
    // A null name is treated as an empty one, so strlen always gets a real string.
    const char* fileName = name ? name : "";
    const std::size_t nameLength = std::strlen(fileName);
    if (nameLength > ctrl_zol::kFileNameMax) return 0;
    // The range test on id guards the index into m_BIOSver. An id outside 0 to 14 counts as
    // undated, and its command frame then carries zeros in place of the length and sid.
    const bool dated = id >= 0 && id < 15 && m_BIOSver[id] >= 0x20080101;

    unsigned char word[4] = {};
    if (RUV_8000_Parameter(id, 255, 1, kChipController, kBaseAddress, 4, reinterpret_cast<char*>(word),
                           sid) <= 0)
        return 0;
    // The address arrives high byte first: 00 01 20 00 gives 0x00012000.
    const unsigned base = (word[0] << 24) | (word[1] << 16) | (word[2] << 8) | word[3];

    // Sends the file command and waits for its acknowledgement. The length is split low byte
    // first, so 0x1234 goes out as 34 12. The reply type has to be set before SendData, so that
    // the answer is already expected as five bytes.
    auto header = [&](uint8_t wire, int length) {
        const auto frame = dated ? ctrl_zol::FileCommandFrame(
                                       id, wire, fileName, nameLength, static_cast<uint8_t>(length & 0xFF),
                                       static_cast<uint8_t>((length >> 8) & 0xFF), true, sid)
                                 : ctrl_zol::FileCommandFrame(id, wire, fileName, nameLength, 0, 0, false, 0);
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
        SendData(frame.data(), static_cast<int>(frame.size()));
        return Check_Return(kReplyAck, id, 20000);
    };

    if (op == 0 || op == 10) {
        const unsigned total = static_cast<unsigned>(*len) & 0xFFFFFu;
        unsigned done = 0;
        // Sends the full pieces only; the call after the loop sends the rest. A length of 2500
        // gives two pieces of 1024 and a rest of 452.
        for (; total - done >= kPiece; done += kPiece)
            if (RUV_8000_Parameter(id, 0, 0, kChipController, base + done, kPiece,
                                   reinterpret_cast<char*>(buf + done), sid) <= 0)
                return 0;
        if (RUV_8000_Parameter(id, 0, 0, kChipController, base + done, total - done,
                               reinterpret_cast<char*>(buf + done), sid) <= 0)
            return 0;
        // With a non-zero mode the job ends once the data is in controller memory, and no file
        // command follows.
        if (mode != 0) return 1;
        ctrl_zol::TraceLinef("-------------------------TEQ_RWData_8000 ID%d RW%d Type%d length%d", id, op,
                             mode, *len);
        return header(8, dated ? *len : 0);
    }

    if (op == 1) {
        // The area is read only after the module has acknowledged command 9.
        if (header(9, 0) <= 0) return 0;
        unsigned char lengthWord[2] = {};
        if (RUV_8000_Parameter(id, 0, 1, kChipController, base, 2, reinterpret_cast<char*>(lengthWord),
                               sid) <= 0)
            return 0;
        // High byte first: 04 D2 gives 1234. The caller's len is set before the range check, so it
        // shows the reported length even when the read is refused.
        const int length = (lengthWord[0] << 8) | lengthWord[1];
        *len = length;
        // The length word comes from module memory: it must fit the caller's file buffer.
        if (length == 0 || length > kFileMax) return 0;
        unsigned done = 0;
        const auto total = static_cast<unsigned>(length);
        while (done < total) {
            const unsigned piece = std::min(kPiece, total - done);
            // The contents start behind the two-byte length word, hence base + 2. A length of 1500
            // is fetched as 1024 and 476.
            if (RUV_8000_Parameter(id, 0, 1, kChipController, base + 2 + done, piece,
                                   reinterpret_cast<char*>(buf + done), 0) <= 0)
                return 0;
            done += piece;
        }
        return 1;
    }
    return 0;
}
