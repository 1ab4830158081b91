// Label and clock texts read no byte past their own end: each text ends a readable page; a 16-bit
// text is read up to its 16-bit zero.
#include <sys/mman.h>
#include <unistd.h>

#include "command_table.h"

namespace devlink_test::overlay_text_bounds_tests {
namespace {

// Two pages, the second unreadable; Place puts a text so that its last byte ends the first page.
class GuardedText {
  public:
    GuardedText() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
        if (base_) mprotect(base_ + page_, page_, PROT_NONE);
    }
    ~GuardedText() {
        if (base_) munmap(base_, 2 * page_);
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    bool ok() const { return base_ != nullptr; }
    char* Place(const std::string& bytes) {
        char* at = base_ + page_ - bytes.size();
        std::memcpy(at, bytes.data(), bytes.size());
        return at;
    }

  private:
    std::size_t page_;
    char* base_ = nullptr;
};

class OverlayTextBounds : public CommandTable {
  protected:
    // L of the frame sent: the ZOL-8000 label frame holds 10 bytes, the text and its 0.
    int LabelLength(char* text, unsigned char flags) {
        Apply({2, 17});
        emu.ClearRecords();
        char tc[3] = {1, 2, 3}, bc[3] = {4, 5, 6};
        if (net.RUV_SetLabel_8000(2, 1, text, 0, tc, bc, 1, 0, 0, 0, flags) != 1) return -1;
        const auto frames = Received(1);
        return frames.size() == 1 ? static_cast<int>(frames[0].size()) - 7 - 11 : -1;
    }
    // L of the clock frame: byte 4 of the frame is N = 32 + L.
    int ClockLength(char* text, unsigned char flags) {
        Apply({2, 13});
        emu.ClearRecords();
        unsigned char c[4] = {1, 2, 3, 0}, time[3] = {12, 0, 0};
        if (net.RUV_Clock(2, 0, {10, 20, 210, 60}, c, c, 0, 0, time, text, c, c, 1, 1, flags, 0, 0, 0) != 1)
            return -1;
        const auto frames = Received(1);
        return frames.size() == 1 ? frames[0][4] - 32 : -1;
    }
};

// 16-bit characters, little-endian, with the 16-bit zero.
std::string Utf16(const std::u16string& s) {
    std::string w;
    for (char16_t c : s) {
        w.push_back(static_cast<char>(c & 0xFF));
        w.push_back(static_cast<char>(c >> 8));
    }
    return w + std::string(2, '\0');
}

TEST_F(OverlayTextBounds, SingleByteTextsStayInsideThem) {
    GuardedText guard;
    ASSERT_TRUE(guard.ok());
    const struct {
        std::string bytes; // with its terminator, which ends the page
        int label, clock;  // L sent
    } rows[] = {
        {std::string(1, '\0'), 0, 0},
        {std::string("ABC\0", 4), 3, 3},
        {std::string(31, 'x') + '\0', 31, 31},
        {std::string(33, 'x') + '\0', 31, 33},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "text of " << r.bytes.size() << " bytes");
        EXPECT_EQ(LabelLength(guard.Place(r.bytes), 0x00), r.label);
        EXPECT_EQ(ClockLength(guard.Place(r.bytes), 0x00), r.clock);
    }
}

// L = 2 x the characters before the 16-bit zero + 1, also where a character has a zero byte (a space,
// "1", or any Latin letter in 16 bits); with no 16-bit zero within the characters counted (16 for the
// label, 17 for the clock) the single-byte length stays.
TEST_F(OverlayTextBounds, WideTextsAreCountedByCharacterUpToTheirZero) {
    GuardedText guard;
    ASSERT_TRUE(guard.ok());
    const struct {
        const char* name;
        std::string bytes;
        int label, clock;
    } rows[] = {
        {"Empty", Utf16(u""), 1, 1},
        {"Latin", Utf16(u"AB"), 5, 5},
        {"CyrillicWithSpaceAndDigit", Utf16(u"\u041A\u0430\u043C\u0435\u0440\u0430 1"), 17, 17},
        {"LatinOneAccents", Utf16(u"\u00DCn\u00EFc\u00F8d\u00E9 3"), 19, 19},
        {"Cjk", Utf16(u"\u6444\u50CF\u6A5F"), 7, 7},
        {"SixteenLetters", Utf16(u"ABCDEFGHIJKLMNOP"), 1, 33},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(LabelLength(guard.Place(r.bytes), 0x02), r.label);
        EXPECT_EQ(ClockLength(guard.Place(r.bytes), 0x08), r.clock);
    }
}

// A single-byte text given with the wide flag in a field of 34 bytes, zero after it, is read as 16-bit
// characters: "ABC" is the characters 0x4241 and 0x0043, then the 16-bit zero.
TEST_F(OverlayTextBounds, SingleByteTextInAZeroedFieldUnderTheWideFlag) {
    std::string field("ABC");
    field.resize(34, '\0');
    GuardedText guard;
    ASSERT_TRUE(guard.ok());
    EXPECT_EQ(LabelLength(guard.Place(field), 0x02), 5);
    EXPECT_EQ(ClockLength(guard.Place(field), 0x08), 5);
}

} // namespace
} // namespace devlink_test::overlay_text_bounds_tests
