// Fresh TEQ-8000 group presets: group leaders, the 755-byte default file read back by the independent
// reader, the mirror files and meter windows of mode 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../preset/preset_file_reader.h"
#include "../preset/preset_fixture.h"
#include "moduledb/groups/new_group_file.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

namespace new_group_file_tests {

namespace {

namespace fs = std::filesystem;
using namespace preset_test;

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they trust the bytes.
std::vector<BYTE> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points G_DataRoot at a temporary folder named after the process id, so that test processes
// running side by side do not share mirror files. The folder is removed before use as well, in
// case an earlier run left one behind.
class NewGroupFileTest : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        root_ = fs::temp_directory_path() / ("new_group_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        G_DataRoot = root_.string();
        G_CurGroup = {};
        SetDates(0x20090101, 0);
    }
    void TearDown() override {
        G_DataRoot.clear();
        G_CurGroup = {};
        fs::remove_all(root_);
        PresetTest::TearDown();
    }
    // A TEQ module whose outputs sit in the given groups.
    static tmodule& Teq(std::vector<int> groups) {
        tmodule& m = Module(19, 0);
        m.B_SubIdCount = static_cast<BYTE>(groups.size());
        for (size_t s = 0; s < groups.size(); ++s) {
            m.B_GroupIndex[s] = static_cast<BYTE>(groups[s]);
            // The widths differ by 16 per output (1024, 1040, 1056, ...), so a size in the window
            // log tells which output it came from.
            m.B_OutputSize[s] = {1024 + 16 * static_cast<int>(s), 768};
        }
        return m;
    }
    // GetModuleTempFolder gets no link argument, so the current link in G_V.G_nCom is set just for
    // the call. It goes back to 0, not to an earlier value.
    fs::path Mirror() {
        G_V.G_nCom = kLink;
        std::string folder;
        GetModuleTempFolder(19, kId, 0, &folder);
        G_V.G_nCom = 0;
        return folder;
    }
    fs::path root_;
    HostLog log_; // outlives the meter windows, which TearDown destroys
    FakeControlWnd wnd_{log_};
};

TEST_F(NewGroupFileTest, OutputsPointAtTheFirstOutputOfTheirGroup) {
    struct Case {
        std::vector<int> groups;
        std::vector<int> leaders;
    };
    // With {1, 2, 1, 2}, output 2 finds its group first at output 0 and output 3 at output 1,
    // which gives {0, 1, 0, 1}. Entries past the output count must become 255.
    for (const Case& c : {Case{{3, 3, 5, 3}, {0, 0, 2, 0}}, Case{{1, 2, 1, 2}, {0, 1, 0, 1}},
                          Case{{7}, {0, 255, 255, 255}}, Case{{}, {255, 255, 255, 255}}}) {
        tmodule& m = Teq(c.groups);
        // The stale value 9 is neither a leader here nor 255, so an entry the call fails to write
        // shows up.
        std::fill(std::begin(m.B_TEQInNSid), std::end(m.B_TEQInNSid), 9);
        EXPECT_EQ(CreateNewGroupFile(kLink, kId, 1), static_cast<int>(c.groups.size()));
        EXPECT_EQ(std::vector<int>(m.B_TEQInNSid, m.B_TEQInNSid + 4), c.leaders);
    }
}

TEST_F(NewGroupFileTest, DefaultGroupFileReadsBackWithItsChecksum) {
    Teq({3, 3, 5, 3});
    CreateNewGroupFile(kLink, kId, 1);
    const auto file = ReadFile(Mirror() / "Latest.GP4");
    // Latest.GP4 belongs to group 3: the number in the name is the group index plus one.
    ASSERT_EQ(file.size(), 755u);
    auto f = preset_file_reader::Read(file, "teq");
    EXPECT_EQ(f["length"], "755");
    EXPECT_EQ(f["crc"], "ok");
    EXPECT_EQ(f["header"], "156 meter_size 51 label_size 17 mode 2 byte7 27");
    EXPECT_EQ(f["meters"], "1 labels 32");
    EXPECT_EQ(f["labels_of_meter0"], "32");
    EXPECT_EQ(f["mask"], "11");
    EXPECT_EQ(f["meter0"], "flags 128 pos 0 205 256 0 w10 65535 b12 255 b15 255 name New Group");
    std::string rows;
    // Builds the 32 expected label rows, two for each k. For k = 3 and odd = 1 the row starts
    // 192,7,56 (2 * 3 + 1 and 16 * 3 + 8), and its eighth number is 3 | 0x20 = 35.
    for (int k = 0; k < 16; ++k)
        for (int odd = 0; odd < 2; ++odd)
            rows += (rows.empty() ? "" : " ") + std::string("192,") + std::to_string(2 * k + odd) + "," +
                    std::to_string(16 * k + 8 * odd) + ",0,6,200,635," +
                    std::to_string(odd ? (k | 0x20) : k) + ",230,25,2";
    EXPECT_EQ(f["label_rows"], rows);
    EXPECT_EQ(f["end"], "755");

    // The second group's leader is output 2: its index in the meter flags and the label ids.
    f = preset_file_reader::Read(ReadFile(Mirror() / "Latest.GP6"), "teq");
    EXPECT_EQ(f["crc"], "ok");
    EXPECT_EQ(f["mask"], "4");
    // 130 is the 128 seen in the first group plus leader 2.
    EXPECT_EQ(f["meter0"].substr(0, 10), "flags 130 ");
    // The second number is the leader shifted up by six bits plus the row, so row 0 of leader 2
    // gives 2 << 6 = 128.
    EXPECT_EQ(f["label_rows"].substr(0, 12), "192,128,0,0,");
    EXPECT_EQ(G_PresetTEQ8000.label[0][0], 0x82) << "the work area keeps the last group built";
}

TEST_F(NewGroupFileTest, ModeOneWritesMirrorFilesAndShowsTheCurrentGroupsMeterWindows) {
    G_pControlWndServices = &wnd_;
    // Group 5 is the current one, so its window ends with show, while the window of group 3 is
    // made in the same way and then hidden.
    G_CurGroup.current = 5;
    Teq({3, 3, 5, 3});
    EXPECT_EQ(CreateNewGroupFile(kLink, kId, 0x101), 4) << "only the low byte is the mode";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Mirror()))
        names.push_back(e.path().filename().string());
    // The order of a directory iteration is unspecified, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Latest.GP4", "Latest.GP6"}));
    // One window is made per group, at its leading output: output 0 with width 1024 and output 2
    // with 1024 + 2 * 16 = 1056.
    EXPECT_EQ(log_.events,
              (std::vector<std::string>{"create 3/5/0/0", "init 0", "rescale 0 1024x768 send", "hide 0",
                                        "create 3/5/2/0", "init 0", "rescale 0 1056x768 send", "show 0"}));
    AnalogMeterWindow& w = *G_pTEQMeterWnd[kLink][kId][2][0];
    EXPECT_EQ(w.m_PresetHeader[141], 0x04);
    EXPECT_EQ(w.m_LabelInfo[0], 0x82);
    // Record 31 is the last of the 17-byte label records. Its second byte joins leader and row:
    // 128 + 31 = 159.
    EXPECT_EQ(w.m_MeterInfo[31 * 17 + 1], (2 << 6) | 31);
    EXPECT_EQ(w.m_MeterInfo[32 * 17], 0) << "nothing beyond the 32 label records";
    // Output 1 follows output 0 in group 3 and leads no group, so it gets no window.
    EXPECT_FALSE(G_pTEQMeterWnd[kLink][kId][1][0]);
}

TEST_F(NewGroupFileTest, NoOutputsAndOtherModesMakeNothing) {
    Teq({});
    EXPECT_EQ(CreateNewGroupFile(kLink, kId, 1), 0);
    EXPECT_FALSE(fs::exists(Mirror() / "Latest.GP1"));
    Teq({3, 3});
    // Two outputs would also give 2, so the call with 7 is what shows that other modes return the
    // mode itself.
    EXPECT_EQ(CreateNewGroupFile(kLink, kId, 2), 2);
    EXPECT_EQ(CreateNewGroupFile(kLink, kId, 7), 7);
    // Had mode 2 or 7 worked out leaders, output 1 of {3, 3} would now hold 0.
    EXPECT_EQ(M().B_TEQInNSid[1], 255) << "left as the empty module's call set it";
    EXPECT_FALSE(fs::exists(Mirror()));
}

} // namespace

} // namespace new_group_file_tests
