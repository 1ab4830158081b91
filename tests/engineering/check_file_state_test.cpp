// The check file state dialog: a chosen preset split into G_PresetRUV8004 by its block lengths, the
// System.agi and Module.sys reads, Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engineering/check_file_state.h"
#include "guikit/gui_kit.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_work_areas.h"

namespace check_file_state_tests {

namespace {

using Bytes = std::vector<uint8_t>;

// A preset file: two bytes, a CRC, then each block led by its big-endian length, filled with `fill`.
Bytes Preset(const std::vector<int>& lengths, uint8_t fill = 0x11) {
    Bytes file(4, 0);
    for (size_t b = 0; b < lengths.size(); ++b) {
        Bytes block(size_t(lengths[b]), uint8_t(fill + b));
        block[0] = uint8_t(lengths[b] >> 8), block[1] = uint8_t(lengths[b]);
        file.insert(file.end(), block.begin(), block.end());
    }
    return file;
}

class CheckFileState : public ::testing::Test {
  protected:
    void SetUp() override { std::memset(&G_PresetRUV8004, 0xEE, sizeof G_PresetRUV8004); }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Clicks `button` with the file dialog answering `path` (empty: Cancel); the requests asked.
    std::vector<UserDialogRequest> Press(int button, const std::string& path,
                                         const std::string& screenshot = "") {
        guikit::DialogAnswers answers;
        UserDialogAnswer a;
        a.result = path.empty() ? IDCANCEL : IDOK;
        a.path = path;
        answers.Push(a);
        D_CheckFileState d(nullptr);
        guikit::RunModal(d, [&](CDialog& dlg) {
            if (!screenshot.empty()) guikit::SaveScreenshot(&dlg, screenshot);
            caption = dlg.GetWindowText();
            guikit::Click(&dlg, button);
            guikit::Click(&dlg, IDOK);
        });
        return answers.Asked();
    }
    TempDir dir;
    std::string caption;
};

struct PresetCase {
    const char* name;
    std::vector<int> lengths;
    int headerBytes;              // header bytes of the module block's fill
    std::vector<int> recordBytes; // per window record, bytes of its block's fill
};

void PrintTo(const PresetCase& c, std::ostream* os) {
    *os << c.name;
}

const PresetCase kPresets[] = {
    {"ModuleBlockOf140FillsTheHeaderAndTheFirstBlockFollowsAt140",
     {140, 184, 184, 184, 184},
     135,
     {184, 184, 184, 184}},
    {"ProcessBlockOf200CopiesItsFirst184AndTheNextLiesAfterIt",
     {135, 200, 100, 184, 184},
     135,
     {184, 100, 184, 184}},
    {"ShortBlocksCopyWhatTheyHold", {20, 30, 40, 50, 60}, 20, {30, 40, 50, 60}},
};

class PresetFile : public CheckFileState, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PresetFile, FillsTheHeaderAndTheFirstFourRecords) {
    const PresetCase& c = GetParam();
    const auto asked = Press(2063, Write("preset", Preset(c.lengths)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, UserDialogRequest::FileOpen);
    EXPECT_EQ(asked[0].filter, "Bitmap File(*.*)|*.*||");
    auto expect = [](const BYTE* area, int room, int bytes, int length, uint8_t fill) {
        for (int i = 0; i < room; ++i) {
            const int want = i >= bytes ? 0 : i == 0 ? length >> 8 : i == 1 ? length & 0xFF : fill;
            ASSERT_EQ(area[i], want) << "byte " << i;
        }
    };
    expect(G_PresetRUV8004.header, kRUV8004HeaderSize, c.headerBytes, c.lengths[0], 0x11);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE("record " + std::to_string(p));
        expect(G_PresetRUV8004.window[p], kRUV8004RecordSize, c.recordBytes[size_t(p)],
               c.lengths[size_t(p + 1)], uint8_t(0x12 + p));
    }
    for (int p = 4; p < kImagesPerOutput; ++p)
        EXPECT_EQ(G_PresetRUV8004.window[p][0], 0) << "cleared, not loaded";
}

INSTANTIATE_TEST_SUITE_P(Blocks, PresetFile, ::testing::ValuesIn(kPresets),
                         [](const auto& param) { return std::string(param.param.name); });

// Cancel leaves the work area as it was; a file shorter than its lengths still clears it, and
// lengths past its end copy only the bytes read.
TEST_F(CheckFileState, CancelKeepsTheAreaAndAShortFileClearsIt) {
    Press(2063, "", "check_file_state");
    EXPECT_EQ(caption, "Check State");
    EXPECT_EQ(G_PresetRUV8004.header[0], 0xEE);
    EXPECT_EQ(G_PresetRUV8004.window[5][183], 0xEE);

    Bytes cut = Preset({135, 184});
    cut.resize(4 + 135 + 50);
    Press(2063, Write("cut", cut));
    EXPECT_EQ(G_PresetRUV8004.header[134], 0x11);
    EXPECT_EQ(G_PresetRUV8004.window[0][49], 0x12);
    EXPECT_EQ(G_PresetRUV8004.window[0][50], 0) << "beyond the bytes read";
    EXPECT_EQ(G_PresetRUV8004.window[5][183], 0);

    Press(2063, Write("tiny", Bytes(3, 0x7F)));
    EXPECT_EQ(G_PresetRUV8004.header[0], 0);
}

// An empty System.agi is said; a sound one is parsed into tables of its own, leaving the program's
// group table alone. Module.sys is read and nothing more.
TEST_F(CheckFileState, SystemAgiAndModuleSys) {
    auto boxes = [](const std::vector<UserDialogRequest>& asked) {
        std::vector<std::string> texts;
        for (const auto& r : asked)
            if (r.kind == UserDialogRequest::MessageBox) texts.push_back(r.caption + ": " + r.text);
        return texts;
    };
    auto asked = Press(2061, Write("empty.agi", {}));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].filter, "Bitmap File(*.agi)|*.agi||");
    EXPECT_EQ(boxes(asked), std::vector<std::string>{"Error: Read Backup System.agi file error!!"});

    G_GroupHeader.groupCount = 7;
    Bytes agi(103 + 14, 0);
    agi[0] = 0, agi[1] = 103, agi[2] = 1, agi[3] = 1; // big-endian header length, one group of one
    asked = Press(2061, Write("System.agi", agi));
    EXPECT_TRUE(boxes(asked).empty());
    EXPECT_EQ(G_GroupHeader.groupCount, 7);

    asked = Press(2062, Write("Module.sys", Bytes(263, 1)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filter, "Bitmap File(*.sys)|*.sys||");
    EXPECT_EQ(G_PresetRUV8004.header[0], 0xEE);
}

} // namespace

} // namespace check_file_state_tests
