// The audio capture table file.
#include "audio/audio_capture_table.h"

#include "platform/c_number_text.h"

namespace capture_table {

namespace {

// Builds the text of a capture table: a file name, a fixed header and one row for each pair of
// bytes, with Valid checking the redundancy inside a block.
char HexDigit(int v) {
    return v >= 0 && v <= 9     ? static_cast<char>('0' + v)
           : v >= 10 && v <= 15 ? static_cast<char>('A' + v - 10)
                                : '0';
}

} // namespace

std::string FileName(int counter) {
    return CFormat("File G%d_%d.TBL", 0, counter);
}

std::string Header() {
    return "GROUP CREATE DATA = DATA[9] DATA[8] DATA[7] DATA[6] DATA[5] DATA[4] DATA[3] DATA[2] DATA[1] "
           "DATA[0] ;\r\n"
           "INPUTS PAIR ERROR METER_OK GROUP PACKET HANC DATA;\r\n"
           "UNIT ns;\r\n"
           "PATTERN\r\n";
}

std::string Data(BYTE byte6, BYTE byte4) {
    return std::string(1, HexDigit(byte6 & 3)) + HexDigit(byte4 >> 4) + HexDigit(byte4 & 0x0F);
}

std::string Row(int i, BYTE byte6, BYTE byte4) {
    const auto bit = [byte6](int b) { return (byte6 >> b) & 1; };
    // The first digit of Data is byte6 & 3 again, so substr(1) drops it: 0x85 and 0x3C end the row
    // in 13C.
    return CFormat("%4.1f> %d %d %d %d %d %d %d%s", 20.0 * i, bit(7), bit(6), bit(5), bit(4), bit(3), bit(2),
                   byte6 & 3, Data(byte6, byte4).substr(1).c_str()) +
           "\r\n";
}

bool Valid(const BYTE* block) {
    // The cast is needed because ~ widens to int; 0x0F in byte 10 requires 0xF0 in byte 8.
    return block[5] == block[4] && block[7] == block[6] && block[8] == static_cast<BYTE>(~block[10]);
}

} // namespace capture_table
