// Checks and texts shared by the CCOM command files: ID and window ranges, families, the trace prefix.
#pragma once

#include <cstdint>
#include <string>

#include "../commands/command_helpers.h"
#include "ctrl_zol/ccom.h"

namespace ctrl_zol::ccom {

inline uint8_t B(int v) {
    return static_cast<uint8_t>(v & 0xFF);
}
// Commands without a family gate reach IDs 0-15 (15: every module).
inline bool AnyId(int id) {
    return id >= 0 && id <= 15;
}
inline bool ModuleId(int id) {
    return id >= 0 && id <= 14;
}
inline bool Window(int w) {
    return w >= 0 && w <= 3;
}
inline int Family(uint8_t style) {
    return style & 0x7F;
}
// The PLOX gate: families 8, 9, 11 and the unknown style, on IDs 0-14.
inline bool PloxGate(const CCOM& c, int id) {
    return ModuleId(id) && commands::IsPlox(c.m_Style[id]);
}
// "COM:%d ID:%2d ---"
inline std::string IdPrefix(int port, int id) {
    return commands::Format("COM:%d ID:%2d ---", port, id);
}
// Sends `frame` and waits with Check_Return, once more when `resend` and the first wait failed.
inline int SendFrame(CCOM& c, const std::vector<uint8_t>& frame, int id, bool resend) {
    return c.SendChecked(frame.data(), static_cast<int>(frame.size()), id, resend);
}

} // namespace ctrl_zol::ccom
