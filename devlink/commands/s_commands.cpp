// The s-commands: a compact command set for modules on a serial port, with a 16-bit frame length.
// Every frame is built in a fixed buffer and sent whole: N counts every byte after the length field.
#include <cstring>
#include <initializer_list>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"

namespace {

enum SCode : uint8_t {
    kSetResolution = 0,
    kSetColorKey = 1,
    kSwitchFullScr = 2,
    kSetPositionSize = 3,
    kGetModuleType = 4,
    kBringToTop = 5,
    kGetVideoAudioState = 6,
    kLabel = 7,
    kBorder = 8,
    kGetUBType = 9,
    kImage = 10,
    kUnderScan = 11,
    kGamma = 12,
    kAccessIC = 13,
    kSetOverlayMode = 14,
    kToBottom = 17,
    kSelectSource = 19,
    kAccessFile = 20,
    kGetModuleIDNType = 22,
    kWriteFileToFlash = 23,
    kDisconnectSerial = 24,
    kGetMasterType = 25,
    kSetBaudRate = 26,
    kAudioMonitor = 27,
    kTallyAddressMapping = 28,
    kMeter = 29,
    kTally = 30,
    kAlarm = 31,
    kAutoAspectRatio = 32,
    kOutputTiming = 33,
    kSetSafeArea = 34,
    kDCLKShift = 35,
    kGetBIOSVer = 36,
};

constexpr int kFrameMax = 2048;
constexpr int kAckWaitMs = 100;
constexpr int kDataWaitMs = 2000;
constexpr int kFileReadWaitMs = 3000;
constexpr int kFlashWaitMs = 300;
constexpr int kICDataMax = 1008;
constexpr int kICReadClear = 1024;
constexpr int kFileNameMax = 30;
// Seven fixed bytes plus sub, op and the name length make 10, and 10 + 2038 fills kFrameMax
// exactly.
constexpr int kFilePayloadMax = 2038; // name and data of a file write
constexpr int kLabelRecordMax = 64;
constexpr int kLabelTextMax = 30;
constexpr int kLabelTextAt = 13;
constexpr int kBmpLabelStride = 2184;

// The ID is sent in the upper four bits of one byte, so nothing above 15 fits.
bool IsSId(int id) {
    return id >= 0 && id <= 15;
}

// Boards whose style (low 7 bits) is 18 take the short forms of the audio and alarm frames.
bool IsStyle18(const CZOL_Net& net, int id) {
    return (net.m_Style[id] & 0x7F) == 18;
}

// Builds one frame in place: two sync bytes, the ID byte and its inverse, N in two bytes, the
// code, then the parameters. The Put calls append at m_len without checking for room, so a caller
// with variable-length data must limit it beforehand. Send comes last, since it fills in N from
// the final length.
class SFrame {
  public:
    SFrame(int id, uint8_t code) {
        m_bytes[0] = ctrl_zol::kFrameSync1;
        m_bytes[1] = ctrl_zol::kFrameSync2;
        // ID 3 gives 0x30 here and 0xCF in the inverse byte that follows.
        m_bytes[2] = static_cast<uint8_t>(id << 4);
        m_bytes[3] = static_cast<uint8_t>(~m_bytes[2]);
        m_bytes[6] = code;
    }
    void Put(uint8_t v) { m_bytes[m_len++] = v; }
    void Put(std::initializer_list<uint8_t> values) {
        for (uint8_t v : values)
            Put(v);
    }
    void Put(const uint8_t* p, int count) {
        // Returning early lets callers pass a null pointer together with a count of 0.
        if (count <= 0) return;
        std::memcpy(m_bytes + m_len, p, static_cast<std::size_t>(count));
        m_len += count;
    }
    // Low byte first: 1920 (0x0780) goes out as 80 07.
    void Word(int v) { Put({static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)}); }
    // Sets N and sends the frame with `zeros` bytes 0 behind it.
    void Send(CZOL_Net& net, int zeros = 0) {
        // The six bytes before the code are not counted. A code with two parameters has m_len 9,
        // so N is 3.
        const int n = m_len - 6;
        m_bytes[4] = static_cast<uint8_t>(n & 0xFF);
        m_bytes[5] = static_cast<uint8_t>(n >> 8);
        // The extra zeros are sent but not counted in N. They come from the zero-initialized
        // array, whose 8 spare bytes leave room for them behind a full frame.
        net.SendData(m_bytes, m_len + zeros);
    }

  private:
    uint8_t m_bytes[kFrameMax + 8] = {};
    // Starts behind the code byte at index 6, so the first Put lands at index 7.
    int m_len = 7;
};

// Sends code and parameters to a module ID 0-15; false (nothing sent) for any other ID.
bool SendS(CZOL_Net& net, int id, uint8_t code, std::initializer_list<uint8_t> params) {
    // The ID is checked before the frame is built, and the false result lets callers skip the wait
    // for an answer that no module would send.
    if (!IsSId(id)) return false;
    SFrame f(id, code);
    f.Put(params);
    f.Send(net);
    return true;
}

} // namespace

// The pattern of most short commands here: send, then return the status from fAck. A result of 0
// covers a refused ID, a failed read and a zero status alike.
unsigned char CZOL_Net::sSetResolution(int ID, unsigned char sub, unsigned char value) {
    return SendS(*this, ID, kSetResolution, {sub, value}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sSetColorKey(int ID, unsigned char sub, const unsigned char* key) {
    // Checked before the call, because the parameter list already reads key[0] to key[2].
    if (!key) return 0;
    return SendS(*this, ID, kSetColorKey, {sub, key[0], key[1], key[2]}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sSwitchFullScr(int ID, unsigned char sub, unsigned char value) {
    return SendS(*this, ID, kSwitchFullScr, {sub, value}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sSetPositionSize(int ID, unsigned char sub, unsigned char a, unsigned char b,
                                         unsigned short x, unsigned short y, unsigned short width,
                                         unsigned short height) {
    if (!IsSId(ID)) return 0;
    SFrame f(ID, kSetPositionSize);
    f.Put({sub, a, b});
    // The four values follow as 16-bit words, so N is 12: the code, three single bytes and eight
    // bytes of coordinates and size.
    for (int v : {x, y, width, height})
        f.Word(v);
    f.Send(*this);
    return fAck(ID, sub, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sGetModuleType(int ID, unsigned char sub) {
    if (!SendS(*this, ID, kGetModuleType, {sub})) return 0;
    // In this state fRetBoardType would return 1 without writing type, and the last line would
    // then turn that success into 0.
    if (m_SendState && m_LinkMode == kLinkSerial) return 1; // nothing to read: success as every command
    unsigned char type = 0;
    // A type of 0 cannot be told apart from a failed query.
    return fRetBoardType(ID, sub, kAckWaitMs, 0, &type) ? type : 0;
}

unsigned char CZOL_Net::sBringToTop(int ID, unsigned char sub, unsigned char value) {
    return SendS(*this, ID, kBringToTop, {sub, value}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sGetVideoAudioState(int ID, unsigned char sub, unsigned char* data) {
    if (!SendS(*this, ID, kGetVideoAudioState, {sub})) return 0;
    unsigned short length = 0;
    // The length stays local, so the caller learns only the status; data receives the whole body
    // with the acknowledgement at its end, and may be null when only the status matters.
    return fDataAck(ID, sub, kDataWaitMs, 0, &length, data);
}

// The first byte of record is its own size, at most 64, and that many bytes must be readable.
unsigned char CZOL_Net::sLabel(int ID, unsigned char sub, unsigned char value, const unsigned char* record) {
    if (!IsSId(ID) || !record || record[0] > kLabelRecordMax) return 0;
    // Working on a zero-filled copy makes the fields missing from a short record read as 0 and
    // keeps the text scan inside known memory.
    uint8_t copy[kLabelRecordMax + 1] = {};
    std::memcpy(copy, record, record[0]);
    int textLength = 0;
    // The text ends at the first zero or after 30 characters, whichever comes first.
    while (kLabelTextAt + textLength < kLabelRecordMax && textLength < kLabelTextMax &&
           copy[kLabelTextAt + textLength] != 0)
        ++textLength;
    SFrame f(ID, kLabel);
    f.Put({sub, value, copy[1], copy[2]});
    // Record bytes 4 to 12 go out as they are; byte 3 is left out of the frame.
    f.Put(copy + 4, 9);
    f.Put(0);
    // The text goes without a terminator, so its end follows from N: four characters give 1 + 4 +
    // 9 + 1 + 4 = 19.
    f.Put(copy + kLabelTextAt, textLength);
    f.Send(*this);
    return fAck(ID, sub, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sBorder(int ID, unsigned char sub, unsigned char a, unsigned char b, unsigned char c,
                                unsigned char d, const unsigned char* block) {
    if (!IsSId(ID) || !block) return 0;
    SFrame f(ID, kBorder);
    f.Put({sub, a, b, c, d});
    // The block has no length of its own, so the caller must supply at least 18 bytes.
    f.Put(block, 18);
    f.Send(*this);
    return fAck(ID, sub, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sGetUBType(int ID, unsigned char sub) {
    if (!SendS(*this, ID, kGetUBType, {sub})) return 0;
    // Same early exit as in sGetModuleType: with nothing read, type would still be 0 and look like
    // a failure.
    if (m_SendState && m_LinkMode == kLinkSerial) return 1;
    unsigned char type = 0;
    return fRetBoardType(ID, sub, kAckWaitMs, 0, &type) ? type : 0;
}

unsigned char CZOL_Net::sImage(int ID, unsigned char sub, unsigned char image, unsigned char n,
                               const unsigned char* bytes) {
    // An empty image payload is allowed with a null pointer. Since n is one byte, at most 255
    // bytes follow and the frame cannot overflow.
    if (!IsSId(ID) || (n > 0 && !bytes)) return 0;
    SFrame f(ID, kImage);
    f.Put({sub, image});
    f.Put(bytes, n);
    f.Send(*this);
    return fAck(ID, sub, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sUnderScan(int ID, unsigned char sub, unsigned char a, unsigned char b, char left,
                                   char top, char width, char height) {
    // The offsets can be negative; the cast sends their two's complement byte, so -1 becomes 0xFF,
    // and avoids a narrowing error in the braced list.
    auto u = [](char c) { return static_cast<uint8_t>(c); };
    return SendS(*this, ID, kUnderScan, {sub, a, b, u(left), u(top), u(width), u(height)})
               ? fAck(ID, sub, kAckWaitMs, 0)
               : 0;
}

unsigned char CZOL_Net::sGamma(int ID, unsigned char sub, const unsigned char* rgb) {
    if (!rgb) return 0;
    return SendS(*this, ID, kGamma, {sub, rgb[0], rgb[1], rgb[2]}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

// Direction 1 reads from the device into buffer, direction 0 writes buffer to it. Both put the
// same address and length fields in the frame, but only the write carries data and waits for a
// plain acknowledgement.
unsigned char CZOL_Net::sAccessIC(int ID, unsigned char sub, unsigned char bank, unsigned char direction,
                                  unsigned char device, unsigned short address, unsigned short length,
                                  unsigned char* buffer) {
    if (!IsSId(ID) || direction > 1 || !buffer) return 0;
    // This limit applies to writes alone, because only they copy length bytes into the frame.
    if (direction == 0 && length > kICDataMax) return 0;
    // Device 8 is addressed with bank 0 unless the caller passes 0xFF, which goes through
    // unchanged.
    if (bank != 0xFF && device == 8) bank = 0;
    SFrame f(ID, kAccessIC);
    f.Put({sub, bank, direction, device});
    f.Word(address);
    f.Word(length);
    if (direction == 1) {
        // A read clears 1024 bytes whatever length asks for, so even a caller that wants 14 bytes
        // must pass a buffer of at least that size.
        std::memset(buffer, 0, kICReadClear);
        f.Send(*this);
        unsigned short got = 0;
        return fDataAck(ID, sub, kDataWaitMs, 0, &got, buffer);
    }
    // A write has one zero byte between the length word and the data; a read frame ends at the
    // length word.
    f.Put(0);
    f.Put(buffer, length);
    f.Send(*this);
    return fAck(ID, sub, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sSetOverlayMode(int ID, unsigned char sub, unsigned char value) {
    return SendS(*this, ID, kSetOverlayMode, {sub, value}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sToBottom(int ID, unsigned char sub, unsigned char value) {
    return SendS(*this, ID, kToBottom, {sub, value}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sSelectSource(int ID, unsigned char sub, unsigned char a, unsigned char b) {
    return SendS(*this, ID, kSelectSource, {sub, a, b}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

// The op decides both the frame layout and the kind of answer awaited. Checks inside the cases may
// return after the frame is started, but before Send, so a refused call puts nothing on the line.
unsigned char CZOL_Net::sAccessFile(int ID, unsigned char sub, unsigned char op, const char* name,
                                    unsigned short* length, unsigned char* buffer) {
    if (!IsSId(ID) || op > 5) return 0;
    // A longer name is cut to 30 bytes and a null name counts as empty. The frame carries the
    // length in front of the name, so no terminator is sent.
    const int nameLength = name ? static_cast<int>(strnlen(name, kFileNameMax)) : 0;
    SFrame f(ID, kAccessFile);
    f.Put({sub, op});
    switch (op) {
    case 0: {
        const int dataLength = length ? *length : 0;
        // Name and data share one limit: a 30-byte name leaves 2008 bytes for data. The check must
        // precede the Put calls, which do not test for room.
        if (nameLength + dataLength > kFilePayloadMax || (dataLength > 0 && !buffer)) return 0;
        f.Put(static_cast<uint8_t>(nameLength));
        f.Put(reinterpret_cast<const uint8_t*>(name), nameLength);
        f.Put(buffer, dataLength);
        f.Send(*this);
        return fAck(ID, sub, kAckWaitMs, 0);
    }
    case 1:
        // Here length is purely an output: it receives the body length, acknowledgement included,
        // and its value on entry is not used.
        if (!length || !buffer) return 0;
        f.Put(static_cast<uint8_t>(nameLength));
        f.Put(reinterpret_cast<const uint8_t*>(name), nameLength);
        f.Send(*this);
        return fDataAck(ID, sub, kFileReadWaitMs, 0, length, buffer);
    case 5: {
        f.Send(*this);
        unsigned short got = 0;
        // The caller may leave out length; the local variable then takes its place.
        return fDataAck(ID, sub, kDataWaitMs, 0, length ? length : &got, buffer);
    }
    // Ops 2 to 4 send only sub and op, and name, length and buffer play no part.
    default:
        f.Send(*this);
        return fAck(ID, sub, kAckWaitMs, 0);
    }
}

unsigned char CZOL_Net::sGetModuleIDNType(int ID, unsigned short* length, unsigned char* data) {
    // This command has no parameters, so N is 1 and the 0 given to fDataAck merely fills an
    // argument it ignores.
    return SendS(*this, ID, kGetModuleIDNType, {}) ? fDataAck(ID, 0, kDataWaitMs, 0, length, data) : 0;
}

unsigned char CZOL_Net::sWriteFileToFlash(int ID) {
    return SendS(*this, ID, kWriteFileToFlash, {}) ? fAck(ID, 0, kFlashWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sDisconnectSerial(int ID) {
    if (!IsSId(ID)) return 0;
    SFrame f(ID, kDisconnectSerial);
    // Eight bytes go out while N stays 1, as the trailing zero is added behind the counted part.
    f.Send(*this, 1);
    return fAck(ID, 0, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sGetMasterType(int ID, unsigned char* data) {
    if (!SendS(*this, ID, kGetMasterType, {0})) return 0;
    unsigned short length = 0;
    return fDataAck(ID, 0, kDataWaitMs, 0, &length, data);
}

unsigned char CZOL_Net::sSetBaudRate(int ID, unsigned char rate) {
    return SendS(*this, ID, kSetBaudRate, {rate}) ? fAck(ID, 0, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sAudioMonitor(int ID, unsigned char a, unsigned char b, unsigned char c,
                                      unsigned char d, unsigned char e) {
    if (!IsSId(ID)) return 0;
    SFrame f(ID, kAudioMonitor);
    // Both forms put 12 bytes on the line. The short one replaces d and e with uncounted zeros, so
    // its N is 4 instead of 6. The style is read from m_Style, which must hold the right value for
    // this ID before the call.
    if (IsStyle18(*this, ID)) {
        f.Put({a, b, c});
        f.Send(*this, 2);
    } else {
        f.Put({a, b, c, d, e});
        f.Send(*this);
    }
    return fAck(ID, 0, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sTallyAddressMapping(int ID, unsigned char, const unsigned char* map) {
    if (!IsSId(ID) || !map) return 0;
    SFrame f(ID, kTallyAddressMapping);
    // The map must supply 30 bytes; the closing zero is counted, which makes N 32.
    f.Put(map, 30);
    f.Put(0);
    f.Send(*this);
    return fAck(ID, 0, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sMeter(int ID, unsigned char a, unsigned char b, const unsigned char* bytes) {
    if (!IsSId(ID) || !bytes) return 0;
    SFrame f(ID, kMeter);
    f.Put({a, b});
    f.Put(bytes, 9);
    // The closing zero is counted in N: 13 with it, 12 for style 18.
    if (!IsStyle18(*this, ID)) f.Put(0);
    f.Send(*this);
    return fAck(ID, 0, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sTally(int ID, unsigned char a, unsigned char b, const unsigned char* record) {
    if (!IsSId(ID) || !record) return 0;
    SFrame f(ID, kTally);
    // The record size depends on the board: style 18 reads the first 5 bytes, while the other form
    // reads up to record[36], so the caller must provide 37. The long form does not send b.
    if (IsStyle18(*this, ID)) {
        f.Put({a, b});
        f.Put(record, 5);
    } else {
        f.Put({a, record[0], record[1], 0});
        f.Put(record + 2, 3);
        f.Put(record + 25, 12);
        f.Put(record + 28, 3);
        f.Put(record + 5, 19);
    }
    f.Send(*this);
    return fAck(ID, 0, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sAlarm(int ID, unsigned char a, unsigned char b, unsigned char c, unsigned char d,
                               unsigned char e, unsigned char fByte, const unsigned char* p,
                               const unsigned char* q, const unsigned char* r, const unsigned char* s) {
    // All four pointers are required for either form, although the short one reads only r and s.
    if (!IsSId(ID) || !p || !q || !r || !s) return 0;
    SFrame f(ID, kAlarm);
    if (IsStyle18(*this, ID)) {
        f.Put({a, b, c, d, r[0], s[0], s[1]});
        f.Send(*this, 2);
    } else {
        // The long form needs 4 bytes each at p, q and r and 16 at s, and its N is 35. The short
        // form has N 8 and two uncounted zeros.
        f.Put({a, b, c, d, e, fByte});
        f.Put(p, 4);
        f.Put(q, 4);
        f.Put(r, 4);
        f.Put(s, 16);
        f.Send(*this);
    }
    return fAck(ID, 0, kAckWaitMs, 0);
}

unsigned char CZOL_Net::sAutoAspectRatio(int ID, unsigned char sub, unsigned char a, unsigned char b) {
    return SendS(*this, ID, kAutoAspectRatio, {sub, a, b}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sOutputTiming(int ID, unsigned char sub, unsigned char value) {
    return SendS(*this, ID, kOutputTiming, {sub, value}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sSetSafeArea(int ID, unsigned char sub, unsigned char a, unsigned char b) {
    return SendS(*this, ID, kSetSafeArea, {sub, a, b}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sDCLKShift(int ID, unsigned char sub, unsigned char value) {
    return SendS(*this, ID, kDCLKShift, {sub, value}) ? fAck(ID, sub, kAckWaitMs, 0) : 0;
}

unsigned char CZOL_Net::sGetBIOSVer(int ID, unsigned char sub, unsigned short* length, unsigned char* data) {
    return SendS(*this, ID, kGetBIOSVer, {sub}) ? fDataAck(ID, sub, kDataWaitMs, 0, length, data) : 0;
}

// Stores a bitmap label through two sAccessIC calls: the first reads 14 bytes from address 0 of
// device 8 to find where the labels start, the second writes a 10-byte header and the bitmap to
// this label's place. The order matters, because the write address comes from the first answer.
unsigned char CZOL_Net::sSetBMPLabel(int ID, unsigned char sub, unsigned char label, unsigned short width,
                                     unsigned short height, const unsigned char* bitmap) {
    // One bit per pixel in whole bytes: 64 x 32 gives 8 * 32 = 256. The division comes first, so a
    // width of 12 counts as one byte per row.
    const int n = width / 8 * height;
    // Header and bitmap must fit one write, which leaves 998 bytes for the bitmap.
    if (!IsSId(ID) || 10 + n > kICDataMax || (n > 0 && !bitmap)) return 0;
    // Far larger than the 14 bytes requested, because sAccessIC clears kICReadClear bytes on a
    // read.
    unsigned char head[kICReadClear];
    sAccessIC(ID, sub, 0xFF, 1, 8, 0, 14, head);
    // The start address is stored high byte first. With 0x0100 there, label 2 goes to 256 + 2 *
    // 2184 = 4624.
    const auto address = static_cast<unsigned short>(((head[12] << 8) | head[13]) + label * kBmpLabelStride);
    // Width and height are high byte first here, unlike the words that SFrame writes. The bitmap
    // follows at offset 10.
    unsigned char block[kICDataMax] = {0x56,
                                       0x78,
                                       0x08,
                                       0xF7,
                                       static_cast<unsigned char>(width >> 8),
                                       static_cast<unsigned char>(width),
                                       static_cast<unsigned char>(height >> 8),
                                       static_cast<unsigned char>(height),
                                       0,
                                       0};
    if (n > 0) std::memcpy(block + 10, bitmap, static_cast<std::size_t>(n));
    return sAccessIC(ID, sub, label, 0, 8, address, static_cast<unsigned short>(10 + n), block);
}
