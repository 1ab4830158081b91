// Window position and crop on the PLOX boards, and the source crop of the ZOL-8000 windows.
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "placement_support.h"

namespace ctrl_zol::placement {

// Positions and crops video windows by reducing rectangles and offsets to the words of one frame.
// PLOX_Set_Position sends position and size through SendPloxWindowFrame, which adds the window's
// stored m_AdjA and m_AdjB bytes and relies on its caller having checked ID and P.
// PLOX_Set_PosCrop lets PosCropOf do the geometry and PLOX_Set_Crop do the sending. Both record
// the window size before sending, but the height in m_AdjC only after an acknowledgement.
// ZOL_8000_Crop works alone and touches none of this state.
int SendPloxWindowFrame(CZOL_Net& net, int ID, int P, int X, int Y, int W, int H) {
    const FrameBytes data = WindowPositionData(P, X, Y, W, H, net.m_AdjA[ID][P], net.m_AdjB[ID][P]);
    return SendAcked(net, Frame(ID, kGroupWindowPosition, data, 0), ID, 20000);
}

} // namespace ctrl_zol::placement

using namespace ctrl_zol::placement;

int CZOL_Net::PLOX_Set_Position(int ID, int P, int outWidth, int outHeight, int left, int top, int right,
                                int bottom, int dx, int dy, int dw, int dh, char raise) {
    // The request is remembered even if the checks below refuse it. This also covers entry 15,
    // which has a table slot but is not a valid single ID.
    if (IsTableId(ID)) {
        m_OutSize[ID][0] = 0;
        m_OutSize[ID][1] = 0;
        m_OutSize[ID][2] = outWidth;
        m_OutSize[ID][3] = outHeight;
        RememberPlacement(*this, ID, left, top, right, bottom, dx, dy, dw, dh);
    }
    if (!ValidId(ID) || !IsPlox(m_Style[ID]) || !IsWindow(P)) return 0;
    if (raise == 1) ZOL_BringToTop(ID, 0, P, 0);

    // Has to run before the sizes are computed, because it may replace right and bottom. With top
    // 100, bottom 50 and outHeight 1080, bottom becomes 1080, yet hidden stays true.
    const bool hidden = ClampWindowEdges(left, top, right, bottom, outWidth, outHeight);

    // The stored size leaves out the offsets. Each edge is rounded to even by itself, so left 101
    // and right 300 give 300 - 100 = 200.
    m_WndWidth[ID][P] = Even(right) - Even(left);
    m_WndHeight[ID][P] = bottom - top;

    // Horizontal offsets count double, which keeps X even: left 101 with dx 3 gives 106. Vertical
    // offsets are used as they are.
    const int X = Even(left) + 2 * dx;
    const int Y = top + dy;
    int W = Even(right) - Even(left) + 2 * dw;
    if (W > outWidth) W = outWidth;
    int H = bottom - top + dh;
    if (H > outHeight) H = outHeight;

    // A window under 10 in either direction is hidden instead of placed. The caller then gets the
    // result of ZOL_HideVideo, and m_AdjC keeps its former height.
    if (W < 10 || H < 10 || hidden) return ZOL_HideVideo(ID, P, 0, 0);
    if (!Acked(SendPloxWindowFrame(*this, ID, P, X, Y, W, H))) return 0;
    m_AdjC[ID][P] = H;
    return 1;
}

int CZOL_Net::PLOX_Set_PosCrop(int ID, int P, int, POINT outSize, RECT source, RECT window,
                               RECT windowOffsets, RECT sourceOffsets, char) {
    if (!ValidId(ID) || !IsWindow(P)) return 0;
    const std::string label = ProcessLabel(*this, ID, P);
    SendTraceLine(label.c_str(), "PLOX_Set_PosCrop");
    if (!IsPlox(m_Style[ID])) return 0;

    const PosCrop g = PosCropOf(outSize, source, window, windowOffsets, sourceOffsets);
    m_WndWidth[ID][P] = g.wndWidth;
    m_WndHeight[ID][P] = g.wndHeight;
    // A hidden window reports 0 here whatever ZOL_HideVideo returned, whereas PLOX_Set_Position
    // passes that result on.
    if (g.hidden) {
        ZOL_HideVideo(ID, P, 0, 0);
        return 0;
    }
    if (!Acked(PLOX_Set_Crop(ID, P, g.sl, g.st, g.sr, g.sb, g.X, g.Y, g.Xend, g.Yend))) return 0;
    m_AdjC[ID][P] = g.H;
    return 1;
}

// Takes edges for both rectangles, while the frame carries positions and sizes. PloxCropFrame does
// the subtraction and rounds the horizontal values to even.
int CZOL_Net::PLOX_Set_Crop(int ID, int P, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                            int destLeft, int destTop, int destRight, int destBottom) {
    if (!ValidId(ID) || !IsPlox(m_Style[ID])) return 0;
    const std::string label = ProcessLabel(*this, ID, P);
    const std::string text =
        "PLOX_Set_Crop" + Format("sl%d st%d sr%d sb%d gl%2d gt%2d gw%2d gh%2d", sourceLeft, sourceTop,
                                 sourceRight, sourceBottom, destLeft, destTop, destRight - destLeft,
                                 destBottom - destTop);
    SendTraceLine(label.c_str(), text.c_str());

    return SendAcked(*this,
                     PloxCropFrame(ID, P, sourceLeft, sourceTop, sourceRight, sourceBottom, destLeft, destTop,
                                   destRight, destBottom),
                     ID, 20000);
}

int CZOL_Net::ZOL_8000_Crop(int ID, int P, RECT crop, unsigned char sid) {
    if (!ValidId(ID) || m_Style[ID] != 17) return 0;
    const std::string label = ProcessLabel(*this, ID, P);
    const std::string text =
        "ZOL_8000_Crop" + Format("sl%d st%d sr%d sb%d ", crop.left, crop.top, crop.right, crop.bottom);
    SendTraceLine(label.c_str(), text.c_str());

    FrameBytes data{0x00, static_cast<uint8_t>(P)};
    const bool brennic = m_BoardState[ID] == 0x78 || m_BoardState[ID] == 0x79;
    // These boards expect sid first, then right and bottom, then left and top. The others take
    // left, top, width and height with sid last. A crop of 100, 50, 740, 530 is sent as 740, 530,
    // 100, 50 here and as 100, 50, 640, 480 there.
    if (brennic) {
        data.push_back(sid);
        PutWord(data, Even(crop.right));
        PutWord(data, crop.bottom);
        PutWord(data, Even(crop.left));
        PutWord(data, crop.top);
    } else {
        PutWord(data, Even(crop.left));
        PutWord(data, crop.top);
        PutWord(data, Even(crop.right - crop.left));
        PutWord(data, crop.bottom - crop.top);
        data.push_back(sid);
    }
    return SendAcked(*this, Frame(ID, ctrl_zol::kGroupExtended, data, 0), ID, 20000);
}
