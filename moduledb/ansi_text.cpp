#include "moduledb/ansi_text.h"

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

int G_AnsiCodePage = 1252;

namespace {

// The whole text in UTF-16LE, or false.
bool Convert(const char* text, std::size_t length, std::vector<char>* out) {
    const std::string from = "CP" + std::to_string(G_AnsiCodePage);
    iconv_t cd = iconv_open("UTF-16LE", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out->assign(4 * length + 4, 0);
    char* in = const_cast<char*>(text);
    std::size_t inLeft = length;
    char* dst = out->data();
    std::size_t dstLeft = out->size();
    const std::size_t done = iconv(cd, &in, &inLeft, &dst, &dstLeft);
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
