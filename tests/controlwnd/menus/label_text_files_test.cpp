// Settings > Export ( .txt) and Import ( .txt) of the labels through the menu commands: the files
// byte for byte and as outside tools read them, imports from files outside tools made, the rules by
// module, the whole-file check, and the selection put back.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/meter_windows.h"
#include "common/temp_dir.h"
#include "module_params_fixture.h"
#include "moduledb/ansi_text.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/model_names.h"
#include "osd/label_text_files.h"

namespace controlwnd_test::label_text_files_tests {
namespace {

constexpr UINT kExportUnicode = 33071, kExportAnsi = 33098, kImportUnicode = 33070, kImportAnsi = 33097;

std::string Shell(const std::string& cmd) {
    std::string out;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class LabelFiles : public ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        path = dir.path() + "/labels.txt";
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            boxes.push_back(r);
            UserDialogAnswer a;
            if (r.kind == UserDialogRequest::FileSave || r.kind == UserDialogRequest::FileOpen) a.path = path;
            if (r.kind == UserDialogRequest::MessageBox) a.result = boxAnswer;
            return a;
        });
    }
    void TearDown() override {
        G_IsSystem_agi = 0;
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        ModuleParams::TearDown();
    }
    // Module id of that type on link 1, output sid, in group g.
    tmodule& Member(int g, int id, int type, int images = 4, int sid = 0, DWORD bios = 0x20120101) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = bios;
        G_ZOLNet[kLink].m_MBDBIOSver[id] = twin.m_MBDBIOSver[id] = bios;
        tmodule& m = Add(id, type, sid + 1, images);
        for (int s = 0; s <= sid; ++s)
            for (int i = 0; i < kImagesPerOutput; ++i)
                m.B_Image[s][i].I_Flags = 0, std::memset(m.B_Image[s][i].I_LabelText, 0, 128);
        SetGroupMember(BYTE(g), BYTE(id), BYTE(sid), kLink);
        return m;
    }
    static void Text(tmodule& m, int image, const std::string& text, int sid = 0) {
        timage& im = m.B_Image[sid][image];
        std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
        std::memcpy(im.I_LabelText, text.data(), text.size());
    }
    static std::string Stored(const tmodule& m, int image, int sid = 0) {
        const BYTE* t = m.B_Image[sid][image].I_LabelText;
        return std::string(reinterpret_cast<const char*>(t), strnlen(reinterpret_cast<const char*>(t), 128));
    }
    static std::u16string Units(const tmodule& m, int image) {
        const BYTE* t = m.B_Image[0][image].I_LabelText;
        std::u16string out;
        for (int k = 0; k < 64 && (t[2 * k] || t[2 * k + 1]); ++k)
            out.push_back(char16_t(t[2 * k] | t[2 * k + 1] << 8));
        return out;
    }
    void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // A file written by Python: UTF-16 with BOM and CRLF, or cp1252 with CRLF.
    void WritePython(const std::vector<std::string>& lines, const char* encoding) {
        std::string list;
        for (const auto& l : lines)
            list += "'" + l + "',";
        ASSERT_EQ(
            std::system((std::string(DEBIAN_PYTHON) + " -c \"import sys;open(sys.argv[1],'w',encoding='" +
                         encoding + "',newline='\\r\\n').write(''.join(l+'\\n' for l in [" + list + "]))\" " +
                         path)
                            .c_str()),
            0);
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            if (b.kind == UserDialogRequest::MessageBox && b.caption == "Error") out.push_back(b.text);
        return out;
    }
    TempDir dir;
    std::string path;
    int boxAnswer = IDOK;
};

// The Unicode file: FF FE, the widened group header, 0D 00 0A 00; Python, iconv and file read it.
TEST_F(LabelFiles, UnicodeExportIsUTF16LittleEndianWithCRLF) {
    tmodule& m = Member(0, 0, 13);
    Text(m, 0, "CAM 1");
    Text(m, 3, "Sixteen chars..!!xyz");
    Window();
    Command(kExportUnicode);
    const std::string bytes = ReadAll(path);
    std::string want = "\xFF\xFE";
    for (char c : std::string("///== [ Group 1 ] =========="))
        want += c, want += '\0';
    want.append("\r\0\n\0", 4);
    ASSERT_GE(bytes.size(), want.size());
    EXPECT_EQ(bytes.substr(0, want.size()), want);
    const std::string decoded = Shell(std::string(DEBIAN_PYTHON) +
                                      " -c \"import sys;sys.stdout.write(open(sys.argv[1],encoding='utf-16',"
                                      "newline='').read().replace('\\r\\n','|'))\" " +
                                      path);
    std::string model;
    GetModelName(0, 0, &model);
    EXPECT_EQ(decoded, "///== [ Group 1 ] ==========|///== [ Module: 1 ][ COMPORT: 1 ][ ID: 1 ] - " + model +
                           "|CAM 1|||Sixteen chars..!|");
    EXPECT_EQ(Shell("iconv -f UTF-16 -t UTF-8 " + path + " | tr -d '\\r' | head -1"),
              "///== [ Group 1 ] ==========\n");
    EXPECT_NE(Shell("file -b " + path).find("UTF-16, little-endian text, with CRLF line terminators"),
              std::string::npos)
        << Shell("file -b " + path);
}

// The ANSI file: CR LF, no BOM; "COM Port"; the RUV-8001 SubID form; an Ostrell has no line for image
// 4; a group without members is its header alone; a TEQ member's lines carry its tlabel texts.
TEST_F(LabelFiles, AnsiExportLaysOutGroupsMembersAndWindows) {
    tmodule& ruv = Member(0, 1, 20, 2, 1);
    Text(ruv, 0, "R0", 1);
    tmodule& ostrell = Member(0, 2, 18, 6);
    for (int i = 0; i < 6; ++i)
        Text(ostrell, i, "O" + std::to_string(i));
    Member(2, 3, 13, 1);
    Window();
    Command(kExportAnsi);
    const std::string bytes = ReadAll(path);
    std::string ruvName, ostrellName, thirdName;
    GetModelName(1, 1, &ruvName);
    GetModelName(2, 0, &ostrellName);
    GetModelName(3, 0, &thirdName);
    EXPECT_EQ(bytes, "///== [ Group 1 ] ==========\r\n"
                     "///== [ Module: 1 ][ COM Port: 1 ][ ID: 2 ][ SubID: 2 ] - " +
                         ruvName +
                         "\r\n"
                         "R0\r\n\r\n"
                         "///== [ Module: 2 ][ COM Port: 1 ][ ID: 3 ] - " +
                         ostrellName +
                         "\r\n"
                         "O0\r\nO1\r\nO2\r\nO3\r\nO5\r\n"
                         "///== [ Group 2 ] ==========\r\n"
                         "///== [ Group 3 ] ==========\r\n"
                         "///== [ Module: 1 ][ COM Port: 1 ][ ID: 4 ] - " +
                         thirdName + "\r\n\r\n");
}

// ANSI round trip: texts of up to 31 characters come back; an edited line is applied.
TEST_F(LabelFiles, AnsiRoundTripKeepsTextLabelsOf31) {
    tmodule& m = Member(0, 0, 13);
    const std::string long31(31, 'L');
    Text(m, 0, long31);
    Text(m, 1, "two");
    Window();
    Command(kExportAnsi);
    std::string file = ReadAll(path);
    file.replace(file.find("two"), 3, "TWO edited");
    Write(file);
    Text(m, 0, "");
    Command(kImportAnsi);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Stored(m, 0), long31);
    EXPECT_EQ(Stored(m, 1), "TWO edited");
    EXPECT_EQ(m.B_Image[0][1].OSDString[0], "TWO edited");
    EXPECT_EQ(m.B_Image[0][0].I_Flags & 1, 1);
    EXPECT_EQ(m.B_Image[0][2].I_Flags & 1, 0) << "an empty line switches the label off";
}

struct UnicodeLineCase {
    const char* name;
    std::string line; // Python text
    std::string stored;
    bool named = false; // the import names the line it left
};

class UnicodeTextLabel : public LabelFiles, public ::testing::WithParamInterface<UnicodeLineCase> {};

// Unicode import onto a module without bitmap labels, from a file Python wrote.
TEST_P(UnicodeTextLabel, FromAPythonFile) {
    const UnicodeLineCase& c = GetParam();
    tmodule& m = Member(0, 0, 13);
    Text(m, 0, "old");
    Window();
    WritePython({"///== [ Group 1 ] ==========", "///== [ Module: 9 ][ COMPORT: 9 ][ ID: 9 ] - other link",
                 c.line, "", "", ""},
                "utf-16");
    Command(kImportUnicode);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Stored(m, 0), c.stored);
    std::vector<std::string> warnings;
    for (const auto& b : boxes)
        if (b.kind == UserDialogRequest::MessageBox && b.caption == "WARNING") warnings.push_back(b.text);
    if (c.named)
        EXPECT_EQ(warnings,
                  std::vector<std::string>{"Labels left as they were (not ASCII, no BMP label):\nGroup 1 "
                                           "ID 1 Image 1"});
    else
        EXPECT_TRUE(warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnicodeTextLabel,
    ::testing::Values(UnicodeLineCase{"Ascii", "Camera 12 North", "Camera 12 North"},
                      UnicodeLineCase{"AccentedLeavesItUnchanged", "Caf\\u00e9", "old", true},
                      UnicodeLineCase{"TabBecomesQuestionMark", "A\\tB", "A?B"},
                      UnicodeLineCase{"SixteenKeepFifteen", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A ZOL-8000 with bitmap labels: a 20-character line becomes a bitmap label of its first 15
// characters, uploaded.
TEST_F(LabelFiles, UnicodeImportUploadsABitmapLabelOnAZOL8000) {
    tmodule& m = Member(0, 0, 17, 4, 0, 0x20080204);
    m.B_BoardCode = 0x6730;
    Window();
    store.ClearBmpLabels();
    WritePython({"///== [ Group 1 ] ==========", "member", "Twenty characters!!!", "", "", ""}, "utf-16");
    Command(kImportUnicode);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Units(m, 0), u"Twenty characte");
    EXPECT_EQ(m.B_Image[0][0].I_Flags & 3, 3);
    EXPECT_EQ(store.BmpLabels().size(), 1u);
}

// ANSI import on a ZOL-8000 with bitmap labels: 31 ASCII characters stay a text label of 31; a line
// with one non-ASCII byte (iconv to CP1252) becomes a bitmap label of at most 14 characters.
TEST_F(LabelFiles, AnsiImportOnAZOL8000) {
    tmodule& m = Member(0, 0, 17, 4, 0, 0x20080204);
    m.B_BoardCode = 0x6730;
    Window();
    const std::string ascii31(31, 'a');
    std::ofstream(path + ".utf8") << "///== [ Group 1 ] ==========\r\nmember\r\n"
                                  << ascii31 << "\r\nNa\xC3\xAFve caf\xC3\xA9 labels\r\n\r\n\r\n";
    ASSERT_EQ(std::system(("iconv -f UTF-8 -t CP1252 " + path + ".utf8 > " + path).c_str()), 0);
    store.ClearBmpLabels();
    Command(kImportAnsi);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Stored(m, 0), ascii31);
    EXPECT_EQ(m.B_Image[0][0].I_Flags & 2, 0);
    EXPECT_EQ(Units(m, 1), u"Na\u00efve caf\u00e9 lab") << "14 of the line's characters";
    EXPECT_EQ(m.B_Image[0][1].I_Flags & 3, 3);
    EXPECT_EQ(store.BmpLabels().size(), 1u);
}

struct BadFileCase {
    const char* name;
    UINT command;
    const char* encoding; // the file Python writes
    std::string header;
    std::string message; // after the path, or whole when it starts with "Import"
};

class BadFile : public LabelFiles, public ::testing::WithParamInterface<BadFileCase> {};

// A file that fails changes nothing, shows its message, and puts the selection back.
TEST_P(BadFile, ChangesNothing) {
    const BadFileCase& c = GetParam();
    tmodule& m = Member(0, 0, 13);
    Text(m, 0, "keep");
    m.B_Image[0][0].I_Flags = 1;
    Window();
    G_V.G_nSID = 0;
    WritePython({c.header, "member", "changed", "", ""}, c.encoding); // one line short
    Command(c.command);
    const std::string want = c.message.rfind("Import", 0) == 0 ? c.message : path + c.message;
    EXPECT_EQ(Errors(), std::vector<std::string>{want});
    EXPECT_EQ(Stored(m, 0), "keep");
    EXPECT_EQ(m.B_Image[0][0].I_Flags, 1);
    EXPECT_EQ(G_V.G_nID, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    ::testing::Values(BadFileCase{"Utf16InTheAnsiImport", kImportAnsi, "utf-16",
                                  "///== [ Group 1 ] ==========", " is not ANSI File!!"},
                      BadFileCase{"AnsiInTheUnicodeImport", kImportUnicode, "cp1252",
                                  "///== [ Group 1 ] ==========", " is not Unicode File!!"},
                      BadFileCase{"WrongHeader", kImportAnsi, "cp1252",
                                  "///== [ Group 2 ] ==========", "Import Group 1 label Error!!"},
                      BadFileCase{"EndsEarly", kImportUnicode, "utf-16",
                                  "///== [ Group 1 ] ==========", "Import Group 1 label Error!!"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// An export file that cannot be created says so.
TEST_F(LabelFiles, AnExportThatCannotBeCreatedSaysSo) {
    Member(0, 0, 13);
    Window();
    path = dir.path() + "/no/such/folder/labels.txt";
    Command(kExportAnsi);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Open " + path + " File Error!!"});
}

// Bitmap labels in use: the ANSI export suggests the Unicode one; OK writes the Unicode file.
TEST_F(LabelFiles, AnsiExportWithBitmapLabelsSuggestsUnicode) {
    tmodule& m = Member(0, 0, 17, 4, 0, 0x20080204);
    m.B_BoardCode = 0x6730;
    m.B_Image[0][0].I_Flags = 3;
    Window();
    Command(kExportAnsi);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, "WARNING");
    EXPECT_EQ(boxes[0].text,
              "Some processes use BMP label. Suggested that uses Export Label(Unicode) function!!");
    EXPECT_EQ(ReadAll(path).substr(0, 2), "\xFF\xFE");
}

// A Unicode round trip on a ZOL-8000 that takes bitmap labels turns its text labels into bitmap
// labels, unless bit 7 of the label flags is set.
TEST_F(LabelFiles, UnicodeRoundTripMakesBitmapLabelsOnAZOL8000) {
    tmodule& m = Member(0, 0, 17, 4, 0, 0x20080204);
    m.B_BoardCode = 0x6730;
    Text(m, 0, "Text zero");
    Text(m, 1, "Kept text");
    m.B_Image[0][1].I_Flags = 0x81;
    Window();
    Command(kExportUnicode);
    store.ClearBmpLabels();
    Command(kImportUnicode);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Units(m, 0), u"Text zero");
    EXPECT_EQ(m.B_Image[0][0].I_Flags & 3, 3);
    EXPECT_EQ(Stored(m, 1), "Kept text");
    EXPECT_EQ(m.B_Image[0][1].I_Flags & 2, 0);
    EXPECT_EQ(store.BmpLabels().size(), 1u);
}

// A TEQ member's lines are its meter windows' tlabel texts, out and back in.
TEST_F(LabelFiles, TEQMembersCarryTheirMeterLabels) {
    Member(0, 0, 19, 0);
    Window();
    CountingMeter* first = Meter(0, 0, {1, 1}, 0);
    CountingMeter* second = Meter(0, 1, {1, 1}, 0);
    std::memcpy(first->m_LabelInfo.data() + 16, "Left meter", 10);
    std::memcpy(second->m_LabelInfo.data() + 16, "Right", 5);
    Command(kExportAnsi);
    std::string file = ReadAll(path);
    EXPECT_NE(file.find("\r\nLeft meter\r\nRight\r\n"), std::string::npos) << file;
    file.replace(file.find("Right"), 5, "Right edited");
    Write(file);
    Command(kImportAnsi);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second->m_LabelInfo.data() + 16)), "Right edited");
    EXPECT_EQ(second->m_LabelInfo[0] & 0x80, 0x80);
}

// ANSI import on a module without bitmap labels: bytes outside 0x20-0x7E are stored as '?', in the
// label text and the label string alike; a line longer than the reader's limit is read whole and cut,
// so the next line still goes to the next image.
TEST_F(LabelFiles, AnsiImportStoresQuestionMarksAndReadsLongLinesWhole) {
    tmodule& m = Member(0, 0, 13);
    Window();
    Write("///== [ Group 1 ] ==========\r\nmember\r\nCaf\xE9 \x01"
          "end\r\n" +
          std::string(1500, 'x') + "\r\nnext\r\n\r\n");
    Command(kImportAnsi);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Stored(m, 0), "Caf? ?end");
    EXPECT_EQ(m.B_Image[0][0].OSDString[0], "Caf? ?end");
    EXPECT_EQ(Stored(m, 1), std::string(31, 'x'));
    EXPECT_EQ(Stored(m, 2), "next");
    EXPECT_EQ(m.B_Image[0][3].I_Flags & 1, 0);
}

// The import walks the members on the panel and puts the group, module and sub-ID back at the end.
TEST_F(LabelFiles, TheSelectionIsPutBack) {
    Member(0, 0, 13);
    Member(1, 2, 13, 2);
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    Window();
    G_V.G_nID = 2;
    G_V.G_nSID = 0;
    G_CurGroup.current = 1;
    Write("///== [ Group 1 ] ==========\r\nm\r\na\r\nb\r\nc\r\nd\r\n"
          "///== [ Group 2 ] ==========\r\nm\r\ne\r\nf\r\n");
    Command(kImportAnsi);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Stored(G_Module[kLink][2], 1), "f");
    EXPECT_EQ(G_V.G_nID, 2);
    EXPECT_EQ(G_V.G_nSID, 0);
    EXPECT_EQ(G_CurGroup.current, 1);
}

// Our conversion of 0x80-0xFF equals iconv's and Python's cp1252; the five undefined bytes fail.
TEST(LabelCodePage, Cp1252AgreesWithIconvAndPython) {
    const std::string python =
        Shell(std::string(DEBIAN_PYTHON) +
              " -c \"import sys\nfor b in range(0x80,0x100):\n try: sys.stdout.write('%02x %04x\\n'"
              "%(b,ord(bytes([b]).decode('cp1252'))))\n except UnicodeDecodeError: "
              "sys.stdout.write('%02x fail\\n'%b)\"");
    std::string ours, defined, units;
    for (int b = 0x80; b < 0x100; ++b) {
        const BYTE text[1] = {BYTE(b)};
        BYTE field[4] = {};
        char line[16];
        if (AnsiToUtf16Field(text, 1, field, sizeof field)) {
            std::snprintf(line, sizeof line, "%02x %04x\n", b, field[0] | field[1] << 8);
            defined.push_back(char(b));
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x", field[0], field[1]);
            units += hex;
        } else {
            std::snprintf(line, sizeof line, "%02x fail\n", b);
        }
        ours += line;
    }
    TempDir dir;
    const std::string bytes = dir.path() + "/cp1252.bin";
    std::ofstream(bytes, std::ios::binary) << defined;
    EXPECT_EQ(Shell("iconv -f CP1252 -t UTF-16LE " + bytes + " | xxd -p -c 1000"), units + "\n");
    EXPECT_EQ(ours, python);
    for (const char* b : {"81", "8d", "8f", "90", "9d"})
        EXPECT_NE(ours.find(std::string(b) + " fail"), std::string::npos) << b;
}

} // namespace
} // namespace controlwnd_test::label_text_files_tests
