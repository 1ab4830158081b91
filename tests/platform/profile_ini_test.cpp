/*
 * Checks reading and writing of INI files through functions in the manner of the Windows profile
 * calls, and the exchange of such files with Python's configparser. Each test works in its own
 * temporary folder: a file is put there as raw bytes, by a script or by the write calls, then read
 * back by key, as lists of names or as bytes. The file is the only state that passes from one call
 * to the next, so the order of the writes inside a test decides what it finds.
 */
#include "platform/profile_ini.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/temp_dir.h"

namespace profile_ini_tests {

namespace {

// Opened as binary, so line ends are compared exactly as they stand in the file. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    // The stream is a temporary and closes at the end of the statement, so the text is in the file
    // before the next call reads it. Earlier content is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

// The default "DEF" occurs in no test file, so a result of "DEF" means absent and an empty result
// means present without a value. Values are cut at 255 characters by the buffer.
std::string Get(const std::string& file, const char* section, const char* key, const char* def = "DEF") {
    char buf[256];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, file.c_str());
    return buf;
}

// Runs Debian's Python on a script; returns its exit status.
int RunPython(const TempDir& dir, const std::string& script) {
    const std::string path = dir.file("script.py");
    WriteAll(path, script);
    // Callers compare the result with 0 only, which stands for a script that ran and succeeded.
    return std::system((std::string(DEBIAN_PYTHON) + " " + path).c_str());
}

// Holds the awkward cases on purpose: a key given twice, a section header repeated in other letter
// case, blanks around name and value, quotes, and numbers in several forms. Changing a line here
// changes the expected lists and byte counts below.
const char* kSample = "; program settings\r\n"
                      "[AllDVI]\r\n"
                      "S_Use_nCommMode=3\r\n"
                      "S_Use_Empty=\r\n"
                      "  Spaced Key  =  spaced value  \r\n"
                      "Quoted=\"a b\"\r\n"
                      "S_Use_nCommMode=9\r\n"
                      "Hex=0x1F\r\n"
                      "Negative=-1407\r\n"
                      "Word=abc\r\n"
                      "\r\n"
                      "[Label]\r\n"
                      "Font=Arial\r\n"
                      "[alldvi]\r\n"
                      "Late=1\r\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

} // namespace

TEST(ProfileIni, WindowsLookupRules) {
    TempDir dir;
    const auto file = dir.file("JRPInitialdata.ini");
    WriteAll(file, kSample);
    const ReadCase cases[] = {
        {"AllDVI", "S_Use_nCommMode", "3"}, // first occurrence wins
        {"alldvi", "s_use_ncommmode", "3"}, // names compare case-insensitively
        {"AllDVI", "S_Use_Empty", ""},      // present but empty: no default
        {"AllDVI", "Missing", "DEF"},       // absent: the default
        {"Nowhere", "Font", "DEF"},         // absent section: the default
        {"AllDVI", "spaced key", "spaced value"},
        {"AllDVI", "Quoted", "a b"}, // one pair of quotes goes
        {"AllDVI", "Late", "DEF"},   // a repeated section header is not read
        {"LABEL", "font", "Arial"},
        {"AllDVI", "; program settings", "DEF"},
    };
    // The section and key go into the message, since a failure in a loop would not otherwise show
    // its row.
    for (const auto& c : cases)
        EXPECT_EQ(Get(file, c.section, c.key), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(GetPrivateProfileInt("AllDVI", "S_Use_nCommMode", 7, file.c_str()), 3u);
    // Here the number differs from the text: an empty value gives the default 7, while Get returns
    // the empty string for the same key.
    EXPECT_EQ(GetPrivateProfileInt("AllDVI", "S_Use_Empty", 7, file.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileInt("AllDVI", "Missing", 7, file.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileInt("AllDVI", "Hex", 7, file.c_str()), 31u);
    // The function returns an unsigned number, so -1407 comes back as 4294965889 and has to be
    // cast.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("AllDVI", "Negative", 7, file.c_str())), -1407);
    // A value that is present but does not start with a number counts as 0, not as the default.
    EXPECT_EQ(GetPrivateProfileInt("AllDVI", "Word", 7, file.c_str()), 0u);
    EXPECT_EQ(Get(dir.file("absent.ini"), "AllDVI", "S_Use_nCommMode", "0   "),
              "0"); // trailing blanks of def go
}

TEST(ProfileIni, ListsAndBufferLimits) {
    TempDir dir;
    const auto file = dir.file("a.ini");
    WriteAll(file, kSample);
    // Repeated headers and keys are listed where they stand, as Windows lists them.
    EXPECT_EQ(GetProfileSectionNames(file), (std::vector<std::string>{"AllDVI", "Label", "alldvi"}));
    // Only the first of the two matching sections is listed, so "Late" does not appear, although
    // the repeated key does.
    EXPECT_EQ(GetProfileKeyNames(file, "allDVI"),
              (std::vector<std::string>{"S_Use_nCommMode", "S_Use_Empty", "Spaced Key", "Quoted",
                                        "S_Use_nCommMode", "Hex", "Negative", "Word"}));

    char buf[32];
    // A null section asks for the names of all sections, each closed by a zero byte, with one more
    // zero after the last. The count includes the closing zeros but not the extra one: 7 + 6 + 7 =
    // 20.
    const DWORD n = GetPrivateProfileString(nullptr, nullptr, nullptr, buf, sizeof buf, file.c_str());
    EXPECT_EQ(n, 20u);
    // The length is given explicitly because the text has zeros inside, and a plain conversion
    // would stop at the first.
    EXPECT_EQ(std::string(buf, n + 1), std::string("AllDVI\0Label\0alldvi\0", 20 + 1));
    EXPECT_EQ(buf[n], '\0');

    char small[8];
    // A list that does not fit keeps two bytes for the double zero at its end, so 8 bytes hold 6
    // characters.
    EXPECT_EQ(GetPrivateProfileString("AllDVI", nullptr, "", small, sizeof small, file.c_str()), 6u);
    EXPECT_EQ(std::string(small, 6), "S_Use_"); // cut inside the first name
    EXPECT_EQ(small[6], '\0');
    EXPECT_EQ(small[7], '\0');
    // A single value needs only one closing zero, so the same buffer holds 7 characters, the blank
    // after "spaced" included.
    EXPECT_EQ(GetPrivateProfileString("AllDVI", "Spaced Key", "", small, sizeof small, file.c_str()), 7u);
    EXPECT_STREQ(small, "spaced ");
}

TEST(ProfileIni, WritesKeepOtherLinesAndDelete) {
    TempDir dir;
    const auto file = dir.file("w.ini");
    WriteAll(file, "; keep me\r\n[AllDVI]\r\nS_Use_Fast = 1\r\nOther=x\r\n\r\n[Label]\r\nFont=Arial\r\n");

    // The names match regardless of case, and the file's own spelling of the key stays. The line
    // is written anew, so the blanks around the equals sign go.
    ASSERT_TRUE(WritePrivateProfileString("alldvi", "s_use_fast", "0", file.c_str()));
    // A new key is placed after the last key of its section, before the blank line that separates
    // it from the next one.
    ASSERT_TRUE(WritePrivateProfileString("AllDVI", "S_Use_nCOM", "4", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("New", "K", "v", file.c_str()));
    EXPECT_EQ(ReadAll(file), "; keep me\r\n[AllDVI]\r\nS_Use_Fast=0\r\nOther=x\r\nS_Use_nCOM=4\r\n\r\n"
                             "[Label]\r\nFont=Arial\r\n[New]\r\nK=v\r\n");

    // A null value deletes the key, and below a null key deletes the whole section with its
    // header.
    ASSERT_TRUE(WritePrivateProfileString("AllDVI", "OTHER", nullptr, file.c_str()));
    EXPECT_EQ(Get(file, "AllDVI", "Other"), "DEF");
    ASSERT_TRUE(WritePrivateProfileString("label", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(GetProfileSectionNames(file), (std::vector<std::string>{"AllDVI", "New"}));
    EXPECT_EQ(Get(file, "Label", "Font"), "DEF");
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file.c_str())); // flush only
    // A value without a section has no place to go, so the call fails, unlike the one above with
    // all three names null.
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "K", "v", file.c_str()));
}

TEST(ProfileIni, CreatesMissingFileButNotFolder) {
    TempDir dir;
    const auto file = dir.file("fresh.ini");
    ASSERT_TRUE(WritePrivateProfileString("Options_System", "Use Software Directory", "0", file.c_str()));
    EXPECT_EQ(ReadAll(file), "[Options_System]\r\nUse Software Directory=0\r\n");
    // The file is created when missing, but the folders leading to it are not.
    EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", dir.file("no/such/folder.ini").c_str()));
}

TEST(ProfileIni, ReadsWhatConfigparserWrote) {
    TempDir dir;
    const auto file = dir.file("py.ini");
    // The parser puts blanks around the equals sign and, on Linux, ends lines with a bare line
    // feed, so this reads a layout our own writer does not produce. Setting optionxform to str
    // keeps the letter case of the keys, which would otherwise be lowered.
    ASSERT_EQ(
        RunPython(dir, "import configparser\n"
                       "c = configparser.ConfigParser(interpolation=None)\n"
                       "c.optionxform = str\n"
                       "c['AllDVI'] = {'S_Use_nCommMode': '2', 'S_Use_IP1': '-1062731519', 'Empty': ''}\n"
                       "c['Label'] = {'Font Name': 'Microsoft Sans Serif'}\n"
                       "with open('" +
                           file +
                           "', 'w') as f:\n"
                           "    c.write(f)\n"),
        0);
    EXPECT_EQ(Get(file, "alldvi", "S_USE_NCOMMMODE"), "2");
    // Read as unsigned and cast back, so a negative number survives the round trip.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("AllDVI", "S_Use_IP1", 0, file.c_str())), -1062731519);
    EXPECT_EQ(Get(file, "AllDVI", "Empty"), "");
    EXPECT_EQ(Get(file, "Label", "font name"), "Microsoft Sans Serif");
    EXPECT_EQ(GetProfileSectionNames(file), (std::vector<std::string>{"AllDVI", "Label"}));
}

TEST(ProfileIni, ConfigparserReadsWhatWeWrote) {
    TempDir dir;
    const auto file = dir.file("ours.ini");
    WritePrivateProfileString("AllDVI", "S_Use_Ostrell", "129", file.c_str());
    WritePrivateProfileString("AllDVI", "S_Use_IP2", "0", file.c_str());
    WritePrivateProfileString("Label", "Font Name", "Microsoft Sans Serif", file.c_str());
    // Must replace the 129 written first. By default configparser refuses a key that occurs twice
    // in a section, so an appended second line would make the script fail.
    WritePrivateProfileString("AllDVI", "S_Use_Ostrell", "1", file.c_str());
    WritePrivateProfileString("Gone", "x", "y", file.c_str());
    // The section was just created, and its removal must leave no header behind, as the script
    // compares the complete list of sections.
    WritePrivateProfileString("Gone", nullptr, nullptr, file.c_str());
    EXPECT_EQ(RunPython(dir, "import configparser, sys\n"
                             "c = configparser.ConfigParser(interpolation=None)\n"
                             "c.optionxform = str\n"
                             "c.read('" +
                                 file +
                                 "')\n"
                                 "ok = (c.sections() == ['AllDVI', 'Label'] and\n"
                                 "      dict(c['AllDVI']) == {'S_Use_Ostrell': '1', 'S_Use_IP2': '0'} and\n"
                                 "      c['Label']['Font Name'] == 'Microsoft Sans Serif')\n"
                                 "sys.exit(0 if ok else 1)\n"),
              0);
}

// The cases the program's settings rely on, in the order they run against one file.
TEST(ProfileIni, WindowsEdgeCasesInOneTable) {
    TempDir dir;
    const auto file = dir.file("edge.ini");
    WriteAll(file, "[AllDVI]\r\nS_Use_IP2=\r\nS_Use_Fast=1\r\n[Label]\r\nFont=Arial\r\n");
    enum Op { Read, Write, DeleteKey, DeleteSection };
    // The steps share one file and build on each other: S_Use_IP2 is read as empty, deleted, read
    // as absent, then written empty again. Moving a row can change what later rows find.
    const struct {
        Op op;
        const char* section;
        const char* key;
        const char* value; // written, or expected back ("DEF" = the default came back)
    } steps[] = {
        {Read, "AllDVI", "S_Use_IP2", ""},    // present and empty: empty, not the default
        {Read, "AllDVI", "S_Use_IP1", "DEF"}, // absent: the default
        {Read, "ALLDVI", "s_use_fast", "1"},  // case-insensitive section and key
        {Write, "alldvi", "S_USE_FAST", "0"}, // rewrites the existing key
        {Read, "AllDVI", "S_Use_Fast", "0"},
        {DeleteKey, "AllDVI", "s_use_ip2", nullptr},
        {Read, "AllDVI", "S_Use_IP2", "DEF"}, // deleted: the default again
        {Write, "AllDVI", "S_Use_IP2", ""},   // written empty: present again
        {Read, "AllDVI", "S_Use_IP2", ""},
        {DeleteSection, "label", nullptr, nullptr},
        {Read, "Label", "Font", "DEF"},
        {DeleteKey, "Nowhere", "x", nullptr}, // deleting what is absent succeeds
        {Read, "AllDVI", "S_Use_Fast", "0"},
    };
    for (const auto& s : steps) {
        switch (s.op) {
        case Read:
            EXPECT_EQ(Get(file, s.section, s.key), s.value) << s.section << "/" << s.key;
            break;
        case Write:
            EXPECT_TRUE(WritePrivateProfileString(s.section, s.key, s.value, file.c_str()));
            break;
        case DeleteKey:
            // The steps include a key in a section that does not exist, and deleting that must
            // succeed as well.
            EXPECT_TRUE(WritePrivateProfileString(s.section, s.key, nullptr, file.c_str()));
            break;
        case DeleteSection:
            EXPECT_TRUE(WritePrivateProfileString(s.section, nullptr, nullptr, file.c_str()));
            break;
        }
    }
    // S_Use_IP2 was first in the section, but after deletion it came back as a new key and so
    // stands behind S_Use_Fast. The delete in "Nowhere" has not created that section.
    EXPECT_EQ(ReadAll(file), "[AllDVI]\r\nS_Use_Fast=0\r\nS_Use_IP2=\r\n");
}

} // namespace profile_ini_tests
