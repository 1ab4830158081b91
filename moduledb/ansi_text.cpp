/*
 * Converts text between the current code page and fixed-size UTF-16LE fields by way of iconv. Both
 * public functions clear the destination first, so a failed conversion leaves it all zero; Convert
 * then builds the whole result in a vector and the part that fits is copied in front of the
 * closing zero. G_AnsiCodePage is read at each conversion, so a change applies from the next call.
 */
#include "moduledb/ansi_text.h"

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

int G_AnsiCodePage = 1252;

namespace {

// The whole text in the other encoding (UTF-16LE from the code page, or back), or false.
bool Convert(const char* text, std::size_t length, std::vector<char>* out, bool toUtf16 = true) {
    const std::string page = "CP" + std::to_string(G_AnsiCodePage);
    iconv_t cd = toUtf16 ? iconv_open("UTF-16LE", page.c_str()) : iconv_open(page.c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out->assign(4 * length + 4, 0);
    char* in = const_cast<char*>(text);
    std::size_t inLeft = length;
    char* dst = out->data();
    std::size_t dstLeft = out->size();
    const std::size_t done = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    // The second call has no input and flushes what the converter still holds. A malformed or
    // cut-off sequence fails the whole text.
    const bool ok = done != static_cast<std::size_t>(-1) && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == 0;
    iconv_close(cd);
    out->resize(out->size() - dstLeft);
    return ok;
}

} // namespace

bool AnsiToUtf16Field(const BYTE* text, int textSize, BYTE* field, int fieldSize) {
    if (fieldSize <= 0) return false;
    std::memset(field, 0, static_cast<std::size_t>(fieldSize));
    if (textSize <= 0) return true;
    const auto* ansi = reinterpret_cast<const char*>(text);
    std::vector<char> wide;
    if (!Convert(ansi, strnlen(ansi, static_cast<std::size_t>(textSize)), &wide)) return false;

    // A 7-byte field gives (7 - 2) / 2 * 2 = 4 bytes, two units and their zero; the odd last byte
    // stays zero.
    std::size_t room = static_cast<std::size_t>((fieldSize - 2) / 2) * 2; // whole units before the zero
    if (fieldSize < 2) room = 0;
    std::size_t n = std::min(room, wide.size());
    if (n >= 2 && n < wide.size()) {
        const unsigned last = static_cast<BYTE>(wide[n - 2]) | (static_cast<BYTE>(wide[n - 1]) << 8);
        if (last >= 0xD800 && last <= 0xDBFF) n -= 2; // a high surrogate without its partner
    }
    std::memcpy(field, wide.data(), n);
    return true;
}

bool Utf16FieldToAnsi(const BYTE* field, int fieldSize, BYTE* text, int textSize) {
    if (textSize <= 0) return false;
    std::memset(text, 0, static_cast<std::size_t>(textSize));
    std::size_t units = 0;
    // Stops at a zero unit or at the field's end, ignoring an odd last byte. The max keeps a
    // negative size from becoming a huge unsigned one.
    while (2 * units + 1 < static_cast<std::size_t>(std::max(fieldSize, 0)) &&
           (field[2 * units] | field[2 * units + 1]) != 0)
        ++units;
    if (units == 0) return true;
    std::vector<char> ansi;
    if (!Convert(reinterpret_cast<const char*>(field), 2 * units, &ansi, false)) return false;
    std::memcpy(text, ansi.data(), std::min(ansi.size(), static_cast<std::size_t>(textSize - 1)));
    return true;
}
