// Shared steps of the commands that read a data reply.
#pragma once

#include <vector>

#include "ctrl_zol/czol_net.h"

namespace ctrl_zol {

// Reads a reply of exactly `length` bytes into m_ReadData (m_ReadFileReturnlen = its length);
// false when it is short, missing, or longer than m_ReadData holds.
bool ReadReplyBytes(CZOL_Net& net, int id, int length, int polls);

// Command frame of group 0xF for module `id`.
std::vector<unsigned char> ExtendedFrame(int id, const unsigned char* data, std::size_t count);

} // namespace ctrl_zol
