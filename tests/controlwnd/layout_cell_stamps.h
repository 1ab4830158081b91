// Which cells of the module layout window were drawn again after the stamp: SelectModule greys a
// module's cell and draws it anew, so the stamp in the cell's grey margin goes.
#pragma once

#include <QImage>

#include <vector>

#include "controlwnd/module_layout_wnd.h"
#include "startup/detection_state.h"

class LayoutCellStamps {
  public:
    explicit LayoutCellStamps(W_ModuleLayoutWnd& w) : w_(w) {
        for (int k = 0; k < Found(); ++k)
            w_.Picture().Image().setPixel(Spot(k), kStamp);
    }
    // The IDs of the shown link's found modules whose cell was drawn again, in found order.
    std::vector<int> Redrawn() const {
        std::vector<int> out;
        for (int k = 0; k < Found(); ++k)
            if (w_.Picture().Image().pixel(Spot(k)) != kStamp) out.push_back(G_FoundID[w_.m_nCom][k]);
        return out;
    }

  private:
    static constexpr QRgb kStamp = qRgb(1, 2, 3);
    int Found() const { return G_FoundCount[w_.m_nCom]; }
    // The bottom-right corner of the cell's grey margin.
    QPoint Spot(int k) const {
        const POINT c = w_.CellOf(k);
        return {W_ModuleLayoutWnd::kCellWidth * int(c.x) + 93,
                W_ModuleLayoutWnd::kCellHeight * int(c.y) + 69};
    }
    W_ModuleLayoutWnd& w_;
};
