// The module's 8-bit code page both ways: a table of bytes, every byte against Python's cp1252 codec,
// and the UTF-8 texts of the controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/ansi_code_page.h"

namespace ansi_code_page_tests {

namespace {

// The bytes the code page leaves undefined.
constexpr unsigned char kUndefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool IsUndefined(int b) {
    for (const unsigned char u : kUndefined)
        if (u == b) return true;
    return false;
}

// Python's cp1252 decoding of bytes 1-255: the code point, or -1 where the codec refuses the byte.
std::map<int, long> PythonCp1252() {
    const std::string cmd = std::string(DEBIAN_PYTHON) +
                            " -c \"\nfor b in range(1, 256):\n"
                            "    try: print(b, ord(bytes([b]).decode('cp1252')))\n"
                            "    except UnicodeDecodeError: print(b, -1)\n\"";
    std::map<int, long> out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        int b = 0;
        long c = 0;
        while (std::fscanf(p, "%d %ld", &b, &c) == 2)
            out[b] = c;
        pclose(p);
    }
    return out;
}

} // namespace

TEST(AnsiCodePage, BytesAndTheirCharacters) {
    const struct {
        unsigned char byte;
        char32_t ch;
        const char* utf8;
    } cases[] = {
        {0x41, U'A', "A"},
        {0x7F, 0x7F, "\x7F"},
        {0x80, 0x20AC, "\xE2\x82\xAC"}, // euro sign
        {0x81, 0x0081, "\xC2\x81"},     // undefined: kept as the C1 control
        {0x82, 0x201A, "\xE2\x80\x9A"},
        {0x83, 0x0192, "\xC6\x92"},
        {0x8A, 0x0160, "\xC5\xA0"},
        {0x8D, 0x008D, "\xC2\x8D"},
        {0x8F, 0x008F, "\xC2\x8F"},
        {0x90, 0x0090, "\xC2\x90"},
        {0x92, 0x2019, "\xE2\x80\x99"},
        {0x99, 0x2122, "\xE2\x84\xA2"},
        {0x9D, 0x009D, "\xC2\x9D"},
        {0x9F, 0x0178, "\xC5\xB8"},
        {0xA0, 0x00A0, "\xC2\xA0"},
        {0xE9, 0x00E9, "\xC3\xA9"},
        {0xFF, 0x00FF, "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        const std::string ansi(1, char(c.byte));
        EXPECT_EQ(AnsiToUnicode(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(UnicodeToAnsi(c.ch), c.byte) << int(c.byte);
        EXPECT_EQ(AnsiToText(ansi), c.utf8) << int(c.byte);
        EXPECT_EQ(AnsiToUtf16(ansi), std::u16string(1, char16_t(c.ch))) << int(c.byte);
        EXPECT_EQ(TextToAnsi(c.utf8), ansi) << int(c.byte);
    }
}

// Every byte the codec defines has the codec's character; the five it refuses keep their value.
TEST(AnsiCodePage, EveryByteAgreesWithPythonsCodec) {
    const std::map<int, long> python = PythonCp1252();
    ASSERT_EQ(python.size(), 255u) << "no answer from " << DEBIAN_PYTHON;
    for (const auto& [b, ch] : python) {
        if (IsUndefined(b)) {
            EXPECT_EQ(ch, -1) << b;
            EXPECT_EQ(AnsiToUnicode(static_cast<unsigned char>(b)), char32_t(b)) << b;
        } else {
            EXPECT_EQ(long(AnsiToUnicode(static_cast<unsigned char>(b))), ch) << b;
        }
    }
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(TextToAnsi(AnsiToText(all)), all);
}

TEST(AnsiCodePage, CharactersWithoutAByteReadAsQuestionMarks) {
    const struct {
        const char* utf8;
        const char* ansi;
    } cases[] = {
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},
        {"\xC4\x80", "?"},             // U+0100
        {"\xC2\x82", "?"},             // a C1 control the code page puts elsewhere
        {"x\xF0\x9F\x98\x80y", "x?y"}, // outside the BMP: one character
        {"\xE2\x82", "?"},             // cut short
        {"\x80", "?"},                 // a lone continuation byte
        {"\xC0\xAF", "?"},             // overlong '/'
        {"\xED\xA0\x80", "?"},         // a surrogate
        {"\xF4\x90\x80\x80", "?"},     // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToAnsi(c.utf8), c.ansi) << c.utf8;
    EXPECT_EQ(UnicodeToAnsi(0x0100), -1);
    EXPECT_EQ(UnicodeToAnsi(0x0080), -1);
}

} // namespace ansi_code_page_tests
