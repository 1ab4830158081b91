// Octree colour quantiser: derives a palette of at most a given number of colours from an image.
#pragma once

#include <cstdint>

#include "moduledb/bitmap/bitmap_image.h"

class COctreeQuantizer {
  public:
    COctreeQuantizer(int maxColors, int colorBits);
    virtual ~COctreeQuantizer();
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

    // Adds every pixel of a DIB block (information header, colour table, rows) of 1, 4, 8 or 24 bits.
    bool AddImageColors(const BYTE* dib);
    // Writes one entry per leaf (or the requested number when that is below 16); the array must hold
    // at least GetMaxColors() entries.
    void BuildPalette(RGBQUAD* palette) const;
    int GetLeafCount() const { return m_nLeafCount; }
    int GetMaxColors() const { return m_nMaxColors; }

  private:
    struct Node {
        bool leaf = false;
        std::uint64_t pixelCount = 0;
        // Wide sums: a full-size image would overflow 32 bits.
        std::uint64_t red = 0, green = 0, blue = 0, alpha = 0;
        Node* child[8] = {};
        Node* next = nullptr;
    };
    struct Leaf {
        RGBQUAD color;
        std::uint64_t count;
    };

    bool Insert(BYTE r, BYTE g, BYTE b, BYTE a);
    bool MergeOne();
    static void Free(Node* node);
    template <typename Visit> static void VisitLeaves(const Node* node, Visit& visit);

    Node* m_pTree = nullptr;
    int m_nLeafCount = 0;
    Node* m_pReducible[9] = {};
    int m_nMaxColors = 0;
    int m_nOutputMaxColors = 0;
    int m_nColorBits = 0;
};
