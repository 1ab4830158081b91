// Private-profile cases where Windows has its own rules: each file is read, written and compared byte
// for byte; where configparser and crudini read the same way they check our reading.
#include "platform/profile_ini.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/temp_dir.h"

namespace profile_ini_windows_tests {

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// UTF-16LE with its mark, from ASCII and two-byte UTF-8 sequences.
std::string Utf16(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        if ((c & 0xE0) == 0xC0) code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        out.push_back(static_cast<char>(code & 0xFF));
        out.push_back(static_cast<char>(code >> 8));
    }
    return out;
}

// One line per key, "[ section ] key = value" ("[ section ] key" when empty), as crudini lists them.
std::string OurListing(const std::string& file) {
    std::string out;
    for (const auto& section : GetProfileSectionNames(file))
        for (const auto& key : GetProfileKeyNames(file, section)) {
            const std::string value = GetProfileText(file, section, key);
            out += "[ " + section + " ] " + key + (value.empty() ? "" : " = " + value) + "\n";
        }
    return out;
}

std::string RunForOutput(const TempDir& dir, const std::string& command) {
    const std::string out = dir.file("oracle.out");
    EXPECT_EQ(std::system((command + " > " + out).c_str()), 0) << command;
    return ReadAll(out);
}

std::string ConfigparserListing(const TempDir& dir, const std::string& file, const char* encoding) {
    WriteAll(dir.file("list.py"), "import configparser, sys\n"
                                  "c = configparser.ConfigParser(interpolation=None)\n"
                                  "c.optionxform = str\n"
                                  "c.read(sys.argv[1], encoding=sys.argv[2])\n"
                                  "for s in c.sections():\n"
                                  "    for k, v in c[s].items():\n"
                                  "        print('[ %s ] %s' % (s, k) + (' = ' + v if v else ''))\n");
    return RunForOutput(dir,
                        std::string(DEBIAN_PYTHON) + " " + dir.file("list.py") + " " + file + " " + encoding);
}

struct Lookup {
    const char* section;
    const char* key;      // null: the key list of the section; section and key null: the section list
    const char* expected; // lists joined with '|'; "DEF" = the default came back
};

struct Write {
    const char* section;
    const char* key;
    const char* value;
};

enum class Oracle { None, Configparser, Both };

struct WindowsCase {
    const char* name;
    std::string before;
    std::vector<Lookup> reads;
    std::vector<Write> writes;
    std::string after; // the file's bytes after the writes
    Oracle oracle = Oracle::None;
    const char* encoding = "utf-8";
};
void PrintTo(const WindowsCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Looked(const std::string& file, const Lookup& l) {
    char buf[256];
    const DWORD n = GetPrivateProfileString(l.section, l.key, "DEF", buf, sizeof buf, file.c_str());
    if (l.section && l.key) return buf;
    std::string joined;
    for (DWORD i = 0; i < n; i += static_cast<DWORD>(std::strlen(buf + i)) + 1)
        joined += (joined.empty() ? "" : "|") + std::string(buf + i);
    return joined;
}

const WindowsCase kCases[] = {
    {"NewSectionFollowsTheLastLine",
     "; top\r\n[A]\r\nk=1\r\n",
     {},
     {{"B", "x", "2"}, {"C", "y", "3"}},
     "; top\r\n[A]\r\nk=1\r\n[B]\r\nx=2\r\n[C]\r\ny=3\r\n",
     Oracle::Both},
    {"NamesAreTrimmedOfBlanksAndTabs",
     "[Sec]\r\nKey=v\r\n",
     {{" Sec\t", "\tKey ", "v"}, {"\t Sec ", nullptr, "Key"}},
     {{" Sec ", " Key\t", "w"}, {"\tNew ", " K ", "1"}, {" New", "\tL", "2"}},
     "[Sec]\r\nKey=w\r\n[New]\r\nK=1\r\nL=2\r\n",
     Oracle::Both},
    {"Utf8MarkIsSkippedAndKept",
     "\xEF\xBB\xBF[Sec]\r\nKey=v\r\n",
     {{"Sec", "Key", "v"}, {nullptr, nullptr, "Sec"}},
     {{"Sec", "New", "1"}, {"Two", "x", "caf\xC3\xA9"}},
     "\xEF\xBB\xBF[Sec]\r\nKey=v\r\nNew=1\r\n[Two]\r\nx=caf\xC3\xA9\r\n",
     Oracle::Configparser,
     "utf-8-sig"},
    {"Utf16FileStaysUtf16",
     Utf16("[Sec]\r\nKey=Zo\xC3\xAB\r\n"),
     {{"Sec", "Key", "Zo\xC3\xAB"}, {nullptr, nullptr, "Sec"}},
     {{"Sec", "Key", "v"}, {"Sec", "New", "\xC3\xA9t\xC3\xA9"}, {"Two", "x", "1"}},
     Utf16("[Sec]\r\nKey=v\r\nNew=\xC3\xA9t\xC3\xA9\r\n[Two]\r\nx=1\r\n"),
     Oracle::Configparser,
     "utf-16"},
    {"CarriageReturnAloneEndsALine",
     "[A]\rk=1\r[B]\rk=2\r",
     {{"B", "k", "2"}, {"A", "k", "1"}, {nullptr, nullptr, "A|B"}},
     {{"A", "m", "3"}},
     "[A]\rk=1\rm=3\r[B]\rk=2\r",
     Oracle::Both},
    {"LineFeedFileKeepsLineFeeds",
     "[A]\nk=1\n",
     {},
     {{"A", "m", "2"}, {"B", "n", "3"}},
     "[A]\nk=1\nm=2\n[B]\nn=3\n",
     Oracle::Both},
    {"ListsKeepRepeatsInFileOrder",
     "[A]\r\nk=1\r\nj=2\r\nK=3\r\n[B]\r\nz=0\r\n[a]\r\nz=1\r\n",
     {{nullptr, nullptr, "A|B|a"}, {"a", nullptr, "k|j|K"}, {"A", "k", "1"}, {"A", "z", "DEF"}},
     {},
     "[A]\r\nk=1\r\nj=2\r\nK=3\r\n[B]\r\nz=0\r\n[a]\r\nz=1\r\n"},
    {"HeaderWithoutClosingBracket",
     "[Open\r\nk=1\r\n[Next]\r\nk=2\r\n",
     {{"Open", "k", "1"}, {"Next", "k", "2"}, {nullptr, nullptr, "Open|Next"}},
     {{"Open", "m", "2"}},
     "[Open\r\nk=1\r\nm=2\r\n[Next]\r\nk=2\r\n"},
};

class ProfileIniWindows : public ::testing::TestWithParam<WindowsCase> {};

TEST_P(ProfileIniWindows, ReadsWritesAndKeepsTheBytes) {
    const WindowsCase& c = GetParam();
    TempDir dir;
    const auto file = dir.file("case.ini");
    WriteAll(file, c.before);
    for (const auto& r : c.reads) {
        EXPECT_EQ(Looked(file, r), r.expected)
            << (r.section ? r.section : "(null)") << "/" << (r.key ? r.key : "(null)");
    }
    for (const auto& w : c.writes)
        EXPECT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, file.c_str()));
    EXPECT_EQ(ReadAll(file), c.after);

    if (c.oracle == Oracle::None) return;
    const std::string ours = OurListing(file);
    EXPECT_EQ(ConfigparserListing(dir, file, c.encoding), ours);
    if (c.oracle == Oracle::Both) {
        EXPECT_EQ(RunForOutput(dir, "crudini --get --format=lines " + file), ours);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileIniWindows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WindowsCase>& p) { return p.param.name; });

// Names AB, CD and EF: the list is "AB\0CD\0EF\0\0"; bytes past `size` must stay untouched.
TEST(ProfileIniLists, CutAtANameBoundaryWhenTheBufferIsFull) {
    TempDir dir;
    const auto file = dir.file("list.ini");
    WriteAll(file, "[AB]\r\nAB=1\r\nCD=2\r\nEF=3\r\n[CD]\r\n[EF]\r\n");
    const struct {
        DWORD size;
        DWORD result;
        std::string bytes;
    } rows[] = {
        {11, 9, std::string("AB\0CD\0EF\0\0~", 11)}, // fits; the last byte is not written
        {10, 8, std::string("AB\0CD\0EF\0\0", 10)},  // exact fit: as if cut
        {9, 7, std::string("AB\0CD\0\0\0\0", 9)},
        {8, 6, std::string("AB\0CD\0\0\0", 8)},
        {7, 5, std::string("AB\0CD\0\0", 7)}, // two names fill it up to one byte short
        {6, 4, std::string("AB\0\0\0\0", 6)},
        {5, 3, std::string("AB\0\0\0", 5)},
        {4, 2, std::string("AB\0\0", 4)},
        {3, 1, std::string("\0\0\0", 3)},
        {2, 0, std::string("\0\0", 2)},
    };
    for (const char* section : {static_cast<const char*>(nullptr), "ab"})
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << (section ? "keys" : "sections") << " size " << r.size);
            char buf[32];
            std::memset(buf, 0x7E, sizeof buf);
            EXPECT_EQ(GetPrivateProfileString(section, nullptr, "", buf, r.size, file.c_str()), r.result);
            EXPECT_EQ(std::string(buf, r.size), r.bytes);
            EXPECT_EQ(std::string(buf + r.size, sizeof buf - r.size), std::string(sizeof buf - r.size, 0x7E));
        }
}

} // namespace

} // namespace profile_ini_windows_tests
