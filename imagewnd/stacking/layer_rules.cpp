// Pair and quad rules of the family-17 layer list.
#include "imagewnd/stacking/layer_rules.h"

#include <algorithm>

namespace {

// Images 0 and 1 form pair 0, 2 and 3 pair 1, and so on; Quad groups by four in the same way, so
// image 5 is in pair 2 and quad 1.
int Pair(int image) {
    return image / 2;
}
int Quad(int image) {
    return image / 4;
}
int Partner(int image) {
    return image ^ 1;
}

bool IsTwoImageType(int subType) {
    return subType == 0 || subType == 8 || subType == 16;
}

bool IsFourImageType(int subType) {
    switch (subType) {
    case 2:
    case 3:
    case 4:
    case 10:
    case 12:
    case 18:
    case 20:
    case 64:
    case 65:
        return true;
    default:
        return false;
    }
}

// The two blocks must not overlap, as swap_ranges requires; callers use 0 and 2 with length 2, or
// 0 and 4 with length 4.
void SwapBlocks(LayerList& order, int first, int second, int length) {
    std::swap_ranges(order + first, order + first + length, order + second);
}

// The pair rule within the four positions from `base`: image goes to `base` (up) or base + 3 (down).
bool PairRuleUp(LayerList& order, int base, int image) {
    BYTE* p = order + base;
    // With the partner on top, only these two positions change: 1, 0, 2, 3 with image 0 becomes 0,
    // 1, 2, 3.
    if (p[0] == Partner(image)) {
        p[1] = p[0];
        p[0] = static_cast<BYTE>(image);
        return true;
    }
    // An image in the lower pair brings its partner along, and the former upper pair moves down in
    // its old order: 0, 1, 2, 3 with image 3 becomes 3, 2, 0, 1.
    int other;
    if (p[2] == image)
        other = p[3];
    else if (p[3] == image)
        other = p[2];
    else
        return false;
    const BYTE kept[2] = {p[0], p[1]};
    p[0] = static_cast<BYTE>(image);
    p[1] = static_cast<BYTE>(other);
    p[2] = kept[0];
    p[3] = kept[1];
    return true;
}

// Mirror of PairRuleUp. With image 2, 0, 1, 2, 3 becomes 0, 1, 3, 2; with image 0 it becomes 2, 3,
// 1, 0, the partner staying just above the image.
bool PairRuleDown(LayerList& order, int base, int image) {
    BYTE* p = order + base;
    if (p[3] == Partner(image)) {
        p[2] = p[3];
        p[3] = static_cast<BYTE>(image);
        return true;
    }
    int other;
    if (p[0] == image)
        other = p[1];
    else if (p[1] == image)
        other = p[0];
    else
        return false;
    const BYTE kept[2] = {p[2], p[3]};
    p[2] = static_cast<BYTE>(other);
    p[3] = static_cast<BYTE>(image);
    p[0] = kept[0];
    p[1] = kept[1];
    return true;
}

} // namespace

// Moves the image to position 0 under its subtype's rule. Edits go to a copy that is written back
// only on success, so a false result leaves the caller's list as it was.
bool BringUpInLayerList(LayerList& order, int subType, int image) {
    if (order[0] == image) return true;
    if (IsTwoImageType(subType)) {
        if (order[1] != image) return false;
        order[1] = order[0];
        order[0] = static_cast<BYTE>(image);
        return true;
    }
    LayerList work;
    std::copy(order, order + 8, work);
    if (subType == 1) {
        // Pairs stay together: 0, 1, 2, 3 with image 3 first becomes 2, 3, 0, 1, and the exchange
        // below then gives 3, 2, 0, 1.
        if (Pair(work[0]) != Pair(image)) SwapBlocks(work, 0, 2, 2);
        if (work[0] != image) {
            if (work[1] != image) return false;
            work[1] = work[0];
            work[0] = static_cast<BYTE>(image);
        }
    } else {
        // The image's block of four comes forward before the pair rule runs inside it. Image 6 in
        // 0 to 7 gives 4, 5, 6, 7, 0, 1, 2, 3 and then 6, 7, 4, 5, 0, 1, 2, 3.
        if (Quad(work[0]) != Quad(image)) SwapBlocks(work, 0, 4, 4);
        if (!PairRuleUp(work, 0, image)) return false;
    }
    std::copy(work, work + 8, order);
    return true;
}

bool SendDownInLayerList(LayerList& order, int subType, int image, int count) {
    // Clamping keeps count - 1 a valid index even for a count of 0 or above 8. The count serves
    // only the test for an image already last; the subtype decides which positions move.
    count = std::clamp(count, 1, 8);
    if (order[count - 1] == image) return true;
    LayerList work;
    std::copy(order, order + 8, work);
    if (IsTwoImageType(subType)) {
        if (work[0] != image) return false;
        work[0] = work[1];
        work[1] = static_cast<BYTE>(image);
    } else if (subType == 1) {
        // The mirrored pair move: 0, 1, 2, 3 with image 0 becomes 2, 3, 0, 1 and ends as 2, 3, 1,
        // 0.
        if (Pair(work[3]) != Pair(image)) SwapBlocks(work, 0, 2, 2);
        if (work[3] != image) {
            if (work[2] != image) return false;
            work[2] = work[3];
            work[3] = static_cast<BYTE>(image);
        }
    } else if (IsFourImageType(subType)) {
        if (!PairRuleDown(work, 0, image)) return false;
    } else {
        // Here the image's block goes to positions 4 to 7 first. Image 1 in 0 to 7 ends as 4, 5,
        // 6, 7, 2, 3, 0, 1.
        if (Quad(work[7]) != Quad(image)) SwapBlocks(work, 0, 4, 4);
        if (!PairRuleDown(work, 4, image)) return false;
    }
    std::copy(work, work + 8, order);
    return true;
}

// Ignores pairs and shifts the entries ahead of the image down by one: 2, 0, 3, 1 with image 3
// becomes 3, 2, 0, 1. An image beyond the first four positions gives false and no change.
bool MoveToFrontOfTopQuad(LayerList& order, int image) {
    for (int k = 0; k < 4; ++k) {
        if (order[k] != image) continue;
        for (int j = k; j > 0; --j)
            order[j] = order[j - 1];
        order[0] = static_cast<BYTE>(image);
        return true;
    }
    return false;
}

// Tells BringToTop how to go on while image fs is kept behind in full screen. Subtypes 5, 6 and 7
// may write into the caller's list directly, without a working copy.
FullScreenCase FullScreenLayerCase(LayerList& order, int subType, int image, int fs) {
    // Only the side of the boundary counts, so images 2 and 3 compare equal, while 1 and 2 differ.
    const bool samePair = (image < 2) == (fs < 2);
    const bool sameHalf = (image < 4) == (fs < 4);
    auto writePair = [&](int position) {
        order[position] = static_cast<BYTE>(image);
        order[position + 1] = static_cast<BYTE>(Partner(image));
    };
    switch (subType) {
    case 0:
    case 8:
    case 16:
        return FullScreenCase::Stop;
    case 1:
    case 2:
    case 10:
    case 12:
    case 18:
    case 20:
    case 64:
    case 65:
        return samePair ? FullScreenCase::Stop : FullScreenCase::LayerRule;
    case 3:
    case 4:
        return samePair ? FullScreenCase::RestackAndStop : FullScreenCase::LayerRule;
    case 5:
    case 6:
        if (!sameHalf) return FullScreenCase::LayerRule;
        writePair(subType == 5 ? 4 : 2);
        return FullScreenCase::RestackAndStop;
    case 7:
        if (!sameHalf) return FullScreenCase::LayerRule;
        if (image < 4) {
            if ((image < 2 && fs >= 2) || (image >= 2 && fs < 2)) writePair(4);
        } else {
            if ((image < 6 && fs >= 6) || (image >= 6 && fs < 6)) writePair(4);
        }
        return FullScreenCase::RestackSendStop;
    default:
        return FullScreenCase::LayerRule;
    }
}
