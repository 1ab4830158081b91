/*
 * Converts text between UTF-8, UTF-16 and a single-byte code page that differs from Latin-1 in
 * 0x80 to 0x9F. One table serves both directions: it is indexed by byte on the way out and
 * searched on the way back. Decoding UTF-8 never stops at bad input; what is malformed or has no
 * byte in the code page becomes a question mark.
 */
#include "platform/ansi_code_page.h"

namespace {

// 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes, which covers values below 0x10000 and so the whole code page: 0x20AC
// becomes E2 82 AC.
void PutUtf8(char32_t c, std::string* out) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// The character at `i` (advanced past it), or U+FFFD for a malformed or overlong sequence.
char32_t NextUtf8(std::string_view s, std::size_t* i) {
    const auto lead = static_cast<unsigned char>(s[(*i)++]);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, c = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < more; ++k) {
        // The unfitting byte is not consumed but read as the next character, so C3 41 gives U+FFFD
        // and then "A".
        if (*i >= s.size() || (static_cast<unsigned char>(s[*i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[(*i)++]) & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Refuses values that a shorter form could hold: C0 80 decodes to 0, below the least value
    // 0x80 for two bytes.
    return c < kLeast[more] || c > 0x10FFFF ? 0xFFFD : c;
}

} // namespace

char32_t AnsiToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

int UnicodeToAnsi(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return int(ch);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == ch) return 0x80 + k;
    // No byte stands for this character; TextToAnsi tests for the negative value.
    return -1;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
    std::u16string out;
    out.reserve(ansi.size());
    for (const char b : ansi)
        out.push_back(static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(b))));
    return out;
}

std::string AnsiToText(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() * 3);
    for (const char b : ansi)
        PutUtf8(AnsiToUnicode(static_cast<unsigned char>(b)), &out);
    return out;
}

std::string TextToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const int b = UnicodeToAnsi(NextUtf8(text, &i));
        out.push_back(b < 0 ? '?' : char(b));
    }
    return out;
}
