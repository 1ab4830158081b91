// The label command's frame data as each family's form lays it out, for tests that check a label's
// text at the module byte for byte: where the text lies and what size and length byte a text of L
// bytes gives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace label_frame_forms {

// Whether `d` (the frame data, 0x64 and the window first) is type `type`'s label frame carrying `text`
// (16-bit text with the first byte of its 16-bit zero): family 13, 8: L | flag << 7, text from 9, then
// the size; family 15 (firmware after 0x20060101): text from 13, a zero after it; family 16, 8: L, text
// from 9, then four bytes; type 17: text from 10, a zero after it.
inline ::testing::AssertionResult CarriesText(int type, const std::vector<uint8_t>& d,
                                              const std::vector<uint8_t>& text) {
    const size_t L = text.size();
    size_t at = 0, size = 0;
    switch (type) {
    case 13:
        at = 9, size = L + 10;
        break;
    case 15:
        at = 13, size = L + 14;
        break;
    case 16:
        at = 9, size = L + 13;
        break;
    default:
        at = 10, size = L + 11;
        break;
    }
    if (d.size() != size)
        return ::testing::AssertionFailure() << "data size " << d.size() << ", not " << size;
    if (type == 13 && (d[8] & 0x7F) != L) return ::testing::AssertionFailure() << "L " << (d[8] & 0x7F);
    if (type == 16 && d[8] != L) return ::testing::AssertionFailure() << "L " << int(d[8]);
    if (std::vector<uint8_t>(d.begin() + long(at), d.begin() + long(at + L)) != text)
        return ::testing::AssertionFailure() << "other text bytes";
    return ::testing::AssertionSuccess();
}

} // namespace label_frame_forms
