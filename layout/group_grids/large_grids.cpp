// "5x5", "6x6", "7x7", "8x8" and "10x10": the group sorted into a kind, then tiled by the strip,
// main or plain path.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "group_grid_run.h"
#include "moduledb/tables/globals.h"

namespace {

// The kind belongs to the whole group, not to one module: a single matching member is enough to
// set it.
enum class Kind { Plain, ZOL8000, Ostrell, Strip };

// Column and row counts with the share of the output one cell takes. Each step in the tables below
// is about the reciprocal of its count, so a full row or column comes to roughly 1; change the two
// together.
struct Counts {
    int nc;
    double sc;
    int nr;
    double sr;
};

// A member whose first output carries the audio strip, or a family-15 board of the second variant.
bool StripMember(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return ((family == 13 || family == 15 || family == 16) && m.B_AudioChannel[0][3] == 1) ||
           (family == 15 && m.BoardVariant == 1);
}

// labelMark matters to WideStripRows alone, where it limits the number of rows.
struct Classification {
    Kind kind = Kind::Plain;
    bool labelMark = false;
};

// Looks through the members before any image is placed, because the counts of the grid depend on
// the group as a whole.
Classification Classify(const GroupGridRun& run) {
    bool zol = false, ostrell = false, strip = false;
    Classification c;
    run.ForMembers([&](int, int id, int) {
        const tmodule& m = G_Module[run.link][id];
        zol |= m.I_Style == 17;
        ostrell |= m.I_Style == 18;
        strip |= StripMember(m);
        // A board that passes this test also passes StripMember, so labelMark never comes without
        // Kind::Strip. One labelled image among the first four of output 0 is enough.
        if ((m.I_Style & 0x7F) == 15 && m.BoardVariant == 1)
            for (int i = 0; i < 4; ++i)
                if ((m.B_Image[0][i].I_Flags & 1) && (m.B_Image[0][i].I_LabelSize & 0x80)) c.labelMark = true;
    });
    // A mixed group follows this order of precedence: one strip member beside a type 17 module
    // puts the whole group on the strip path.
    c.kind = strip ? Kind::Strip : zol ? Kind::ZOL8000 : ostrell ? Kind::Ostrell : Kind::Plain;
    return c;
}

// Strip-path columns of 7x7, 8x8 and 10x10 by W0; outputs wider than the table take its last row.
void WideStripColumns(int W0, Counts& k) {
    if (W0 <= 800)
        k.nc = 3, k.sc = 0.3333;
    else if (W0 <= 1024)
        k.nc = 4, k.sc = 0.25;
    else if (W0 <= 1440)
        k.nc = 5, k.sc = 0.2;
    else if (W0 <= 1680)
        k.nc = 6, k.sc = 0.166666;
    else
        k.nc = 7, k.sc = 0.142857;
}

// With labelMark set, any height above 600 stops at four rows: a height of 1080 gives 4 rows
// instead of 6.
void WideStripRows(int H0, bool labelMark, Counts& k) {
    if (H0 <= 600)
        k.nr = 3, k.sr = 0.3333;
    else if (labelMark || H0 <= 768)
        k.nr = 4, k.sr = 0.25;
    else if (H0 <= 900)
        k.nr = 5, k.sr = 0.2;
    else if (H0 <= 1080)
        k.nr = 6, k.sr = 0.166666;
    else
        k.nr = 7, k.sr = 0.142857;
}

// Besides strip groups this serves plain 5x5 and 7x7 groups, which RunLargeGrid sends here and
// which keep the full 5 or 7 cells both ways.
Counts StripCounts(int grid, Kind kind, bool labelMark, int W0, int H0) {
    Counts k{5, 0.2, 5, 0.2};
    if (grid == 5) {
        // On narrow outputs a strip group loses columns while the rows stay at five, so 1024
        // pixels give 4 columns by 5 rows.
        if (kind != Kind::Plain && W0 <= 800) k.nc = 3, k.sc = 0.3333;
        if (kind != Kind::Plain && W0 > 800 && W0 <= 1024) k.nc = 4, k.sc = 0.25;
        return k;
    }
    // Again only the columns shrink: a 1280 wide output gets 5 columns by 6 rows.
    if (grid == 6) {
        k = {6, 0.166666, 6, 0.166666};
        if (W0 <= 800)
            k.nc = 3, k.sc = 0.3333;
        else if (W0 <= 1024)
            k.nc = 4, k.sc = 0.25;
        else if (W0 <= 1440)
            k.nc = 5, k.sc = 0.2;
        return k;
    }
    if (grid == 7 && kind == Kind::Plain) return {7, 0.142857, 7, 0.142857};
    // Width and height are looked up independently. An output of 1280 x 1024 gets 5 columns and 6
    // rows, or 4 rows with labelMark.
    WideStripColumns(W0, k);
    WideStripRows(H0, labelMark, k);
    return k;
}

// RunLargeGrid calls this for the ZOL8000 and Ostrell kinds only; the other two have their own
// counts.
Counts MainCounts(int grid, Kind kind, int W0, int H0) {
    switch (grid) {
    case 5:
        return {5, 0.2, 5, 0.2};
    case 6:
        return W0 <= 800 ? Counts{5, 0.2, 6, 0.166666} : Counts{6, 0.16667, 6, 0.166666};
    case 7:
        return W0 <= 800 ? Counts{5, 0.2, 7, 0.142857} : Counts{7, 0.142857, 7, 0.142857};
    case 8:
        if (W0 <= 800) return {5, 0.2, 8, 0.125};
        // The kinds differ at this width: ZOL8000 gets 7 columns up to 1024 pixels, Ostrell
        // already 8.
        if (W0 <= 1024 && kind == Kind::ZOL8000) return {7, 0.142857, 8, 0.125};
        return {8, 0.125, 8, 0.125};
    default:
        break;
    }
    // The order of the tests matters. An Ostrell group still gets 5 or 7 columns up to 1024
    // pixels, and only above that does its own test give it all ten; the remaining widths then
    // step from 8 over 9 to 10.
    Counts k{10, 0.1, 10, 0.1};
    if (W0 <= 800)
        k.nc = 5, k.sc = 0.2;
    else if (W0 <= 1024)
        k.nc = 7, k.sc = 0.142857;
    else if (kind == Kind::Ostrell)
        k.nc = 10, k.sc = 0.1;
    else if (W0 <= 1280)
        k.nc = 8, k.sc = 0.125;
    else if (W0 <= 1392)
        k.nc = 9, k.sc = 0.111111;
    // Only ZOL8000 gives up rows. At 1920 x 1080 it has 10 columns by 6 rows, and a height of
    // exactly 1200 already gives 7, since the last limit is exclusive.
    if (kind == Kind::ZOL8000) {
        if (H0 <= 768)
            k.nr = 4, k.sr = 0.25;
        else if (H0 <= 900)
            k.nr = 5, k.sr = 0.2;
        else if (H0 < 1200)
            k.nr = 6, k.sr = 0.166666;
        else
            k.nr = 7, k.sr = 0.142857;
    }
    return k;
}

// The strip and main paths: the common snapped grid with a command-wide row counter.
void RunCommonPath(GroupGridRun& run, const Counts& k, const GridFinish& finish) {
    // Captured by reference and kept outside the rule, so the row runs on from one member to the
    // next instead of starting again at the top.
    int row = 0;
    const GridRule rule = [&](const GridCell& c) {
        const GridRates g = TileCommon(c, k.nc, k.sc, row, k.sr);
        // The row moves on after the last column's cell has been computed. The rule therefore
        // relies on being called once per cell in the order of c.n; a second call for a last
        // column would skip a row.
        if ((c.n + 1) % k.nc == 0) ++row;
        if (row >= k.nr) row = 0;
        return g;
    };
    run.ForMembers([&](int, int id, int sid) {
        // A member that fails the filter returns before PlaceImages, so the rule is not called for
        // it and row does not move.
        if (!run.StandardFilter(id)) return;
        run.PlaceImages(id, sid, rule, false);
        run.FinishMember(id, sid, finish);
    });
}

void RunPlainPath(GroupGridRun& run, int grid) {
    const tmodule& cur = G_Module[run.link][G_V.G_nID];
    // This width is that of the current output, whereas the counts of the common path are chosen
    // from output 0.
    const int Wc = cur.B_OutputSize[G_V.G_nSID].width;
    // Only the 10x10 layout uses these: 800 pixels give 8 columns of 0.125, 1024 give 9 of 0.1111,
    // and anything wider 10 of 0.1.
    const int n10 = Wc <= 800 ? 8 : Wc <= 1024 ? 9 : 10;
    const double s10 = Wc <= 800 ? 0.125 : Wc <= 1024 ? 0.1111 : 0.1;
    GridFinish finish;
    // These finishing steps are turned off for the plain path; the other GridFinish fields keep
    // their defaults.
    finish.latest = finish.fade = finish.labelSend = finish.fourWindow = false;
    run.ForMembers([&](int position, int id, int sid) {
        const tmodule& m = G_Module[run.link][id];
        // This path filters for itself instead of calling StandardFilter: types 19 and 20 and
        // modules outside the chain are left alone.
        if (m.I_Style == 19 || m.I_Style == 20 || !run.InChain(id)) return;
        const int family = m.I_Style & 0x7F;
        // Classify has already sent groups with a strip on output 0 of families 13, 15 and 16 to
        // the strip path. What is left for this test is family 18 with bit 7 of the type set, and
        // strips on another output.
        const bool strip =
            (family == 13 || family == 15 || family == 16 || family == 18) && m.B_AudioChannel[sid][3] == 1;
        // The strip is tested first, so such a member ignores the requested grid and takes its row
        // by position, while its neighbours are tiled cell by cell.
        const GridRule rule = [&](const GridCell& c) {
            if (strip) return TileAudioStrip(c.image, position);
            if (grid == 8) return TilePlain8x8(c);
            if (grid == 6) return TilePlain6x6(c);
            return TilePlain10x10(c, n10, s10);
        };
        run.PlaceImages(id, sid, rule, true);
        run.FinishMember(id, sid, finish);
    });
}

// The group is classified first, then one of three paths places its members. The counts come from
// output 0 of the current module and hold for the whole group.
void RunLargeGrid(W_ControlWnd& w, int grid) {
    GroupGridRun run(w);
    if (run.Valid()) {
        const Classification c = Classify(run);
        const tmodule& cur = G_Module[run.link][G_V.G_nID];
        const int W0 = cur.B_OutputSize[0].width, H0 = cur.B_OutputSize[0].height;
        // Only 6, 8 and 10 have plain rules; a plain 5x5 or 7x7 group falls through to the common
        // grid below.
        const bool plainPath = c.kind == Kind::Plain && (grid == 6 || grid == 8 || grid == 10);
        if (plainPath) {
            RunPlainPath(run, grid);
        } else if (c.kind == Kind::Strip || c.kind == Kind::Plain) {
            GridFinish finish;
            finish.latest = finish.fade = finish.fourWindow = false;
            // Of the layouts that reach this branch, 10x10 alone leaves out the labelSend step.
            finish.labelSend = grid != 10;
            RunCommonPath(run, StripCounts(grid, c.kind, c.labelMark, W0, H0), finish);
        } else {
            RunCommonPath(run, MainCounts(grid, c.kind, W0, H0), GridFinish{});
        }
    }
    // End stands outside the validity check, so it is also called when the run has nothing valid
    // to place.
    run.End();
}

} // namespace

void W_ControlWnd::OnGroupLayout5x5() {
    RunLargeGrid(*this, 5);
}

void W_ControlWnd::OnGroupLayout6x6() {
    RunLargeGrid(*this, 6);
}

void W_ControlWnd::OnGroupLayout7x7() {
    RunLargeGrid(*this, 7);
}

void W_ControlWnd::OnGroupLayout8x8() {
    RunLargeGrid(*this, 8);
}

void W_ControlWnd::OnGroupLayout10x10() {
    RunLargeGrid(*this, 10);
}
