// Label and clock texts read no byte past their own end: each text ends a readable page.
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

std::string Wide(const std::string& s) {
    std::string w;
    for (char c : s) {
        w.push_back(c);
        w.push_back('\0');
    }
    return w + std::string(2, '\0');
}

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

TEST_F(OverlayTextBounds, WideFlagOnSingleByteTextsStaysInsideThem) {
    GuardedText guard;
    ASSERT_TRUE(guard.ok());
    const struct {
        std::string bytes; // with its terminator, which ends the page
        int label, clock;  // L sent
    } rows[] = {
        {std::string(1, '\0'), 1, 1},
        {std::string("AB\0", 3), 3, 3},
        {std::string("ABC\0", 4), 3, 3},
        {std::string(30, 'x') + '\0', 31, 31},
        {std::string(31, 'x') + '\0', 31, 31},
        {std::string(33, 'x') + '\0', 31, 33},
        {Wide("AB"), 5, 5},
        {Wide("ABCDEFGHIJKLMNOP"), 1, 33},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "text of " << r.bytes.size() << " bytes");
        EXPECT_EQ(LabelLength(guard.Place(r.bytes), 0x02), r.label);
        EXPECT_EQ(ClockLength(guard.Place(r.bytes), 0x08), r.clock);
    }
}

} // namespace
} // namespace devlink_test::overlay_text_bounds_tests
