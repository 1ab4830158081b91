/*
 * Reduces the colours of uncompressed bitmaps to a small palette with an octree whose depth
 * follows the colour bits. AddImageColors feeds pixels to Insert, which adds them to leaf sums,
 * and calls MergeOne whenever the leaf count passes its limit. BuildPalette then averages the
 * leaves into palette entries, so it has to run after the images were added. The tree, the leaf
 * count and the per-level lists of inner nodes are shared state that persists between calls, so
 * several images can share one palette.
 */
#include "moduledb/bitmap/octree_quantizer.h"

#include <new>
#include <vector>

COctreeQuantizer::COctreeQuantizer(int maxColors, int colorBits) {
    // The unsigned cast turns a negative value into a huge one, so negatives also become 8. More
    // than 8 levels would make the shift in Insert negative.
    m_nColorBits = static_cast<unsigned>(colorBits) >= 8u ? 8 : colorBits;
    m_nOutputMaxColors = maxColors;
    // The tree keeps room for at least 16 leaves even when fewer colours are wanted; BuildPalette
    // does the last reduction.
    m_nMaxColors = maxColors < 16 ? 16 : maxColors;
}

COctreeQuantizer::~COctreeQuantizer() {
    Free(m_pTree);
}

void COctreeQuantizer::Free(Node* node) {
    if (!node) return;
    for (Node* c : node->child)
        Free(c);
    delete node;
}

bool COctreeQuantizer::Insert(BYTE r, BYTE g, BYTE b, BYTE a) {
    Node** slot = &m_pTree;
    for (int level = 0;; ++level) {
        if (!*slot) {
            Node* node = new (std::nothrow) Node;
            if (!node) return false;
            if (level == m_nColorBits) {
                node->leaf = true;
                ++m_nLeafCount;
            } else {
                // Inner nodes go to the front of their level's list, where MergeOne finds them.
                // Leaves are not listed.
                node->next = m_pReducible[level];
                m_pReducible[level] = node;
            }
            *slot = node;
        }
        Node* node = *slot;
        if (node->leaf) {
            ++node->pixelCount;
            node->red += r;
            node->green += g;
            node->blue += b;
            node->alpha += a;
            return true;
        }
        const int shift = 7 - level;
        // One bit of each channel picks the child, highest bit first. For r=200, g=100, b=50,
        // level 0 gives bits 1,0,0, child 4, and level 1 gives 1,1,0, child 6.
        const int index = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
        slot = &node->child[index];
    }
}

bool COctreeQuantizer::MergeOne() {
    // The deepest listed level goes first: an inner child would be listed one level further down,
    // so the children met here are leaves and their sums hold all the pixels below the node.
    int level = m_nColorBits - 1;
    while (level > 0 && !m_pReducible[level])
        --level;
    if (level < 0) return false;
    Node* node = m_pReducible[level];
    if (!node) return false;
    m_pReducible[level] = node->next;
    int children = 0;
    for (Node*& c : node->child) {
        if (!c) continue;
        node->red += c->red;
        node->green += c->green;
        node->blue += c->blue;
        node->alpha += c->alpha;
        node->pixelCount += c->pixelCount;
        Free(c);
        c = nullptr;
        ++children;
    }
    node->leaf = true;
    // The children go and the node itself becomes a leaf: three children lower the count by 2, a
    // single child by 0.
    m_nLeafCount -= children - 1;
    return true;
}

bool COctreeQuantizer::AddImageColors(const BYTE* dib) {
    if (!dib) return false;
    auto le32 = [dib](int at) {
        // The top byte is widened to unsigned before the shift, since shifting it into the sign
        // bit of an int is to be avoided.
        return static_cast<std::uint32_t>(dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) |
                                          (static_cast<std::uint32_t>(dib[at + 3]) << 24));
    };
    const int bits = dib[14] | (dib[15] << 8);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    const std::uint32_t headerSize = le32(0);
    const std::int64_t width = static_cast<std::int32_t>(le32(4));
    std::int64_t height = static_cast<std::int32_t>(le32(8));
    // A negative height marks a top-down bitmap. Rows are taken in memory order either way, so
    // only the number of rows matters.
    if (height < 0) height = -height;
    const std::uint32_t colors = le32(32);
    const BYTE* table = dib + headerSize;
    const BYTE* rows = table + static_cast<std::size_t>(colors) * 4;
    const std::int64_t stride = DibRowStride(width, bits);

    for (std::int64_t y = 0; y < height; ++y) {
        const BYTE* row = rows + y * stride;
        for (std::int64_t x = 0; x < width; ++x) {
            BYTE r, g, b, a;
            if (bits == 24) {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
                a = 0;
            } else {
                unsigned index;
                if (bits == 8)
                    index = row[x];
                else if (bits == 4)
                    index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
                else
                    index = (row[x >> 3] >> (7 - (x & 7))) & 1;
                // An index beyond the table stands for black.
                const BYTE* q = index < colors ? table + 4 * index : nullptr;
                b = q ? q[0] : 0;
                g = q ? q[1] : 0;
                r = q ? q[2] : 0;
                a = q ? q[3] : 0;
            }
            if (!Insert(r, g, b, a)) return false;
            // One merge may not lower the count, as with a single child, hence the loop.
            while (m_nLeafCount > m_nMaxColors)
                if (!MergeOne()) break;
        }
    }
    return true;
}

template <typename Visit> void COctreeQuantizer::VisitLeaves(const Node* node, Visit& visit) {
    if (!node) return;
    if (node->leaf) {
        visit(*node);
        return;
    }
    // Children are visited in index order, so leaves next to each other in the list tend to have
    // similar colours.
    for (const Node* c : node->child)
        VisitLeaves(c, visit);
}

void COctreeQuantizer::BuildPalette(RGBQUAD* palette) const {
    if (!palette) return;
    std::vector<Leaf> leaves;
    auto collect = [&leaves](const Node& n) {
        // Guards the divisions below against a leaf without pixels.
        const std::uint64_t c = n.pixelCount ? n.pixelCount : 1;
        leaves.push_back({RGBQUAD{static_cast<BYTE>(n.blue / c), static_cast<BYTE>(n.green / c),
                                  static_cast<BYTE>(n.red / c), static_cast<BYTE>(n.alpha / c)},
                          n.pixelCount});
    };
    VisitLeaves(m_pTree, collect);

    const std::size_t wanted = m_nOutputMaxColors > 0 ? static_cast<std::size_t>(m_nOutputMaxColors) : 0;
    // The leaves fit as they are. Entries past the last leaf are not written, so the caller must
    // preset them if it reads them.
    if (m_nOutputMaxColors >= 16 || leaves.size() <= wanted) {
        for (std::size_t i = 0; i < leaves.size(); ++i)
            palette[i] = leaves[i].color;
        return;
    }
    // Fewer than 16 colours wanted: pixel-count-weighted means of consecutive runs of leaves.
    const std::size_t total = leaves.size();
    for (std::size_t j = 0; j < wanted; ++j) {
        // Integer bounds split the leaves without gaps or overlap: 10 leaves into 4 entries gives
        // bounds 0, 2, 5, 7, 10.
        const std::size_t from = j * total / wanted;
        const std::size_t to = (j + 1) * total / wanted;
        std::uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
        for (std::size_t i = from; i < to; ++i) {
            const Leaf& l = leaves[i];
            r += l.color.rgbRed * l.count;
            g += l.color.rgbGreen * l.count;
            b += l.color.rgbBlue * l.count;
            a += l.color.rgbReserved * l.count;
            n += l.count;
        }
        if (n == 0) n = 1;
        palette[j] = RGBQUAD{static_cast<BYTE>(b / n), static_cast<BYTE>(g / n), static_cast<BYTE>(r / n),
                             static_cast<BYTE>(a / n)};
    }
}
