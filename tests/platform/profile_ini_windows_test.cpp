// Private-profile cases where Windows has its own rules: each file is read, written and compared byte
// for byte; where configparser and crudini read the same way they check our reading.
#include "platform/profile_ini.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/temp_dir.h"

namespace profile_ini_windows_tests {

namespace {

// Binary mode keeps CR, LF and byte order marks as stored, which the byte comparisons depend on. A
// file that cannot be opened reads as an empty string, so the cases test for existence separately.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The default open mode replaces old content, and the temporary stream closes at the end of the
// statement, so the file is complete before anything reads it.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// UTF-16LE with its mark, from ASCII and two-byte UTF-8 sequences.
std::string Utf16(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Plain char may be signed; the cast keeps a byte such as 0xC3 positive for the mask test
        // and the shifts.
        auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        // Bytes C3 AB give (0x03 << 6) | 0x2B = 0xEB, stored as EB 00. The ++i consumes the second
        // byte. Longer sequences are not combined, so case texts must stay below U+0800.
        if ((c & 0xE0) == 0xC0) code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        out.push_back(static_cast<char>(code & 0xFF));
        out.push_back(static_cast<char>(code >> 8));
    }
    return out;
}

// One line per key, "[ section ] key = value" ("[ section ] key" when empty), as crudini lists them.
std::string OurListing(const std::string& file) {
    // Built through the section and key lists, so it checks those as well as the values. Values
    // are fetched by name, which cannot show two values of one repeated name; the case with
    // repeats therefore names no oracle.
    std::string out;
    for (const auto& section : GetProfileSectionNames(file))
        for (const auto& key : GetProfileKeyNames(file, section)) {
            // An empty value drops the " = " part, as the Python script does, so that the two
            // listings can be compared as plain text.
            const std::string value = GetProfileText(file, section, key);
            out += "[ " + section + " ] " + key + (value.empty() ? "" : " = " + value) + "\n";
        }
    return out;
}

// Only standard output is captured. A failing command marks the test as failed but still returns
// what was written. Each run overwrites the same oracle.out, so the text is read back before the
// next command.
std::string RunForOutput(const TempDir& dir, const std::string& command) {
    const std::string out = dir.file("oracle.out");
    EXPECT_EQ(std::system((command + " > " + out).c_str()), 0) << command;
    return ReadAll(out);
}

// The script goes into a file, which spares quoting it for the shell. Without interpolation=None a
// '%' in a value would be expanded, and without optionxform = str the keys would come back in
// lower case and differ from ours.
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

// One read and its expected result. Which of section and key is null selects a value, a key list
// or the section list.
struct Lookup {
    const char* section;
    const char* key;      // null: the key list of the section; section and key null: the section list
    const char* expected; // lists joined with '|'; "DEF" = the default came back
    const char* def = "DEF";
    // Must not exceed the 256 bytes of the buffer in Looked.
    DWORD size = 256;
    // A negative number skips the check of the returned count.
    int result = -1; // the count returned, where it matters
};

// One write. A null value deletes the key, and a null key deletes the section; the call must
// report success even when there is nothing to delete.
struct Write {
    const char* section;
    const char* key;
    const char* value;
};

// The outside readers whose listing must equal OurListing once the writes are done. Both means
// configparser and then crudini.
enum class Oracle { None, Configparser, Both };

// One row of the table: the reads run on the bytes of `before`, then the writes run in order, and
// the file must end as `after`. Reads never see the writes of their own row.
struct WindowsCase {
    const char* name;
    std::optional<std::string> before; // none: no file
    std::vector<Lookup> reads;
    std::vector<Write> writes;
    std::optional<std::string> after; // the file's bytes after the writes; none: still no file
    Oracle oracle = Oracle::None;
    // The Python codec for configparser. A file with a UTF-8 mark needs utf-8-sig, since plain
    // utf-8 would leave the mark in front of the first header.
    const char* encoding = "utf-8";
};
// googletest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const WindowsCase& c, std::ostream* os) {
    *os << c.name;
}

// Does one lookup through the Windows-style call and returns a value as it is, or a list joined
// with '|' so that it can be compared with a plain literal.
std::string Looked(const std::string& file, const Lookup& l) {
    char buf[256];
    const DWORD n = GetPrivateProfileString(l.section, l.key, l.def, buf, l.size, file.c_str());
    if (l.result >= 0) {
        EXPECT_EQ(n, DWORD(l.result)) << "returned";
    }
    if (l.section && l.key) return buf;
    std::string joined;
    // The count includes the NUL after each name but not the final one. For "A\0B\0\0" n is 4, and
    // i goes 0, 2, 4 and stops. A default such as "dflt" has n = 4, and the first step to 5 ends
    // the loop.
    for (DWORD i = 0; i < n; i += static_cast<DWORD>(std::strlen(buf + i)) + 1)
        joined += (joined.empty() ? "" : "|") + std::string(buf + i);
    return joined;
}

// Names become test names, so they must be unique and made of letters and digits. In
// HeaderWithoutClosingBracketIsSkipped the line "[NoClose" opens no section, so c=3 belongs to
// Junk and d=4 goes after it; writing to NoClose then adds a proper header at the end. In
// QuotesGoBeforeTheCut the ten characters come back whole at size 12, but at size 11 only nine do,
// the same as at size 10.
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
    {"HeaderWithoutClosingBracketIsSkipped",
     "[Junk] trailing\r\nb=2\r\n[NoClose\r\nc=3\r\n",
     {{"Junk", "c", "3"}, {"NoClose", "c", "DEF"}, {nullptr, nullptr, "Junk"}, {"junk", nullptr, "b|c"}},
     {{"Junk", "d", "4"}, {"NoClose", "e", "5"}},
     "[Junk] trailing\r\nb=2\r\n[NoClose\r\nc=3\r\nd=4\r\n[NoClose]\r\ne=5\r\n"},
    {"HeaderNameRunsToTheLastBracket",
     "[ [Inner] ]\r\nk=1\r\n",
     {{"[Inner]", "k", "1"}, {nullptr, nullptr, "[Inner]"}, {"Inner", "k", "DEF"}},
     {{"[inner]", "k", "2"}},
     "[ [Inner] ]\r\nk=2\r\n"},
    {"KeysBeforeTheFirstHeaderFormSectionEmpty",
     "\xEF\xBB\xBForphan=1\r\n[A]\r\nk=2\r\n",
     {{"", "orphan", "1"},
      {" ", "ORPHAN", "1"},
      {"", "k", "DEF"},
      {"A", "orphan", "DEF"},
      {"", nullptr, "orphan"},
      {nullptr, nullptr, "A"}},
     {{"A", "k", "3"}},
     "\xEF\xBB\xBForphan=1\r\n[A]\r\nk=3\r\n"},
    {"SemicolonAndHashLinesAreKeys",
     "[S]\r\n;key=commented\r\n  #hash = h\r\nplain=p\r\n",
     {{"S", ";key", "commented"}, {"S", "#hash", "h"}, {"S", nullptr, ";key|#hash|plain"}},
     {{"S", ";KEY", "x"}},
     "[S]\r\n;key=x\r\n  #hash = h\r\nplain=p\r\n"},
    {"QuotesGoBeforeTheCut",
     "[Q]\r\nv=\"abcdefghij\"\r\ns='single'\r\n",
     {{"Q", "missing", "qd", "\"qd\"", 256, 2},
      {"Q", "missing", "qd", "\"qd\"   ", 256, 2},
      {"Q", "v", "abcdefghij", "DEF", 256, 10},
      {"Q", "v", "abcdefghij", "DEF", 12, 10},
      {"Q", "v", "abcdefghi", "DEF", 11, 9},
      {"Q", "v", "abcdefghi", "DEF", 10, 9},
      {"Q", "s", "single"}},
     {},
     "[Q]\r\nv=\"abcdefghij\"\r\ns='single'\r\n"},
    {"KeyListOfAMissingSectionGivesTheDefault",
     "[A]\r\nk=1\r\n",
     {{"Nowhere", nullptr, "dflt", "dflt", 256, 4}, {"A", nullptr, "k", "dflt", 256, 2}},
     {},
     "[A]\r\nk=1\r\n"},
    {"MissingFileGivesDefaultsAndDeletesCreateNone",
     std::nullopt,
     {{"A", nullptr, "dflt", "dflt", 256, 4}, {"A", "k", "DEF", "DEF", 256, 3}},
     {{"A", nullptr, nullptr}, {"A", "k", nullptr}},
     std::nullopt},
    {"DeleteTakesTheFirstSectionOfTheNameOnly",
     "[A]\r\nk=1\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\n",
     {},
     {{"a", nullptr, nullptr}, {"Nowhere", nullptr, nullptr}},
     "[B]\r\nk=2\r\n[a]\r\nk=3\r\n"},
    // Windows writes "line1\r\nline2" as two lines: here the value ends at its first line end, and so do
    // a key and a section name, so nothing written adds keys or sections.
    {"LineEndsCutNamesAndValues",
     "[A]\r\nk=1\r\n",
     {},
     {{"A", "k", "line1\r\nline2"},
      {"A", "lf", "a\nb=c"},
      {"A", "cr", "x\r[Evil]"},
      {"A", "key\r\n[Evil]\r\nx", "v"},
      {"S\n[Evil]", "n", "1"}},
     "[A]\r\nk=line1\r\nlf=a\r\ncr=x\r\nkey=v\r\n[S]\r\nn=1\r\n"},
};

// Holds no state: each case makes its own TempDir in the test body, so no case sees the file of
// another.
class ProfileIniWindows : public ::testing::TestWithParam<WindowsCase> {};

// Runs one row: reads, writes, byte comparison, then the outside readers. The order matters
// because the reads expect the starting bytes and the oracles the final ones.
TEST_P(ProfileIniWindows, ReadsWritesAndKeepsTheBytes) {
    const WindowsCase& c = GetParam();
    TempDir dir;
    const auto file = dir.file("case.ini");
    // Without starting bytes no file is made, so the calls meet a missing file.
    if (c.before) WriteAll(file, *c.before);
    for (const auto& r : c.reads) {
        EXPECT_EQ(Looked(file, r), r.expected)
            << (r.section ? r.section : "(null)") << "/" << (r.key ? r.key : "(null)");
    }
    for (const auto& w : c.writes)
        EXPECT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, file.c_str()));
    // Stops the case on a mismatch, because the lines below dereference c.after. It also tells a
    // missing file from an empty one, which ReadAll returns alike.
    ASSERT_EQ(std::filesystem::exists(file), c.after.has_value());
    if (!c.after) return;
    EXPECT_EQ(ReadAll(file), *c.after);

    if (c.oracle == Oracle::None) return;
    // Taken after the writes, so the oracles judge the file we produced and not only our reading
    // of it.
    const std::string ours = OurListing(file);
    EXPECT_EQ(ConfigparserListing(dir, file, c.encoding), ours);
    if (c.oracle == Oracle::Both) {
        EXPECT_EQ(RunForOutput(dir, "crudini --get --format=lines " + file), ours);
    }
}

// The last argument names each instance after its case instead of its index, so one row can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileIniWindows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WindowsCase>& p) { return p.param.name; });

// A list that does not fit is cut inside the name that overflows and ends in a double NUL; bytes
// past `size` stay untouched.
TEST(ProfileIniLists, CutInsideTheNameThatOverflows) {
    TempDir dir;
    const auto file = dir.file("list.ini");
    // The section names AB, CD and EF equal the key names of [AB], so both kinds of list can be
    // checked against the same short byte strings.
    WriteAll(file, "[AB]\r\nAB=1\r\nCD=2\r\nEF=3\r\n[CD]\r\n[EF]\r\n"
                   "[Alpha]\r\none=1\r\ntwo=2\r\nthree=3\r\n[Beta]\r\n[Gamma]\r\n");
    // A cut list returns size - 2: size 19 gives 17. A list that fits returns its length without
    // the final NUL: 26 at size 28. At size 27 the bytes are all there, yet the count is 25, so an
    // exact fit is reported as a cut. At size 2 the default "D" replaces the key list but not the
    // section list.
    const struct {
        const char* section; // null: the section list
        const char* def;
        DWORD size;
        DWORD result;
        // Built with an explicit length because the text holds NULs. Its length equals size, and a
        // '~' stands for a byte the call must leave alone.
        std::string bytes;
    } rows[] = {
        // Sections AB, CD, EF, Alpha, Beta and Gamma: 27 characters with the final NUL.
        {nullptr, "", 28, 26, std::string("AB\0CD\0EF\0Alpha\0Beta\0Gamma\0\0~", 28)}, // fits
        {nullptr, "", 27, 25, std::string("AB\0CD\0EF\0Alpha\0Beta\0Gamma\0\0", 27)},  // exact fit: cut
        {nullptr, "", 26, 24, std::string("AB\0CD\0EF\0Alpha\0Beta\0Gamm\0\0", 26)},
        {nullptr, "", 19, 17, std::string("AB\0CD\0EF\0Alpha\0Be\0\0", 19)},
        {nullptr, "", 9, 7, std::string("AB\0CD\0E\0\0", 9)},
        {nullptr, "", 3, 1, std::string("A\0\0", 3)},
        {nullptr, "D", 2, 0, std::string("\0\0", 2)},
        {nullptr, "", 1, 0, std::string("\0", 1)},
        // Keys AB, CD and EF of [ab]: "AB\0CD\0EF\0\0".
        {"ab", "", 11, 9, std::string("AB\0CD\0EF\0\0~", 11)},
        {"ab", "", 10, 8, std::string("AB\0CD\0EF\0\0", 10)},
        {"ab", "", 9, 7, std::string("AB\0CD\0E\0\0", 9)},
        {"ab", "", 6, 4, std::string("AB\0C\0\0", 6)},
        {"ab", "", 4, 2, std::string("AB\0\0", 4)},
        {"ab", "", 3, 1, std::string("A\0\0", 3)},
        {"ab", "", 2, 0, std::string("\0\0", 2)},
        {"ab", "D", 2, 1, std::string("D\0", 2)}, // nothing fits: the default, cut to fit
        // Keys one, two and three of [Alpha].
        {"Alpha", "", 8, 6, std::string("one\0tw\0\0", 8)},
        {"Alpha", "", 14, 12, std::string("one\0two\0thre\0\0", 14)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.section ? r.section : "sections") << " size " << r.size);
        // Larger than the biggest size in the table, 28, so there is always a tail to check.
        char buf[48];
        // 0x7E is '~', the filler seen in the expected bytes. Refilling for each row keeps the
        // output of one row from hiding a missing write in the next.
        std::memset(buf, 0x7E, sizeof buf);
        EXPECT_EQ(GetPrivateProfileString(r.section, nullptr, r.def, buf, r.size, file.c_str()), r.result);
        // Compares all bytes up to size, including the NULs, which a C string comparison would
        // stop at.
        EXPECT_EQ(std::string(buf, r.size), r.bytes);
        // The tail must still be filler, which shows that nothing was written past size.
        EXPECT_EQ(std::string(buf + r.size, sizeof buf - r.size), std::string(sizeof buf - r.size, 0x7E));
    }
}

// The sections "Alpha", "Beta" and "Gamma" as Windows cuts them.
TEST(ProfileIniLists, SectionListsCutAsWindowsCutsThem) {
    // The whole list takes 6 + 5 + 6 + 1 = 18 characters, so all four sizes cut it, 17 by a single
    // character. That is why one formula, size - 2, serves as the expected count of each row.
    TempDir dir;
    const auto file = dir.file("greek.ini");
    WriteAll(file, "[Alpha]\r\n[Beta]\r\n[Gamma]\r\n");
    const struct {
        DWORD size;
        std::string bytes;
    } rows[] = {
        {10, std::string("Alpha\0Be\0\0", 10)},
        {17, std::string("Alpha\0Beta\0Gamm\0\0", 17)},
        {5, std::string("Alp\0\0", 5)},
        {3, std::string("A\0\0", 3)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "size " << r.size);
        char buf[32];
        EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, r.size, file.c_str()), r.size - 2);
        EXPECT_EQ(std::string(buf, r.size), r.bytes);
    }
}

// A null name gives 0 and not the default of 7. The last call reads 5 from the same file, so the
// zeros do not come from an unreadable file.
TEST(ProfileIniInt, NullSectionOrKeyGivesZero) {
    TempDir dir;
    const auto file = dir.file("int.ini");
    WriteAll(file, "[A]\r\nk=5\r\n");
    EXPECT_EQ(GetPrivateProfileInt(nullptr, "k", 7, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("A", nullptr, 7, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 7, file.c_str()), 5u);
}

TEST(ProfileIniWrite, ACutLineIsTraced) {
    TempDir dir;
    const auto file = dir.file("trace.ini");
    // Has to start before the write; GetCapturedStderr ends the capture and hands over the text.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(WritePrivateProfileString("Preset", "Name", "line1\r\nline2", file.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("value cut at its line end: \"line1\""),
              std::string::npos);
    // The file did not exist before, so the write creates it with the header and the cut value,
    // and "line2" appears nowhere.
    EXPECT_EQ(ReadAll(file), "[Preset]\r\nName=line1\r\n");
}

} // namespace

} // namespace profile_ini_windows_tests
