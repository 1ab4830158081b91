// Sizes of the layer's window frames, caption and menu bar in pixels: the one source of the
// non-client model (GetSystemMetrics) and of the monitor information of the module database.
#pragma once

namespace frame_metrics {

constexpr int kSizingFrame = 3; // a sizing or dialog frame, each side
constexpr int kBorder = 1;      // a thin border, each side
constexpr int kCaption = 19;
constexpr int kMenu = 19;

} // namespace frame_metrics
