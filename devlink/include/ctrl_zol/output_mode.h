// Output modes of the window placement commands: output size by mode code, and the start offset
// that the older boards add to window coordinates.
#pragma once

namespace ctrl_zol {

struct OutputModeSize {
    int width;
    int height;
};

constexpr int kOutputModeLast = 100;

// Width x height in pixels by mode code 0..100; 0 x 0 where a mode has no size.
extern const OutputModeSize OutputModeTable[kOutputModeLast + 1];

// The size of `mode`, 0 x 0 for a code without a size or outside 1..100.
OutputModeSize OutputModeOf(int mode);

// Start offset of an output mode on the boards that add one: x, y and a height change.
struct ModeSourceOffset {
    int x;
    int y;
    int height;
};

// The offset of `mode`; false (and a zero offset) when the mode has no entry.
bool ModeSourceOffsetOf(int mode, ModeSourceOffset& out);

} // namespace ctrl_zol
