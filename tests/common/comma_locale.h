// The comma-decimal locale de_DE.UTF-8 for the calling thread while in scope; the install step of
// ./quillon generates it. A test asserts `active()`: without the locale it fails, it does not skip.
#pragma once

#include <locale.h>

class CommaDecimalLocale {
  public:
    static constexpr const char* kName = "de_DE.UTF-8";
    CommaDecimalLocale() : m_locale(newlocale(LC_ALL_MASK, kName, locale_t(0))) {
        if (m_locale) m_old = uselocale(m_locale);
    }
    ~CommaDecimalLocale() {
        if (!m_locale) return;
        uselocale(m_old);
        freelocale(m_locale);
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;
    bool active() const { return m_locale != locale_t(0); }

  private:
    locale_t m_locale;
    locale_t m_old = locale_t(0);
};
