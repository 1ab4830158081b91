/*
 * Reads an INI file into lines and writes it back in the encoding it came in. Loading detects a
 * mark, turns UTF-16LE into UTF-8 and notes the first line end; saving reverses those steps from
 * the encoding and line end stored in the ProfileText. Text without a mark passes through as plain
 * bytes, with no check or conversion.
 */
#include "profile_text.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace platform_detail {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LeMark[] = "\xFF\xFE";

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-16LE units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string FromUtf16Le(std::string_view bytes) {
    std::string out;
    // An odd last byte is ignored.
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char16_t {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step after it skips the second half.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(unit(i + 1)) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

void AppendUtf16Le(std::string& out, char32_t c) {
    auto put = [&](char32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    // Code points above 0xFFFF do not fit one unit and are split into a surrogate pair, the
    // reverse of the sum in FromUtf16Le.
    if (c >= 0x10000) {
        put(0xD800 + ((c - 0x10000) >> 10));
        put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        put(c);
    }
}

// UTF-8 to UTF-16LE; a byte that does not begin a valid sequence is taken as Latin-1.
std::string ToUtf16Le(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one.
        const std::size_t length = b < 0x80         ? 1
                                   : (b >> 5) == 6  ? 2
                                   : (b >> 4) == 14 ? 3
                                   : (b >> 3) == 30 ? 4
                                                    : 0;
        // The length test comes first, so a sequence cut off by the end of the text is never read
        // past it.
        bool valid = length > 0 && i + length <= text.size();
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each following byte adds six bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
            c = (c << 6) | (next & 0x3F);
        }
        // Only the lead byte is consumed, so the bytes after it are tried afresh: E9 41 gives
        // U+00E9 and then "A".
        if (!valid) {
            AppendUtf16Le(out, b);
            ++i;
            continue;
        }
        AppendUtf16Le(out, c);
        i += length;
    }
    return out;
}

} // namespace

bool LoadProfileText(const std::string& path, ProfileText& ini) {
    std::ifstream in(path, std::ios::binary);
    // ini is left untouched, so a freshly made one still describes an empty new file with CR LF
    // ends.
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // The mark must be recognised before the text is split, since line ends are searched for as
    // single bytes.
    if (text.starts_with(kUtf16LeMark)) {
        ini.encoding = ProfileEncoding::Utf16Le;
        text = FromUtf16Le(std::string_view(text).substr(2));
    } else if (text.starts_with(kUtf8Mark)) {
        ini.encoding = ProfileEncoding::Utf8Bom;
        text.erase(0, 3);
    }
    // A text with no line end keeps the eol that ini already had.
    const auto firstBreak = text.find_first_of("\r\n");
    if (firstBreak != std::string::npos)
        ini.eol = text[firstBreak] == '\n'                                         ? "\n"
                  : (firstBreak + 1 < text.size() && text[firstBreak + 1] == '\n') ? "\r\n"
                                                                                   : "\r";
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        ini.lines.push_back(text.substr(pos, end - pos));
        // CR LF is skipped as one break. Empty lines are kept, but a final line end adds no extra
        // line: "a\n\nb\n" gives "a", "" and "b".
        pos = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
    }
    return true;
}

bool SaveProfileText(const std::string& path, const ProfileText& ini) {
    std::string text;
    // The last line gets a line end even if the file had none, and mixed line ends all become
    // ini.eol.
    for (const auto& line : ini.lines)
        text += line + ini.eol;
    // Encoding comes after joining so that the line ends become UTF-16 too; the mark is already in
    // that form and goes in front unconverted.
    if (ini.encoding == ProfileEncoding::Utf16Le) text = kUtf16LeMark + ToUtf16Le(text);
    if (ini.encoding == ProfileEncoding::Utf8Bom) text = kUtf8Mark + text;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Flushing first lets a failed write, such as on a full disk, show in the stream state
    // returned below.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace platform_detail
