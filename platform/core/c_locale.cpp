// The C locale for the calling thread only, for the length of one call.
#include "platform/c_locale.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale() {
    // Static initialisation creates the locale once, even with several threads; the handle is
    // never freed, so InCLocale and StrtodInCLocale can share it.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

class InCLocale {
  public:
    // uselocale returns the locale the thread had before, which the destructor puts back.
    InCLocale() : m_old(uselocale(CLocale())) {}
    ~InCLocale() { uselocale(m_old); }
    InCLocale(const InCLocale&) = delete;
    InCLocale& operator=(const InCLocale&) = delete;

  private:
    locale_t m_old;
};

} // namespace

std::string FormatInCLocale(const char* format, ...) {
    const InCLocale c;
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs a copy taken beforehand.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The extra byte is for the NUL, which lands on the string's own terminator.
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

double StrtodInCLocale(const char* text, char** end) {
    return strtod_l(text, end, CLocale());
}
