// Number texts in the C locale while the process runs under a comma-decimal locale; the scroll
// position of a hand-handled scroll bar.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/c_number_text.h"
#include "platform/scroll_position.h"

namespace c_number_text_tests {

namespace {

// The process under de_DE.UTF-8 (from the install step) while it exists.
class GermanLocale {
  public:
    GermanLocale() : m_previous(std::setlocale(LC_ALL, nullptr)) {
        active = std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~GermanLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool active = false;

  private:
    std::string m_previous;
};

// Python's % of each value with each format, one line each.
std::vector<std::string> PythonTexts(const std::vector<const char*>& formats,
                                     const std::vector<double>& values) {
    std::string list;
    for (double v : values)
        list += CFormat("%.17g,", v);
    std::string cmd = std::string(DEBIAN_PYTHON) + " -c \"\nfor f in [";
    for (const char* f : formats)
        cmd += std::string("'") + f + "',";
    cmd += "]:\n    for v in [" + list + "]:\n        print(f % (int(v) if f == '%d' else v))\n\"";
    std::vector<std::string> out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            out.push_back(s);
        }
        pclose(p);
    }
    return out;
}

TEST(CNumberText, FormatsAsPythonUnderACommaLocale) {
    const GermanLocale german;
    ASSERT_TRUE(german.active) << "de_DE.UTF-8 is missing (locales, locale-gen)";
    char native[32];
    std::snprintf(native, sizeof native, "%.2f", 12.5);
    ASSERT_STREQ(native, "12,50") << "the process formats with a comma";
    const std::vector<const char*> formats = {"%d", "%.1f", "%.2f", "%.3f"};
    const std::vector<double> values = {0, 12.5, 10, 80, 99.995, -0.125, 1234567.891, 0.005, 100};
    const std::vector<std::string> python = PythonTexts(formats, values);
    ASSERT_EQ(python.size(), formats.size() * values.size()) << "no answer from " << DEBIAN_PYTHON;
    size_t k = 0;
    for (const char* f : formats)
        for (double v : values) {
            const std::string ours = std::string(f) == "%d" ? CFormat(f, int(v)) : CFormat(f, v);
            EXPECT_EQ(ours, python[k++]) << f << " " << v;
        }
    EXPECT_EQ(CFormat("%15s", "Crop"), std::string(11, ' ') + "Crop");
    EXPECT_EQ(CFormat("%d", 1234567), "1234567") << "no digit grouping";
}

TEST(CNumberText, ReadsWithAPointUnderACommaLocale) {
    const GermanLocale german;
    ASSERT_TRUE(german.active);
    ASSERT_EQ(std::atof("12,5"), 12.5) << "the process reads a comma";
    EXPECT_EQ(CTextDouble("12.5"), 12.5);
    EXPECT_EQ(CTextDouble("12,5"), 12.0) << "the point only";
    EXPECT_EQ(CTextInt("1.234"), 1);
    double v = 0;
    EXPECT_TRUE(CTextWholeDouble(" 12.5 ", &v));
    EXPECT_EQ(v, 12.5);
    for (const char* t : {"12,5", "", " ", "1.2.3", "5a", "nan", "1e999", "-"})
        EXPECT_FALSE(CTextWholeDouble(t, &v)) << '"' << t << '"';
    EXPECT_TRUE(CTextWholeDouble("-5", &v));
    EXPECT_EQ(v, -5);
}

// The conversions agree with the C library's atoi and atof wherever those are defined.
TEST(CNumberText, LeadingDigitsAsAtoiAndAtof) {
    const char* texts[] = {"0",   "42",  "-17", "+8",   "  13", "\t-2x",  "12abc", "3.75",
                           "-.5", ".25", "1e3", "2E-2", "7e",   "1.5.6",  "abc",   "",
                           "-",   "+-3", "- 4", "0010", "9.99", "-0.001", "5 6"};
    for (const char* t : texts) {
        EXPECT_EQ(CTextInt(t), std::atoi(t)) << '"' << t << '"';
        EXPECT_DOUBLE_EQ(CTextDouble(t), std::atof(t)) << '"' << t << '"';
    }
    // Beyond what atoi defines: out-of-range integers are held at the int limits; a rate that is not a
    // finite decimal number is 0.
    EXPECT_EQ(CTextInt("99999999999"), INT_MAX);
    EXPECT_EQ(CTextInt("-99999999999"), INT_MIN);
    EXPECT_EQ(CTextInt("-2147483648"), INT_MIN);
    for (const char* t : {"nan", "inf", "-infinity", "1e999", "0x10"})
        EXPECT_EQ(CTextDouble(t), 0.0) << t;
}

// Codes 0-8 of WM_HSCROLL: line 16, page 32 on 0 .. 128 from 48, thumb at 70. The edges (6, 7: the
// bar's "Left edge" and "Right edge", Home and End) keep the position, as SB_ENDSCROLL does.
TEST(ScrollPosition, StepsAndThumbClampedToTheRangeAndEveryOtherCodeKeeps) {
    const struct {
        unsigned code;
        int current, want;
    } cases[] = {{0, 48, 32}, {1, 48, 64}, {2, 48, 16}, {3, 48, 80}, {4, 48, 70},   {5, 48, 70},
                 {6, 48, 48}, {7, 48, 48}, {8, 48, 48}, {0, 10, 0},  {3, 120, 128}, {1, 128, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(ScrollPosition(c.code, 70, c.current, 16, 32, 0, 128), c.want)
            << c.code << " " << c.current;
    EXPECT_EQ(ScrollPosition(4, 500, 0, 1, 1, 0, 128), 128) << "a thumb beyond the range";
}

} // namespace

} // namespace c_number_text_tests
