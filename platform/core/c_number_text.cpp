/*
 * Formats and reads numbers the same way whatever locale the program has set. Formatting switches
 * the calling thread to the C locale for one call, while reading skips blanks and then parses
 * digits itself or through std::from_chars. Both double readers share one parser and differ in
 * what they accept after the number and in how they report failure.
 */
#include "platform/c_number_text.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char* SkipBlanks(const char* s) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v')
        ++s;
    return s;
}

// The C locale for this thread while it exists.
class CLocaleScope {
  public:
    CLocaleScope() : m_previous(uselocale(Locale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

  private:
    static locale_t Locale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t m_previous;
};

// A decimal number at s (sign first); the end of what was read, or null when none begins there.
const char* ReadDecimal(const char* s, double* value) {
    const bool negative = *s == '-';
    // from_chars takes no leading "+", so the sign is removed here and applied to the result.
    if (*s == '-' || *s == '+') ++s;
    // Demanding a digit, or a point and a digit, keeps out "inf", "nan" and a second sign as in
    // "+-5", which from_chars would accept.
    const bool digitFirst = std::isdigit(static_cast<unsigned char>(s[0])) ||
                            (s[0] == '.' && std::isdigit(static_cast<unsigned char>(s[1])));
    if (!digitFirst) return nullptr;
    double v = 0.0;
    const auto result = std::from_chars(s, s + std::strlen(s), v, std::chars_format::general);
    // A number out of range, such as "1e999", counts as unreadable and leaves *value alone.
    if (result.ec != std::errc() || !std::isfinite(v)) return nullptr;
    *value = negative ? -v : v;
    return result.ptr;
}

} // namespace

std::string CFormat(const char* format, ...) {
    const CLocaleScope c;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

int CTextInt(const char* text) {
    const char* s = SkipBlanks(text);
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    long long value = 0;
    // Past 2147483648 further digits are skipped without being added, so value peaks at
    // 21474836489 and cannot overflow.
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*s - '0');
    // The sign goes on before clamping, so "-2147483648" comes out exactly as INT_MIN.
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double CTextDouble(const char* text) {
    double value = 0.0;
    return ReadDecimal(SkipBlanks(text), &value) ? value : 0.0;
}

bool CTextWholeDouble(const std::string& text, double* value) {
    double v = 0.0;
    const char* end = ReadDecimal(SkipBlanks(text.c_str()), &v);
    // Blanks may follow the number but nothing else: "12 " passes, "12 x" fails.
    if (!end || *SkipBlanks(end) != '\0') return false;
    *value = v;
    return true;
}
