// Label texts between the ANSI code page and UTF-16LE, both ways, against iconv(1).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "moduledb/ansi_text.h"

namespace ansi_text_tests {

namespace {

// What `iconv -f from -t to` makes of the bytes.
std::string Iconv(const std::string& bytes, const char* from, const char* to) {
    char path[] = "/tmp/ansi_text_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    FILE* f = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::string out;
    const std::string command = std::string("iconv -f ") + from + " -t " + to + " " + path;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    std::remove(path);
    return out;
}

TEST(AnsiText, BothWaysMatchIconvOfTheCodePage) {
    G_AnsiCodePage = 1252;
    const std::string ansi = "Caf\xE9 \x80 5\xB0";
    BYTE field[34];
    ASSERT_TRUE(AnsiToUtf16Field(reinterpret_cast<const BYTE*>(ansi.c_str()), 33, field, sizeof field));
    const std::string wide = Iconv(ansi, "CP1252", "UTF-16LE");
    ASSERT_EQ(wide.size(), 2 * ansi.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), wide.size()), wide);
    EXPECT_EQ(field[6] | field[7] << 8, 0x00E9);   // 0xE9 is U+00E9
    EXPECT_EQ(field[10] | field[11] << 8, 0x20AC); // 0x80 is U+20AC

    BYTE back[33];
    ASSERT_TRUE(Utf16FieldToAnsi(field, sizeof field, back, sizeof back));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), Iconv(wide, "UTF-16LE", "CP1252"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), ansi);
}

TEST(AnsiText, NarrowingStopsAtTheZeroWordTheFieldAndTheText) {
    G_AnsiCodePage = 1252;
    const BYTE field[8] = {'A', 0, 'B', 0, 0, 0, 'C', 0};
    BYTE text[8];
    std::memset(text, 0x5A, sizeof text);
    ASSERT_TRUE(Utf16FieldToAnsi(field, sizeof field, text, sizeof text));
    EXPECT_STREQ(reinterpret_cast<char*>(text), "AB");
    EXPECT_EQ(text[7], 0); // the rest cleared
    // No zero word within the field: its own units only.
    const BYTE full[6] = {'x', 0, 'y', 0, 'z', 0};
    ASSERT_TRUE(Utf16FieldToAnsi(full, sizeof full, text, sizeof text));
    EXPECT_STREQ(reinterpret_cast<char*>(text), "xyz");
    // A text of three bytes holds two characters and the zero.
    BYTE small[3];
    ASSERT_TRUE(Utf16FieldToAnsi(full, sizeof full, small, sizeof small));
    EXPECT_STREQ(reinterpret_cast<char*>(small), "xy");
    // A character the code page lacks (U+4E2D): nothing.
    const BYTE cjk[4] = {0x2D, 0x4E, 0, 0};
    EXPECT_FALSE(Utf16FieldToAnsi(cjk, sizeof cjk, text, sizeof text));
    EXPECT_EQ(text[0], 0);
}

} // namespace

} // namespace ansi_text_tests
