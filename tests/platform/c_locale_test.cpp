/*
 * Checks that number formatting and parsing keep the decimal point while the thread's locale uses
 * a comma, and that this locale is in force again afterwards.
 */
#include "platform/c_number_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/comma_locale.h"

namespace c_locale_tests {

namespace {

std::string Printf(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

} // namespace

TEST(CLocale, NumbersKeepTheirPointUnderACommaLocale) {
    const CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active()) << CommaDecimalLocale::kName << " is missing: ./quillon test generates it";
    // Plain snprintf must give the comma first; otherwise the checks below would pass without
    // testing anything.
    ASSERT_EQ(Printf(1.5), "1,50") << "the locale is in force";
    EXPECT_EQ(CFormat("%.1f kHz, %d, %s", 31.5, 7, "x"), "31.5 kHz, 7, x");
    EXPECT_EQ(CFormat("%s", std::string(300, 'a').c_str()), std::string(300, 'a')); // no fixed buffer
    EXPECT_EQ(CFormat("%s", ""), "");
    EXPECT_DOUBLE_EQ(CTextDouble("2.25;"), 2.25);
    EXPECT_EQ(Printf(1.5), "1,50") << "the thread's locale is back after each call";
}

} // namespace c_locale_tests
