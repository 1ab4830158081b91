// The detection dialog's two hidden commands: the key that opens Set Default To EEPROM, and the
// write-and-verify test of the module files against an emulated board.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "app/trace_viewer.h"
#include "detection_fixture.h"
#include "moduledb/groups/group_table.h"
#include "startup/detection_state.h"

namespace detection_test::detection_commands_tests {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(Detection, CtrlAltShiftF8OpensSetDefaultToEEPROMWithoutAParent) {
    G_CommMode = 1; // no address: detection finds nothing at once
    struct Opened {
        UINT id;
        CWnd* parent;
    };
    std::vector<Opened> opened;
    int reachedList = 0;
    std::vector<int> afterEachKey;
    ASSERT_EQ(Run([&](D_ConfigurationReport& d) {
                  CDialog::SetModalObserver([&](CDialog& e) {
                      opened.push_back({e.GetTemplateId(), e.GetParent()});
                      guikit::Click(&e, IDOK);
                  });
                  QWidget* list = d.m_list->GetWidget();
                  const guikit::KeyPressCounter atList(list);
                  const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
                  guikit::PressKey(list, Qt::Key_F8, all);
                  afterEachKey.push_back(static_cast<int>(opened.size()));
                  guikit::PressKey(list, Qt::Key_F8, Qt::ControlModifier | Qt::AltModifier);
                  guikit::PressKey(list, Qt::Key_F9, all);
                  guikit::PressKey(d.GetWidget(), Qt::Key_F8, all); // on the dialog itself as well
                  afterEachKey.push_back(static_cast<int>(opened.size()));
                  CDialog::SetModalObserver(nullptr);
                  reachedList = atList.count;
              }),
              IDOK);
    EXPECT_THAT(afterEachKey, ElementsAre(1, 2));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].id, 331u);
    EXPECT_EQ(opened[0].parent, nullptr);
    // The hidden key went no further; the two others reached the list.
    EXPECT_EQ(reachedList, 2);
    EXPECT_TRUE(Boxes().empty());
}

constexpr int kID = 0;

Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// One ZOL-8000 board with its files, a trace viewer, and the test run from inside the report.
class RepeatedSync : public Detection {
  protected:
    void SetUp() override {
        Detection::SetUp();
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        viewer = std::make_unique<TraceViewer>();
        ASSERT_TRUE(board.Start());
        board.Board(kID, 17, 0, {}, {});
        G_CommMode = 1;
        G_LinkIP[1] = board.Address();
        agi = SystemAgi({{1, kID, 0, 17, 0, 0}});
        moduleSys = ZOL8000ModuleSys(0, 0);
        latest = SystemFile(Pattern(300, 1));
        board.File(kID, "System.agi", agi);
        board.File(kID, "Module.sys", moduleSys);
        board.File(kID, "Software.inf", SoftwareInf({0, 0, 0, 1}));
        board.File(kID, "Latest", latest);
    }
    void TearDown() override {
        viewer.reset();
        unsetenv("XDG_RUNTIME_DIR");
        Detection::TearDown();
    }
    // Detection, then `rounds` passes of the test; `faults` arms the board after detection. The
    // frames, message boxes and trace lines kept are those of the test alone (trace lines arrive before
    // TraceDataEx returns).
    void RunTest(int rounds, const std::function<void()>& faults = {}) {
        ASSERT_EQ(Run([&](D_ConfigurationReport& d) {
                      board.emu.ClearRecords();
                      boxesBefore = answers->Asked().size();
                      linesBefore = viewer->Lines().size();
                      if (faults) faults();
                      d.RunRepeatedSyncTest(rounds);
                  }),
                  IDOK);
        const auto asked = Boxes();
        testBoxes.assign(asked.begin() + static_cast<std::ptrdiff_t>(boxesBefore), asked.end());
        const auto lines = viewer->Lines();
        testLines.assign(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end());
    }
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : testLines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    static std::string Ok(const char* name, const Bytes& file) {
        char text[96];
        std::snprintf(text, sizeof text, "%s CRC and File Size OK  0x%x len %d", name,
                      (file[2] << 8) | file[3], (file[0] << 8) | file[1]);
        return std::string(67, '-') + text;
    }

    TempDir runtime;
    std::unique_ptr<TraceViewer> viewer;
    EmulatedBoard board;
    Bytes agi, moduleSys, latest;
    size_t boxesBefore = 0, linesBefore = 0;
    std::vector<std::string> testBoxes, testLines;
};

const std::string kCount = std::string(137, '-') + "Count ";

TEST_F(RepeatedSync, OnePassWritesBurnsAndReadsBackTheModulesFiles) {
    RunTest(1);
    const std::vector<std::string> ops = board.FileCommands(kID);
    ASSERT_GE(ops.size(), 9u);
    // The files as they were at the start.
    EXPECT_THAT(std::vector<std::string>(ops.begin(), ops.begin() + 2),
                ElementsAre("read Latest", "read Module.sys"));
    // After detection: the group table, the mirror's three files, the burn, and the two files read back.
    EXPECT_THAT(std::vector<std::string>(ops.end() - 7, ops.end()),
                ElementsAre("write System.agi", "write System.agi", "write Latest", "write Module.sys",
                            "burn 1", "read Latest", "read Module.sys"));
    EXPECT_EQ(board.store->File(kID, "Latest"), latest);
    EXPECT_EQ(board.store->File(kID, "Module.sys"), moduleSys);
    EXPECT_EQ(board.store->File(kID, "System.agi"), agi);

    EXPECT_THAT(Lines(kCount), ElementsAre(kCount + "1 "));
    EXPECT_THAT(Lines(std::string(67, '-') + "L"), ElementsAre(Ok("Latest", latest)));
    EXPECT_THAT(Lines(std::string(67, '-') + "M"), ElementsAre(Ok("Module.sys", moduleSys)));
    EXPECT_THAT(testBoxes, IsEmpty());
}

// A refused burn, a file that came back changed, and a file that could be read neither at the start
// nor at the end (never "OK" for want of a length and CRC).
TEST_F(RepeatedSync, ARefusedBurnAChangedAndAnUnreadableFileAreReported) {
    const Bytes changed = SystemFile(Pattern(280, 9));
    RunTest(1, [&] {
        board.store->RefuseBurn(2); // the first request and its repeat
        board.store->ReplaceFileAfterReads(kID, "Latest", 1, changed);
        // Refused at the start and when read back; detection in between mirrors it.
        board.store->AnswerReads(kID, "Module.sys", {false, true, false});
    });
    const std::vector<std::string> ops = board.FileCommands(kID);
    ASSERT_GE(ops.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(ops.end() - 5, ops.end()),
                ElementsAre("write Module.sys", "burn 1", "burn 1", "read Latest", "read Module.sys"));
    EXPECT_EQ(board.store->File(kID, "Latest"), changed);
    EXPECT_THAT(testBoxes, ElementsAre("Error: ID 1 Sid 1Burn file to flash Error...",
                                       "WARNING: Latest CRC or File Size error",
                                       "WARNING: Module.sys CRC or File Size error"));
    EXPECT_THAT(Lines(std::string(67, '-') + "L"), IsEmpty());
    EXPECT_THAT(Lines(std::string(67, '-') + "M"), IsEmpty());
}

// A burn refused with status 0xFF is reported as the one that failed.
TEST_F(RepeatedSync, ABurnRefusedWithStatus0xFFIsReported) {
    RunTest(1, [&] { board.store->RefuseBurn(2, 0xFF); });
    EXPECT_THAT(testBoxes, Contains("Error: ID 1 Sid 1Burn file to flash Error..."));
}

// A pass that finds no module writes nothing and does not advance the count.
TEST_F(RepeatedSync, APassThatFindsNothingKeepsTheCount) {
    G_LinkIP[1] = 0;
    RunTest(2);
    EXPECT_THAT(Lines(kCount), ElementsAre(kCount + "1 ", kCount + "1 "));
    EXPECT_THAT(board.FileCommands(kID), IsEmpty());
    EXPECT_THAT(testBoxes, IsEmpty());
}

} // namespace
} // namespace detection_test::detection_commands_tests
