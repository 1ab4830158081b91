// "Reset EEPROM" (CB type 5) on a pseudo-terminal: the six-rate scan as the line sees it, the wake-up
// run at 38400, each chip reset at the rate it answered at, and the boxes of each way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "upload_fixture.h"

namespace firmware_test {
namespace eeprom_reset_tests {

namespace {

constexpr int kScanRates[] = {115200, 57600, 38400, 9600, 14400, 19200};

struct Outcome {
    std::vector<std::string> boxes;
    std::vector<std::pair<int, int>> resets; // (chip, rate) of each EEPROM default frame
    std::vector<int> rates;                  // the rates the line saw, in order, each once in a row
    std::string caption;                     // of button 1576
};

} // namespace

class EEPROMReset : public UploadTest {
  protected:
    // A family-20 board of ID kId with its own rate, firmware and chips, reset from the button.
    Outcome Run(int boardBaud, const char* version, std::vector<int> chips, int refusedChip = -1,
                int warningAnswer = IDOK) {
        zolemu::SerialModule board{zolemu::SerialModuleOptions{boardBaud, zolemu::LineRole::Modules}};
        zolemu::ChainModule m;
        m.id = kId;
        m.style = 20;
        m.biosText = version;
        m.chipBauds = std::move(chips);
        m.refusedChip = refusedChip;
        board.AddModule(m);
        EXPECT_TRUE(PlugSerialLine(board, kCom));
        Store("SelFirmware", "5");
        Store("SelType", "0");
        road_ = Road::Serial; // real waits: the chips answer in their own time
        guikit::DialogAnswers answers;
        answers.Push(warningAnswer);
        Outcome out;
        Member(0, [&](D_UpdataBIOS& d) {
            d.m_CBCom.SetCurSel(kCom - 1);
            d.m_CBID.SetCurSel(kId);
            out.caption = Text(d, D_UpdataBIOS::IDC_RESET);
            EXPECT_TRUE(Enabled(d, D_UpdataBIOS::IDC_RESET));
            guikit::Click(&d, D_UpdataBIOS::IDC_RESET);
            return TRUE;
        });
        for (const auto& a : answers.Asked())
            out.boxes.push_back(a.text + " | " + a.caption);
        for (const auto& f : board.Frames())
            if (f.data.size() == 2 && f.data[0] == 0x75) out.resets.emplace_back(f.data[1], f.baud);
        for (const auto& c : board.Chunks())
            if (out.rates.empty() || out.rates.back() != c.baud) out.rates.push_back(c.baud);
        const auto at38400 = board.Received(38400);
        wakeRun = at38400.size() >= 18 &&
                  std::all_of(at38400.begin(), at38400.begin() + 18, [](uint8_t b) { return b == 0xFF; });
        board.Stop();
        return out;
    }
    bool wakeRun = false;
};

constexpr const char* kWarning = "It will be delete System.agi, Module.sys and all Preset Files!! | WARNING";
constexpr const char* kSuccess = "Success! Please Reboot Module! It will be default status! | WARNING";

TEST_F(EEPROMReset, ScansTheSixRatesAndResetsEachChipAtItsOwn) {
    // Chips 1 and 4 at 115200, 2 at 57600, no chip 3.
    const Outcome o = Run(115200, kVersion, {115200, 57600, -1, 115200});
    EXPECT_EQ(o.caption, "Reset EEPROM");
    EXPECT_EQ(o.boxes, (std::vector<std::string>{kWarning, kSuccess}));
    EXPECT_EQ(o.resets, (std::vector<std::pair<int, int>>{{0, 115200}, {1, 57600}, {3, 115200}}));
    // The scan, then back to the first rate found for the resets.
    ASSERT_GE(o.rates.size(), 6u);
    EXPECT_EQ(std::vector<int>(o.rates.begin(), o.rates.begin() + 6),
              std::vector<int>(std::begin(kScanRates), std::end(kScanRates)));
    EXPECT_TRUE(wakeRun) << "18 bytes of 0xFF first at 38400";
}

TEST_F(EEPROMReset, OldFirmwareResetsChip1AtTheFirstRateOnly) {
    // Before 2008-04-01: chip 1 alone, at the rate the board answered; a refused reset says so.
    const Outcome o = Run(57600, "N5.00.01 03/31/2008 ", {57600, -1, -1, -1}, 0);
    EXPECT_EQ(o.resets, (std::vector<std::pair<int, int>>{{0, 57600}}));
    EXPECT_EQ(o.rates, (std::vector<int>{115200, 57600}));
    EXPECT_EQ(o.boxes, (std::vector<std::string>{kWarning, "Reset failure! | WARNING"}));
}

TEST_F(EEPROMReset, NoChipAtAnyRateAndCancel) {
    // The board answers at no scanned rate; its chips are reported missing.
    const Outcome none = Run(4800, kVersion, {-1, -1, -1, -1});
    EXPECT_TRUE(none.resets.empty());
    EXPECT_EQ(none.boxes, (std::vector<std::string>{kWarning, "Didn't Find ID 3 Module! | Warning"}));
    EXPECT_EQ(none.rates, std::vector<int>(std::begin(kScanRates), std::end(kScanRates)));

    const Outcome cancelled = Run(115200, kVersion, {115200}, -1, IDCANCEL);
    EXPECT_EQ(cancelled.boxes, (std::vector<std::string>{kWarning}));
    EXPECT_TRUE(cancelled.rates.empty()) << "the port is never opened";
}

TEST_F(EEPROMReset, APortThatDoesNotOpen) {
    setenv(("QUILLON_COM" + std::to_string(kCom)).c_str(), "/nonexistent/tty", 1);
    Store("SelFirmware", "5");
    Store("SelType", "0");
    road_ = Road::Serial;
    guikit::DialogAnswers answers;
    answers.Push(IDOK);
    Member(0, [&](D_UpdataBIOS& d) {
        d.m_CBCom.SetCurSel(kCom - 1);
        guikit::Click(&d, D_UpdataBIOS::IDC_RESET);
        return TRUE;
    });
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].text, "Open RS232 Error...");
    EXPECT_EQ(answers.Asked()[1].caption, "Error");
}

} // namespace eeprom_reset_tests
} // namespace firmware_test
