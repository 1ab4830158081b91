// One run of a group grid command: the frame around the member walk, the member filters, the
// placement of one member's images by a tiling rule and the member finishing steps.
#pragma once

#include <functional>

#include "layout/group_grid_rules.h"
#include "optionpanel/cascade_chain.h"

class W_ControlWnd;
class W_ImageWnd;
struct tmodule;

// A module of a type-17 clock board, or of family 15 or 16: it may show a clock window.
bool GridClockCapable(int link, int id);

// Which finishing steps a path runs.
struct GridFinish {
    bool clock = true;            // clock box and clock reposition
    bool latest = true;           // the current ZOL-8000 module's "Latest"
    bool fade = true;             // fade time 10 around the move, product mode 2
    bool labelSend = true;        // the pending label states, product mode 2
    bool fourWindow = true;       // family 18: windows moved unsent, then one Cadrane_Pos
    bool series = true;           // families 8, 9, 11: the two series windows
    bool raiseFirst = false;      // each open window raised before it is re-placed ("2x2")
    bool relayout = false;        // the control window re-laid out around the member (4:3, 16:9)
    bool fourWindowEarly = false; // Cadrane_Pos right after the placement (16:9)
};

using GridRule = std::function<GridRates(const GridCell&)>;

class GroupGridRun {
  public:
    // Frame steps 1 to 5; readsWindowHeight for 3x3 and 3x4.
    GroupGridRun(W_ControlWnd& wnd, bool readsWindowHeight = false);
    // Frame steps 8 and 9.
    void End();
    bool Valid() const { return m_Valid; }

    // Every entry of the current output's group in table order, re-read before each member:
    // visit(position, id, sid) for entries that name a module, with `link` the member's own link
    // while it is visited (the current link again afterwards).
    void ForMembers(const std::function<void(int, int, int)>& visit) const;
    bool InChain(int id) const;
    // Types 19 and 20, type 18 without sub-type bit 7, excluded family-15 boards, the chain.
    bool StandardFilter(int id) const;
    static bool Excluded15(const tmodule& m);

    // The placement steps for each image of output sid of module id; rule gives the rates of an
    // image from the counter, which moves on once per placed image. A 0 x 0 output places nothing.
    void PlaceImages(int id, int sid, const GridRule& rule, bool skipOdd8);
    // The member finishing steps, in their order; `steps` says which run.
    void FinishMember(int id, int sid, const GridFinish& steps);
    void SendFourWindows(int id, int sid);

    GridCell Cell(int id, int sid) const;
    bool HasSize(int id, int sid) const;

    W_ControlWnd& w;
    mutable int link = 0;
    int n = 0;
    int Hc = 0;

  private:
    void ClockBox(int id, int sid);
    void ClockReposition(int id, int sid);
    void SeriesWindows(int id);
    int CurrentOutputGroup() const;

    bool m_Valid = false;
    int m_Remembered = 0;
    bool m_ChainOn = false;
    CascadeChain m_Chain{};
};
