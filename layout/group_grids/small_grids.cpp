// "3x3", "3x4", "4x3" and "4x4": every member of the current group tiled on one common grid.
#include "controlwnd/control_wnd.h"
#include "group_grid_run.h"

namespace {

void RunSmallGrid(W_ControlWnd& w, const GridRule& rule, bool readsWindowHeight) {
    GroupGridRun run(w, readsWindowHeight);
    run.ForMembers([&](int, int id, int sid) {
        if (!run.StandardFilter(id)) return;
        run.PlaceImages(id, sid, rule, true);
        run.FinishMember(id, sid, GridFinish{});
    });
    run.End();
}

} // namespace

void W_ControlWnd::OnGroupLayout3x3() {
    RunSmallGrid(*this, Tile3x3, true);
}

void W_ControlWnd::OnGroupLayout3x4() {
    RunSmallGrid(*this, Tile3x4, true);
}

void W_ControlWnd::OnGroupLayout4x3() {
    RunSmallGrid(*this, Tile4x3, false);
}

void W_ControlWnd::OnGroupLayout4x4() {
    RunSmallGrid(*this, Tile4x4, false);
}
