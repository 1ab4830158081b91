/*
 * Runs IsPlainAsciiName over a small table: it must return 1 for an empty name or one made of
 * bytes 32 to 127, and 0 otherwise.
 */
#include <gtest/gtest.h>

#include "presets/plain_ascii_name.h"

namespace plain_ascii_name_tests {

TEST(PlainAsciiName, OnlyCodesFrom32To127Pass) {
    struct Case {
        std::string text;
        int plain;
    };
    const Case cases[] = {
        {"", 1},          {"Show 1", 1}, {"~\x7f", 1},
        {"tab\there", 0}, {"line\n", 0}, {"caf\xc3\xa9", 0}, // UTF-8 bytes are 128 and above
        {"\x80", 0},      {"\xff", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainAsciiName(c.text), c.plain) << c.text;
}

} // namespace plain_ascii_name_tests
