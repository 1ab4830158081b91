// Preset File to ASCII: the text command files of a group's presets, byte for byte (line ends checked
// with od), the group folders and their messages, the export folder and its program INI key (read
// back with Python's configparser).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "ctrl_zol/crc16.h"
#include "guikit/gui_kit.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_panel_fields.h"
#include "platform/data_root.h"
#include "presets/preset_to_ascii.h"

namespace preset_to_ascii_tests {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using D = D_PresetToASCII;
constexpr int kLink = 1;

// Runs a shell command and returns what it printed; the result is empty if the command could not
// be started. Paths are put in quotes by the callers.
std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Binary mode keeps CR LF as stored. A missing file reads as an empty string, so a comparison with
// expected text fails instead of stopping the test.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The last line gets its CR LF too, as the exported files have it.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

// High byte first: 640 is stored as 0x02, 0x80. The cast keeps the low 8 bits, so larger values
// are split correctly.
void Put16(Bytes& b, int at, int value) {
    b[at] = BYTE(value >> 8);
    b[at + 1] = BYTE(value);
}
// Copies the characters without a closing NUL. The builders start from zero-filled blocks, which
// ends short texts; a text that fills its field stays without an end.
void PutText(Bytes& b, int at, const std::string& text) {
    std::memcpy(b.data() + at, text.data(), text.size());
}
void PutColour(Bytes& b, int at, BYTE r, BYTE g, BYTE bl) {
    b[at] = r;
    b[at + 1] = g;
    b[at + 2] = bl;
}

// A big-endian preset file: total length, CRC-16/ARC from byte 4, the header, the window records,
// each block starting with its own length.
Bytes PresetFile(Bytes header, std::vector<Bytes> records) {
    // Header and records are taken by value, so writing the lengths into them leaves the caller's
    // blocks alone. Bytes 0 and 1 of every block are overwritten here and must not carry other
    // data.
    Put16(header, 0, int(header.size()));
    // Room for the total length and the CRC, so offset n in a header block is offset n + 4 in the
    // file.
    Bytes file(4);
    file.insert(file.end(), header.begin(), header.end());
    for (Bytes& r : records) {
        Put16(r, 0, int(r.size()));
        file.insert(file.end(), r.begin(), r.end());
    }
    Put16(file, 0, int(file.size()));
    // Computed after all blocks are appended. The sum starts at byte 4, so neither the length nor
    // the CRC field is part of it.
    Put16(file, 2, ctrl_zol::CRC16(file.data() + 4, int(file.size()) - 4));
    return file;
}

// Declared ahead because TwoGroups in the fixture writes these files; their builders follow the
// class.
Bytes ZOL8000Show();
Bytes RUV8004Show();

// Every test works in its own temporary folder with empty module and group tables. A test
// describes modules, groups, preset names and mirrored files with the helpers, runs the real
// dialog through Convert, then reads the text files and the message boxes that were asked.
class PresetToASCII : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = GetDataRoot();
        // The data root has to point into the temporary folder before DataPath builds the export
        // path from it.
        SetDataRoot(dir_.path());
        G_DataRoot = dir_.path();
        ClearApprovedFolders();
        ClearModuleTable();
        MarkAllModulesEmpty();
        ResetGroupTable();
        G_V = {kLink, 0, 0};
        G_InitialDataIni = dir_.path() + "/JRPInitialdata.ini";
        G_Preset2ASCIIPath = DataPath("C:\\Korvane_ZOL\\Preset2ASCII\\");
        fs::create_directories(G_Preset2ASCIIPath);
        // The preset counts live in a global array of their own. They are cleared before and after
        // each test so that no count outlasts the names it belongs to.
        std::memset(Imbeded_nFile, 0, sizeof Imbeded_nFile);
    }
    void TearDown() override {
        std::memset(Imbeded_nFile, 0, sizeof Imbeded_nFile);
        ClearModuleTable();
        ResetGroupTable();
        G_DataRoot.clear();
        G_InitialDataIni.clear();
        G_Preset2ASCIIPath.clear();
        G_V = {};
        SetDataRoot(saved_);
        ClearApprovedFolders();
    }

    // Fills a table entry in place and returns it for further changes. The type 17 members are
    // given 3 images, matching the three windows of their preset.
    static tmodule& Module(int id, int type, int images = 4) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubIdCount = 1;
        m.B_ImageCount[0] = short(images);
        return m;
    }
    // The group number is zero-based. The group count is only ever raised, so groups can be added
    // later: Group(2, {3}) on top of two groups makes it 3.
    static void Group(int g, std::vector<int> ids) {
        G_GroupHeader.groupCount = std::max<BYTE>(G_GroupHeader.groupCount, BYTE(g + 1));
        G_GroupHeader.memberCount[g] = static_cast<signed char>(ids.size());
        for (size_t j = 0; j < ids.size(); ++j) {
            G_GroupMember[g][j].id = BYTE(ids[j]);
            G_GroupMember[g][j].sid = 0;
        }
    }
    // Names and count are set together, because the count says how many of the name slots are in
    // use. Calling it again replaces the list.
    static void Presets(int id, std::vector<std::string> names) {
        for (size_t i = 0; i < names.size(); ++i)
            G_PresetFileNames[kLink][id][0][i] = names[i];
        Imbeded_nFile[kLink][id][0] = int(names.size());
    }
    // Writes a preset where the mirror of the module's files is kept. The folder is worked out
    // from the module's record, so Module must have been called for this id first.
    static void Mirror(int id, const std::string& name, const Bytes& file) {
        std::string folder;
        GetModuleTempFolder(BYTE(G_Module[kLink][id].I_Style), BYTE(id), 0, &folder);
        fs::create_directories(folder);
        std::ofstream(folder + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    // Reads below the current export folder, which the dialog itself can change during a test.
    static std::string Out(const std::string& relative) { return ReadAll(G_Preset2ASCIIPath + relative); }

    // Runs the dialog: `before` sets the controls, then Conversion and OK.
    void Convert(const std::function<void(CDialog&)>& before = nullptr) {
        // A new dialog for each run, so its check boxes start from their defaults and `before`
        // changes just what the test is about.
        D d(nullptr);
        guikit::RunModal(d, [&](CDialog& dlg) {
            if (before) before(dlg);
            guikit::Click(&dlg, D::IDC_CONVERSION);
            guikit::Click(&dlg, IDOK);
        });
    }
    // Group 1: a member without presets. Group 2: the type-17 member (ID 4), the family-15 member
    // (ID 6), a type-17 member without the preset, a family-13 member.
    static void TwoGroups() {
        // Table index 3 is shown as Module ID 4 in the export; index 5 is ID 6 in the same way.
        tmodule& zol = Module(3, 17, 3);
        zol.B_SubType = 64;
        Module(5, 15);
        G_ModulePanelFields[kLink][5].B_OptionFlag = 1;
        Module(6, 17, 3);
        Module(7, 13);
        Module(1, 17, 3);
        Group(0, {1});
        // The order counts: the first member's list decides which presets are exported, and the
        // position in the group becomes the second pair of digits in the commands, 0201 for index
        // 3 and 0202 for index 5.
        Group(1, {3, 5, 6, 7});
        // The third name leads out of the group folder; the first test checks that it produces no
        // file, neither inside nor above.
        Presets(3, {"Show", "Latest", "../evil"});
        Mirror(3, "Show", ZOL8000Show());
        Mirror(5, "Show", RUV8004Show());
        // The file for "Latest" really exists, so its text file with nothing but the heading
        // cannot be explained by a missing preset.
        Mirror(3, "Latest", ZOL8000Show());
    }

    // Caption and text of all boxes since the start of the test, across several Convert calls.
    // Indexes into the list therefore go on counting from one run to the next.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : answers_.Asked())
            out.push_back(r.caption + "|" + r.text);
        return out;
    }

    TempDir dir_;
    std::string saved_;
    guikit::DialogAnswers answers_;
};

// The type-17 member of the edge cases: three windows listed from the end of the order list, the
// module label of a sub-type 64 module, output mode 0xFB.
Bytes ZOL8000Show() {
    Bytes h(kZOL8000HeaderSize, 0);
    // Read as a signed byte, 0xFB is 251 - 256 = -5, the number in the line "ZM 020000 -5 NA" that
    // Resolution mode adds.
    h[3] = 0xFB;
    h[6] = 1;
    h[8] = 2;
    h[9] = 0; // M
    // The order list names windows 0, 1 and 2. It is worked through from its end, which is why the
    // expected block begins with window 3 and finishes with window 1.
    h[11] = 0, h[12] = 1, h[13] = 2;
    Put16(h, 20, 10), Put16(h, 22, 20), Put16(h, 24, 110), Put16(h, 26, 60);
    h[28] = (3 << 2) | 1;
    h[29] = 1;
    PutColour(h, 30, 9, 8, 7);
    h[36] = 1;
    h[37] = 2;
    PutText(h, 38, "Studio");
    PutColour(h, 88, 255, 255, 255);
    PutColour(h, 91, 0, 0, 255);
    // The 5 above the lowest bit comes out counted from one, as "ZK 0201 p id 6".
    h[94] = (5 << 1) | 1;
    // Eight records are present but the order list names three; the other five stay zero and must
    // not produce lines.
    std::vector<Bytes> w(8, Bytes(kWindowRecordSize, 0));
    // Window 1: 200 x 100, a label with a quote and line ends and no NUL inside its field.
    Put16(w[0], 6, 200), Put16(w[0], 8, 100);
    // The text is 6 + 26 = 32 characters and fills bytes 46 to 77. The quote, the CR and the LF
    // are each expected as a space, giving "A B  C" and the X's, so the label can neither close
    // its quotes early nor break the line.
    PutText(w[0], 46, std::string("A\"B\r\nC") + std::string(26, 'X'));
    // These colour bytes follow the label directly and are printable, so reading past the field
    // would show up as "YZW". As a colour they are 089090087.
    PutColour(w[0], 78, 'Y', 'Z', 'W');
    // Window 2: 8 x 6, generated label, source -1, border bytes that differ.
    Put16(w[1], 6, 8), Put16(w[1], 8, 6);
    w[1][44] = 2;
    // The source byte is signed and comes out one higher: 0xFF is -1 and gives "ZX 020102 0",
    // while the 4 of window 3 gives 5 and the 0 of window 1 gives 1.
    w[1][45] = 0xFF;
    w[1][26] = 1;
    // Window 3: "Clock" in red on black, cropped.
    Put16(w[2], 2, 100), Put16(w[2], 4, 50), Put16(w[2], 6, 640), Put16(w[2], 8, 360);
    // Writes 1, 2, 3, 4 to offsets 10, 12, 14 and 16. Four different values show a swapped side in
    // "ZW 020103 c 1 1 2 3 4".
    for (int k = 0; k < 4; ++k)
        Put16(w[2], 10 + 2 * k, k + 1);
    w[2][24] = 1;
    PutColour(w[2], 29, 1, 2, 3);
    w[2][44] = 1;
    w[2][45] = 4;
    PutText(w[2], 46, "Clock");
    PutColour(w[2], 78, 255, 0, 0);
    w[2][89] = 1;
    return PresetFile(h, w);
}

// The family-15 member: M = 1, F = 1, W = 2, only window 3 written.
Bytes RUV8004Show() {
    Bytes h(kRUV8004HeaderSize, 0);
    h[4] = 0x02;
    h[6] = 1, h[7] = 2;
    h[10] = 0;
    h[21] = 1;
    h[24] = 128;
    // These are corners, not a size: 5, 6 to 105, 56 is expected as "5 6 100 50".
    Put16(h, 30, 5), Put16(h, 32, 6), Put16(h, 34, 105), Put16(h, 36, 56);
    h[38] = (2 << 2) | 3;
    PutColour(h, 40, 1, 2, 3);
    h[46] = 1;
    PutText(h, 49, "Deck");
    PutColour(h, 99, 10, 20, 30);
    PutColour(h, 102, 40, 50, 60);
    h[105] = 4;
    h[107] = 3, h[108] = 2, h[109] = 3;
    std::vector<Bytes> w(4, Bytes(kRUV8004RecordSize, 0));
    for (Bytes& r : w) { // every window but 3 would give lines of its own
        Put16(r, 6, 300), Put16(r, 8, 300);
        // Window 3 gets this text too and keeps it, yet its expected label is the generated
        // "Image3", so "Other" must not appear anywhere in the output.
        PutText(r, 37, "Other");
    }
    Bytes& r = w[2];
    // The family-15 record also holds two corners: 100, 100 to 500, 400 becomes "100 100 400 300".
    // The type-17 records hold width and height instead, so 640 and 360 are written there
    // unchanged.
    Put16(r, 2, 100), Put16(r, 4, 100), Put16(r, 6, 500), Put16(r, 8, 400);
    r[23] = 0xFF;
    r[24] = 0x80;
    r[25] = 5;
    PutColour(r, 28, 255, 255, 0);
    r[34] = 3;
    r[35] = 2;
    PutColour(r, 87, 1, 1, 1);
    PutColour(r, 90, 2, 2, 2);
    // A signed byte again: 0xFE is 254 - 256 = -2, seen in "ZN 020203 s -2".
    r[130] = 0xFE;
    // The 16 is zero-based and appears as 17 in "ZO 020203 i 4 17 59.94".
    r[150] = 3, r[151] = 16;
    r[152] = 0x80;
    return PresetFile(h, w);
}

// The six digits are group, member and window: 020103 is group 2, first member, window 3, with 99
// in the window place for the module's own label. Line order is part of the expectation. Other
// tests look up the heading and the "Studio" line in this list by position or exact text, so a
// change to either must be carried over there.
const std::vector<std::string> kZOLBlock = {
    "////************** Group 2 - Module Series 1 - Module ID 4 ",
    "ZF 020000 0",
    "ZN 020100 o 1",
    "ZW 020103 100 50 640 360",
    "ZL 020103 255 255000000 000000000 \"Clock\"",
    "ZN 020103 l 1",
    "ZX 020103 5",
    "ZC 020103 border 001002003 ndc",
    "ZN 020103 b 1",
    "ZW 020103 c 1 1 2 3 4",
    "ZL 020102 255 000000000 000000000 \"Window 2\"",
    "ZN 020102 l 0",
    "ZX 020102 0",
    "ZC 020102 border 000000000 ",
    "ZN 020102 b 0",
    "ZW 020102 0 0 0 0",
    "ZW 020102 c 0",
    "ZW 020101 0 0 200 100",
    "ZL 020101 255 089090087 000000000 \"A B  C" + std::string(26, 'X') + "\"",
    "ZN 020101 l 0",
    "ZX 020101 1",
    "ZC 020101 border 000000000 ndc",
    "ZN 020101 b 0",
    "ZW 020101 c 0",
    "ZL 020199 255 255255255 000000255 \"Studio\"",
    "ZN 020199 l 1",
    "ZI 020199 4",
    "ZK 0201 1",
    "ZX 020199 3",
    "ZW 020199 10 20 100 95",
    "ZC 020199 b 009008007",
    "ZK 0201 p id 6",
    "ZN 020199 b 1",
    "ZN 020199 l 1",
    "ZW 020103",
    "ZN 020199 w 1",
};

// The block of the second member follows the first in the same file. The other two members of the
// group, a type 17 without a mirrored file and a family 13, add nothing after it. The line "ZN
// 020205 D 1" is expected twice.
const std::vector<std::string> kRUVBlock = {
    "////************** Group 2 - Module Series 2 - Module ID 6 ",
    "ZW 020203 100 100 400 300",
    "ZX 020203 3",
    "ZL 020203 128 001001001 002002002 \"Image3\"",
    "ZN 020203 l 1",
    "ZC 020203 border 255255000 ",
    "ZN 020203 b 0",
    "ZI 020203 0",
    "ZO 020203 i 4 AES 60",
    "ZN 020203 s -2",
    "ZN 020203 r 1",
    "ZN 020205 D 1",
    "ZN 020205 D 1",
    "ZL 020299 128 010020030 040050060 \"Deck\"",
    "ZI 020299 3",
    "ZK 0202 0",
    "ZN 020299 l 0",
    "ZW 020299 5 6 100 50",
    "ZX 020299 1",
    "ZN 020299 l 1",
    "ZC 020299 b 001002003",
    "ZK 0202 p id 3",
    "ZN 020299 b 0",
    "ZN 020299 l 1",
    "ZW 020201",
    "ZN 020299 w 1",
    "ZO 020203 i 4 17 59.94",
    "ZO 020203 1 7",
    "ZF 020203 1",
};

// Checks the whole result of one conversion with the default check boxes: file contents, line
// ends, folders and the single closing message.
TEST_F(PresetToASCII, EveryPresetOfTheFirstMemberBecomesATextFileOfZCommands) {
    TwoGroups();
    Convert([](CDialog& d) { guikit::SaveScreenshot(&d, "preset_to_ascii"); });

    std::vector<std::string> expected = {"//// Preset File Show "};
    expected.insert(expected.end(), kZOLBlock.begin(), kZOLBlock.end());
    expected.insert(expected.end(), kRUVBlock.begin(), kRUVBlock.end());
    const std::string path = G_Preset2ASCIIPath + "Group2/Show.TXT";
    EXPECT_EQ(ReadAll(path), Lines(expected));
    EXPECT_EQ(Out("Group2/Latest.TXT"), "//// Preset File Latest \r\n") << "\"Latest\" adds no block";
    EXPECT_FALSE(fs::exists(G_Preset2ASCIIPath + "evil.TXT"));
    EXPECT_FALSE(fs::exists(G_Preset2ASCIIPath + "Group2/evil.TXT"));

    // Every line ends in CR LF, as od shows the bytes.
    std::istringstream od(Output("od -An -v -c -w1 '" + path + "'"));
    // With one byte per row, od prints line ends as the escapes \r and \n, which become separate
    // words here and can be compared as text.
    std::vector<std::string> chars;
    for (std::string c; od >> c;)
        chars.push_back(c);
    int lineEnds = 0;
    for (size_t i = 0; i < chars.size(); ++i)
        if (chars[i] == "\\n") {
            ++lineEnds;
            EXPECT_TRUE(i > 0 && chars[i - 1] == "\\r") << "byte " << i;
        }
    // One line end per expected line. The CR LF inside window 1's label would raise the count if
    // it were copied as it is.
    EXPECT_EQ(lineEnds, int(expected.size()));
    // "//// Preset File Show " is 22 characters, so 24 bytes take in exactly the first line with
    // its CR LF; od breaks its output after 16 bytes.
    EXPECT_EQ(Output("head -c 24 '" + path + "' | od -An -c"),
              "   /   /   /   /       P   r   e   s   e   t       F   i   l   e\n"
              "       S   h   o   w      \\r  \\n\n");

    // Group 1's first member has no presets: an empty folder (but the export's marker).
    EXPECT_TRUE(fs::is_directory(G_Preset2ASCIIPath + "Group1"));
    std::vector<std::string> inGroup1;
    for (const auto& e : fs::directory_iterator(G_Preset2ASCIIPath + "Group1"))
        inGroup1.push_back(e.path().filename().string());
    EXPECT_EQ(inGroup1, std::vector<std::string>{kPreset2ASCIIMarker});
    // One box for the whole run, not one per group or per preset.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"WARNING|Successful Conversion!!"});
    EXPECT_EQ(answers_.Asked()[0].flags, UINT(MB_OK | MB_ICONEXCLAMATION));
}

// Starts from the complete file and removes the lines a check box stands for, so a line lost or
// kept by mistake shows up along with the intended ones.
TEST_F(PresetToASCII, TheCheckBoxesGateExactlyTheirLines) {
    TwoGroups();
    struct Case {
        const char* name;
        int box;           // unchecked, or (Resolution mode) checked
        const char* lines; // first characters of the lines that change
    };
    // The prefixes are just long enough to tell similar lines apart. "ZW 020103 100" is the
    // position line, while "ZW 020103 c" and the bare "ZW 020103" must stay when position is off.
    // "ZW 020102 0 0 0 0" is not listed, so it stays as well.
    const Case cases[] = {
        {"label off", D::IDC_LABEL,
         "ZL 020103|ZL 020102|ZL 020101|ZN 020103 l|ZN 020102 l|ZN 020101 l|ZX 020103|ZX 020102|ZX 020101|"
         "ZX 020203|ZL 020203|ZN 020203 l"},
        {"border off", D::IDC_BORDER,
         "ZC 020103|ZC 020102|ZC 020101|ZN 020103 b|ZN 020102 b|ZN 020101 b|ZC 020203|ZN 020203 b"},
        {"position off", D::IDC_POSITION, "ZW 020103 100|ZW 020101 0 0|ZW 020203 100"},
        {"resolution on", D::IDC_RESOLUTION, "ZM"},
    };
    std::vector<std::string> all = {"//// Preset File Show "};
    all.insert(all.end(), kZOLBlock.begin(), kZOLBlock.end());
    all.insert(all.end(), kRUVBlock.begin(), kRUVBlock.end());
    for (const Case& c : cases) {
        // Answers the success message of this run; the answer has to be queued before the dialog
        // opens it.
        answers_.Push(IDOK);
        Convert([&](CDialog& d) { guikit::Click(&d, c.box); });
        std::vector<std::string> prefixes;
        // Splits at the bars. For the last prefix find gives npos, so substr takes the remainder
        // and the empty rest ends the loop.
        for (std::string rest = c.lines; !rest.empty();) {
            const size_t bar = rest.find('|');
            prefixes.push_back(rest.substr(0, bar));
            rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
        }
        std::vector<std::string> expected;
        for (const std::string& line : all) {
            bool gated = false;
            for (const std::string& p : prefixes)
                gated |= line.compare(0, p.size(), p) == 0;
            // Resolution mode removes nothing. It adds one ZM line right after the heading of the
            // type-17 member and none for the family-15 member.
            if (c.box != D::IDC_RESOLUTION && gated) continue;
            expected.push_back(line);
            if (c.box == D::IDC_RESOLUTION && line == kZOLBlock[0]) expected.push_back("ZM 020000 -5 NA");
        }
        EXPECT_EQ(Out("Group2/Show.TXT"), Lines(expected)) << c.name;
    }
}

// The module label lines of a type-17 member: sub-types 64 and 65, or model code 122 with main-board
// and firmware dates from 0x20070515 and firmware from 0x20080303.
TEST_F(PresetToASCII, ModuleLabelLinesOnlyForTheModulesThatShowThem) {
    TwoGroups();
    struct Case {
        int subType, model;
        // Dates are hexadecimal digits in the order year, month, day, so a plain number comparison
        // puts them in time order. The rows sit on both sides of the limits: firmware 0x20080303
        // passes and 0x20080302 does not, and a main board of 0x20070514 fails even with newer
        // firmware.
        DWORD board, bios;
        bool lines;
    } cases[] = {
        {65, 0, 0, 0, true},
        {0, 122, 0x20070515, 0x20080303, true},
        {0, 122, 0x20070515, 0x20080302, false},
        {0, 122, 0x20070514, 0x20090101, false},
        {0, 121, 0x20090101, 0x20090101, false},
    };
    for (const Case& c : cases) {
        // Changes the first member's existing record, so the groups and preset names set up before
        // the loop remain valid for all rows.
        tmodule& m = G_Module[kLink][3];
        m.B_SubType = BYTE(c.subType);
        m.MBStyle = BYTE(c.model);
        G_ZOLNet[kLink].m_MBDBIOSver[3] = c.board;
        G_ZOLNet[kLink].m_BIOSver[3] = c.bios;
        Mirror(3, "Show", ZOL8000Show()); // the model folder follows the record
        Convert();
        const std::string text = Out("Group2/Show.TXT");
        // Keeps the first member's part alone, since the second member's label lines do not depend
        // on the values changed here. Without a second heading find gives npos and the whole text
        // is compared.
        const std::string zol = text.substr(0, text.find("////************** Group 2 - Module Series 2"));
        const auto first =
            std::find(kZOLBlock.begin(), kZOLBlock.end(), "ZL 020199 255 255255255 000000255 \"Studio\"");
        std::vector<std::string> expected = {"//// Preset File Show "};
        for (auto it = kZOLBlock.begin(); it != kZOLBlock.end(); ++it) {
            // Everything from the "Studio" line on belongs to the module label, except the bare
            // "ZW 020103" near the end, which is written for all modules of this type.
            const bool moduleLine = it >= first && it->compare(0, 9, "ZW 020103") != 0;
            if (c.lines || !moduleLine) expected.push_back(*it);
        }
        EXPECT_EQ(zol, Lines(expected))
            << c.subType << " " << c.model << " " << std::hex << c.board << " " << c.bios;
    }
    // TearDown does not touch these version fields, so they are put back to zero here for the
    // tests that follow.
    G_ZOLNet[kLink].m_MBDBIOSver[3] = G_ZOLNet[kLink].m_BIOSver[3] = 0;
}

TEST_F(PresetToASCII, ResolutionModeChecksAndHoldsPositionAndSize) {
    D d(nullptr);
    guikit::RunModal(d, [](CDialog& dlg) {
        // The edit shows the export folder without the closing slash that the global keeps.
        EXPECT_EQ(dlg.GetDlgItemText(D::IDC_PATH),
                  G_Preset2ASCIIPath.substr(0, G_Preset2ASCIIPath.size() - 1));
        for (int id : {D::IDC_LABEL, D::IDC_BORDER, D::IDC_POSITION})
            EXPECT_EQ(dlg.IsDlgButtonChecked(id), UINT(BST_CHECKED)) << id;
        for (int id : {D::IDC_RESOLUTION, D::IDC_CHANGE_ALL})
            EXPECT_EQ(dlg.IsDlgButtonChecked(id), UINT(BST_UNCHECKED)) << id;
        // Unchecked first, so that the check found after entering Resolution mode must have been
        // set by the mode itself.
        guikit::Click(&dlg, D::IDC_POSITION);
        EXPECT_EQ(dlg.IsDlgButtonChecked(D::IDC_POSITION), UINT(BST_UNCHECKED));
        guikit::Click(&dlg, D::IDC_RESOLUTION);
        EXPECT_EQ(dlg.IsDlgButtonChecked(D::IDC_POSITION), UINT(BST_CHECKED));
        EXPECT_FALSE(dlg.GetDlgItem(D::IDC_POSITION)->IsWindowEnabled());
        guikit::SaveScreenshot(&dlg, "preset_to_ascii_resolution_mode");
        guikit::Click(&dlg, D::IDC_RESOLUTION);
        EXPECT_TRUE(dlg.GetDlgItem(D::IDC_POSITION)->IsWindowEnabled());
        EXPECT_EQ(dlg.IsDlgButtonChecked(D::IDC_POSITION), UINT(BST_CHECKED)) << "its check stays";
        guikit::Click(&dlg, IDOK);
    });
}

// A folder made by the export carries a marker file and is replaced without a question. A folder
// without it is taken to be the user's and is deleted only after OK.
TEST_F(PresetToASCII, GroupFoldersAreMadeAnewAUsersFolderOnlyAfterAsking) {
    TwoGroups();
    Convert();
    std::ofstream(G_Preset2ASCIIPath + "Group2/stale.TXT") << "old";
    fs::create_directories(G_Preset2ASCIIPath + "Group3/keep");
    std::ofstream(G_Preset2ASCIIPath + "Group3/keep/mine.txt") << "mine";
    // The new group reuses the module that has presets, so there would be files to write into
    // Group3 if the answer allowed it.
    Group(2, {3});
    answers_.Push(IDCANCEL); // Group3 is the user's: kept
    Convert();
    EXPECT_FALSE(fs::exists(G_Preset2ASCIIPath + "Group2/stale.TXT"))
        << "the export's own folder is replaced";
    EXPECT_TRUE(fs::exists(G_Preset2ASCIIPath + "Group2/Show.TXT"));
    EXPECT_EQ(Out("Group3/keep/mine.txt"), "mine");
    EXPECT_FALSE(fs::exists(G_Preset2ASCIIPath + "Group3/Show.TXT")) << "nothing written into it";
    // The success message of the first run, the question about Group3 and the closing box of the
    // second run. Group2 is not asked about.
    ASSERT_EQ(answers_.Asked().size(), 3u);
    EXPECT_EQ(answers_.Asked()[1].text,
              "The folder " + G_Preset2ASCIIPath +
                  "Group3 was not made by this export. Delete it with everything in it?");
    EXPECT_EQ(answers_.Asked()[1].flags, UINT(MB_OKCANCEL | MB_ICONEXCLAMATION));

    answers_.Push(IDOK); // now it may go
    Convert();
    EXPECT_FALSE(fs::exists(G_Preset2ASCIIPath + "Group3/keep"));
    EXPECT_TRUE(fs::exists(G_Preset2ASCIIPath + "Group3/Show.TXT"));
    // The replaced folder now has the marker, so it counts as the export's own from here on.
    EXPECT_TRUE(fs::exists(G_Preset2ASCIIPath + "Group3/" + kPreset2ASCIIMarker));
}

// SetUp leaves the group table empty and no groups are added, so even the success message must
// stay away.
TEST_F(PresetToASCII, NoGroupsWriteNothingAndShowNothing) {
    Convert();
    EXPECT_TRUE(fs::is_empty(G_Preset2ASCIIPath));
    EXPECT_TRUE(answers_.Asked().empty());
}

TEST_F(PresetToASCII, AFolderThatCannotBeMadeOffersRetryOnceOrCancel) {
    TwoGroups();
    // A plain file stands where the export folder should be. Creating a folder below it fails with
    // ENOTDIR, which is 20, printed in hexadecimal as 14.
    const std::string file = dir_.path() + "/plain_file";
    std::ofstream(file) << "x";
    G_Preset2ASCIIPath = file + "/";
    const std::string folder = file + "/Group1";
    const std::string text = "Build Directory(" + folder + ") Failure!! Error Code = 14"; // ENOTDIR 0x14
    // Answers are used in the order they are queued, so this one belongs to the box about the path
    // and the next to the failure of Group1.
    answers_.Push(IDOK);     // the path in the edit cannot be created
    answers_.Push(IDCANCEL); // Cancel ends at once
    Convert();
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Error|" + text);
    EXPECT_EQ(answers_.Asked()[1].flags, UINT(MB_RETRYCANCEL | MB_ICONSTOP));

    // Second run: the path box, the failure with Retry, then the same failure with OK alone. With
    // the two boxes of the first run that makes five, and indexes 3 and 4 are the two failures.
    answers_.Push(IDOK);
    answers_.Push(IDRETRY); // Retry once more, then OK only
    answers_.Push(IDOK);
    Convert();
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 5u) << "no success message";
    EXPECT_EQ(boxes[3], "Error|" + text);
    EXPECT_EQ(boxes[4], "Error|" + text);
    EXPECT_EQ(answers_.Asked()[4].flags, UINT(MB_OK | MB_ICONSTOP));
    // EACCES has a text of its own without a number; other codes go into the general message. The
    // 0x13 below confirms the hexadecimal form, as decimal would print 19.
    EXPECT_EQ(GroupFolderError("C:\\X\\Group1", EACCES),
              "Directory(C:\\X\\Group1) exists, but access is denied!! ");
    EXPECT_EQ(GroupFolderError("/x", 0x13), "Build Directory(/x) Failure!! Error Code = 13");
}

TEST_F(PresetToASCII, TheExportFolderComesFromBrowseOrAValidPath) {
    // Reads the saved path with an independent INI parser. Setting optionxform keeps the capitals
    // of the key, interpolation=None leaves percent signs alone, and end='' avoids a line end that
    // would spoil the comparison.
    auto key = [this] {
        const std::string script = dir_.path() + "/read_key.py";
        std::ofstream(script) << "import configparser, sys\n"
                                 "c = configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform = str\n"
                                 "c.read(sys.argv[1])\n"
                                 "print(c['Preset2ASCII']['G_Preset2ASCIIPath'], end='')\n";
        return Output(std::string(DEBIAN_PYTHON) + " " + script + " '" + G_InitialDataIni + "'");
    };
    const std::string chosen = dir_.path() + "/chosen";
    fs::create_directories(chosen);
    UserDialogAnswer pick;
    pick.path = chosen;
    answers_.Push(pick);
    D d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        guikit::Click(&dlg, D::IDC_BROWSE);
        EXPECT_EQ(dlg.GetDlgItemText(D::IDC_PATH), chosen);
        // OK without Conversion is enough to take over the folder and write it to the INI file.
        guikit::Click(&dlg, IDOK);
    });
    ASSERT_FALSE(answers_.Asked().empty());
    EXPECT_EQ(answers_.Asked()[0].kind, UserDialogRequest::Folder);
    EXPECT_EQ(answers_.Asked()[0].caption, "Select directory");
    EXPECT_EQ(G_Preset2ASCIIPath, chosen + "/");
    EXPECT_EQ(key(), chosen + "/");

    // A typed path that is created on request; one that is refused leaves the previous folder.
    TwoGroups();
    // Neither of the two levels exists yet, so creating it must make the parent as well.
    const std::string typed = dir_.path() + "/typed/export";
    answers_.Push(IDYES); // create it
    answers_.Push(IDOK);  // success
    Convert([&](CDialog& dlg) { guikit::TypeText(&dlg, D::IDC_PATH, typed); });
    EXPECT_EQ(G_Preset2ASCIIPath, typed + "/");
    EXPECT_EQ(key(), typed + "/");
    EXPECT_TRUE(fs::exists(typed + "/Group2/Show.TXT"));

    // After the refusal the typed path is dropped and the run goes on; the second answer is for
    // its closing box. Both the global and the INI key must still name the earlier folder.
    answers_.Push(IDNO); // not created
    answers_.Push(IDOK);
    Convert([&](CDialog& dlg) { guikit::TypeText(&dlg, D::IDC_PATH, dir_.path() + "/declined"); });
    EXPECT_EQ(G_Preset2ASCIIPath, typed + "/");
    EXPECT_EQ(key(), typed + "/");
    EXPECT_FALSE(fs::exists(dir_.path() + "/declined"));
}

} // namespace

} // namespace preset_to_ascii_tests
