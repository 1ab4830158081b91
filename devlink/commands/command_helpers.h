// Helpers shared by the command families: text formatting, frames, the send-and-wait pattern.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"

namespace ctrl_zol::commands {

// printf-style formatting into a string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A char argument as C's "%x" prints it (sign-extended).
inline unsigned HexOf(char c) {
    return static_cast<unsigned>(static_cast<int>(c));
}
inline uint8_t Byte(char c) {
    return static_cast<uint8_t>(c);
}
inline uint8_t Lo(int v) {
    return static_cast<uint8_t>(v & 0xFF);
}
inline uint8_t Hi(int v) {
    return static_cast<uint8_t>((v >> 8) & 0xFF);
}

inline bool ValidId(int id) {
    return id >= 0 && id <= 14;
}

// PLOX boards: 8, 9 and 11 (Mcto) in the low 7 bits; the empty style 255 passes as well.
inline bool IsPlox(uint8_t style) {
    const uint8_t family = style & 0x7F;
    return style == 0xFF || family == 8 || family == 9 || family == 11;
}

// Fade byte of PLOX_Ali_FadeTime: trunc(log10(s) x 255), 1 s taken as 1.5 s, out of range as 3 s.
uint8_t FadeValue(int seconds);

// Data bytes x, y after sub-command 67 of RUV_FrameMemByPass (mode 0-2) and its trace prefix format
// (port, ID); false for any other mode.
bool FrameMemByPassMode(unsigned mode, uint8_t& x, uint8_t& y, const char*& prefixFormat);

// CommandFrame to module `id` (its low nibble) in `group` (low nibble of the address byte).
std::vector<uint8_t> Frame(int id, int group, std::initializer_list<uint8_t> data, uint8_t trailing);
std::vector<uint8_t> Frame(int id, int group, const std::vector<uint8_t>& data, uint8_t trailing);

// The image adjustment of a PLOX board, both link kinds: item 0-14's register and the value to window
// `window` (55 AA A ~A 02 FD register value 00); empty for an item outside 0-14.
std::vector<uint8_t> AdjustmentFrame(int id, int window, int item, int value);
// The board stores its current image adjustments in flash: 55 AA A ~A 01 FE 1B 00.
std::vector<uint8_t> AdjustmentToFlashFrame(int id);

// Announces the 5-byte acknowledgement and sends the frame.
void SendAnnounced(CZOL_Net& net, const std::vector<uint8_t>& frame);
// Announces the acknowledgement, sends, and waits for it (reply kind 1); the wait's result.
int SendAcked(CZOL_Net& net, const std::vector<uint8_t>& frame, int id, int timeoutMs);
// Reads a reply of `length` bytes after a send (ReadDataEx) into `out`; the count held, 0 when none.
int ReadReply(CZOL_Net& net, uint8_t* out, int length, int id, int polls);

// Length of the group-B answer to the signal query: head, five status bytes, their sum.
constexpr int kSignalAnswerLength = 12;
// Length of the answer module `id` gives to the signal query, by its board class and style: 12, 16
// or 17 bytes (the status bytes and their sum at the same places).
int SignalQueryReplyLength(const CZOL_Net& net, int id);
// Window `window`'s signal in that answer, by the module's family: 1 a signal, 0 none, -1 not checked.
// An answer that fails the frame test tells nothing and counts as a signal.
int SignalOfAnswer(const uint8_t* reply, int id, int family, int window);

// Per-command trace line: label followed by the command's name.
void TraceLine(CZOL_Net& net, const std::string& label, const char* name);
// "IP:%s ID%2d Process%2d---"
std::string ProcessLabel(const CZOL_Net& net, int id, int P);
// "IP:%s ID%2d ---"
std::string IdLabel(const CZOL_Net& net, int id);

// Style and board-state byte of an ID; 255 (every module) reads the broadcast entry 15.
bool BoardOf(const CZOL_Net& net, int id, uint8_t& style, uint8_t& boardState);

} // namespace ctrl_zol::commands
