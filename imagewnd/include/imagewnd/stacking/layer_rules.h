// The family-17 layer list: image indices in z-order, position 0 on top, organised in pairs
// {0,1} {2,3} {4,5} {6,7} and quads {0-3} {4-7}.
#pragma once

#include "ctrl_zol/win_types.h"

using LayerList = BYTE[8];

// Brings image up to position 0 by the sub-type's pair and quad rules. A list that does not hold
// the image where the rule looks for it is left unchanged; false then.
bool BringUpInLayerList(LayerList& order, int subType, int image);
// Sends image down to the last position of a count-image list by the mirrored rules.
bool SendDownInLayerList(LayerList& order, int subType, int image, int count);
// Moves image to position 0 when it lies in positions 0-3, shifting the ones above it down.
bool MoveToFrontOfTopQuad(LayerList& order, int image);

// What bringing an image up does while its output shows a full-screen image behind the group.
enum class FullScreenCase {
    Stop,           // nothing changes
    LayerRule,      // the ordinary layer rule
    RestackAndStop, // the list as it is (possibly rewritten) is restacked without sending
    RestackSendStop // as RestackAndStop, with the call's own send mode
};
// The case of sub-type for image and full-screen image fs; rewrites positions 4-5 or 2-3 of
// the list where the case says so.
FullScreenCase FullScreenLayerCase(LayerList& order, int subType, int image, int fs);
