// Group numbers of the broadcast text commands ("zp", "zm").
#pragma once

// Whether the text commands can name group index g: two digits hold its number g + 1 (-1, "00",
// names every group). A group they cannot name is reached member by member.
inline bool TextCommandsReachGroup(int g) {
    return g >= -1 && g <= 98;
}
