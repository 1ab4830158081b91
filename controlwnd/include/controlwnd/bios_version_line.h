// The version line of one module, composed from the version texts of its boards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// What the composition reads of the module record and the link object.
struct BIOSVersionModule {
    int style = 0;     // type code
    int subType = 0;   // sub-type byte
    int mbStyle = 0;   // main-board style byte
    bool ub = false;   // the module carries a UB board
    int subIds = 1;    // number of sub-IDs
    uint32_t date = 0; // main BIOS date word, after the CB read
    int productMode = 0;
    bool serial = false; // the link is a serial line
};

// The reads the composition makes; each returns nonzero on success.
class BIOSVersionReads {
  public:
    virtual ~BIOSVersionReads() = default;
    // Version reply of a sub-ID into a buffer of kReplySize bytes.
    virtual int Version(int subID, unsigned char* reply) = 0;
    // Parameter-block read of `length` bytes (at most kReplySize) into `buffer`.
    virtual int Read(int bank, int chip, unsigned address, unsigned length, char* buffer) = 0;
    // Serial line at 57600 for the MCU (true) or back to the link's own rate (false).
    virtual void MCURate(bool mcu) = 0;
    static constexpr int kReplySize = 256;
};

// `format` with each "%s" in turn replaced by the next text.
std::string FillVersionFormat(const char* format, std::initializer_list<std::string> texts);

// Text of a 20-byte slot at `offset`, cut to 19 characters and to the `size` bytes present.
std::string BIOSVersionSlot(const unsigned char* buffer, int size, int offset);

// The line of a module whose CB text is `cb` (the reply of sub-ID 0 already read).
std::string ComposeBIOSVersionLine(const BIOSVersionModule& m, const unsigned char* cbReply,
                                   BIOSVersionReads& reads);
