// A module's pending image swap (B_SwapImages) and the Brennic map-structure block.
#pragma once

// B_SwapImages: [0] 1 while a swap waits for its target, [1] the source image slot.
constexpr int kSwapPending = 0, kSwapSource = 1;
// The source slot of no swap: a value no image slot has.
constexpr int kSwapSourceNone = 99;

// B_BrennicBytes: the three-byte block of RUV_ANY type 41 (video channel, then map structure).
constexpr int kVideoChannelByte = 0, kMapStructureByte = 1;

// Ends a pending swap of the module: the source window's swap-armed flag, then the record.
void CancelPendingSwap(int link, int id);
