// Window position and crop on the PLOX boards, and the source crop of the ZOL-8000 windows.
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "placement_support.h"

namespace ctrl_zol::placement {

int SendPloxWindowFrame(CZOL_Net& net, int ID, int P, int X, int Y, int W, int H) {
    FrameBytes data{static_cast<uint8_t>(P)};
    PutWord(data, X);
    PutWord(data, Y);
    PutWord(data, W);
    PutWord(data, H);
    data.push_back(static_cast<uint8_t>(net.m_AdjA[ID][P]));
    data.push_back(static_cast<uint8_t>(net.m_AdjB[ID][P]));
    return SendAcked(net, Frame(ID, kGroupWindowPosition, data, 0), ID, 20000);
}

} // namespace ctrl_zol::placement

using namespace ctrl_zol::placement;

int CZOL_Net::PLOX_Set_Position(int ID, int P, int outWidth, int outHeight, int left, int top, int right,
                                int bottom, int dx, int dy, int dw, int dh, char raise) {
    if (IsTableId(ID)) {
        m_OutSize[ID][0] = 0;
        m_OutSize[ID][1] = 0;
        m_OutSize[ID][2] = outWidth;
        m_OutSize[ID][3] = outHeight;
        m_LastRect[ID][0] = left;
        m_LastRect[ID][1] = top;
        m_LastRect[ID][2] = right;
        m_LastRect[ID][3] = bottom;
        m_LastCrop[ID][0] = dx;
        m_LastCrop[ID][1] = dy;
        m_LastCrop[ID][2] = dw;
        m_LastCrop[ID][3] = dh;
    }
    if (!ValidId(ID) || !IsPlox(m_Style[ID]) || !IsWindow(P)) return 0;
    if (raise == 1) ZOL_BringToTop(ID, 0, P, 0);

    const bool hidden = left >= right || top + 5 >= bottom;
    if (bottom < top) bottom = outHeight;
    if (right < left) right = outWidth;

    m_WndWidth[ID][P] = Even(right) - Even(left);
    m_WndHeight[ID][P] = bottom - top;

    const int X = Even(left) + 2 * dx;
    const int Y = top + dy;
    int W = Even(right) - Even(left) + 2 * dw;
    if (W > outWidth) W = outWidth;
    int H = bottom - top + dh;
    if (H > outHeight) H = outHeight;

    if (W < 10 || H < 10 || hidden) return ZOL_HideVideo(ID, P, 0, 0);
    if (!Acked(SendPloxWindowFrame(*this, ID, P, X, Y, W, H))) return 0;
    m_AdjC[ID][P] = H;
    return 1;
}

int CZOL_Net::PLOX_Set_PosCrop(int ID, int P, int, POINT outSize, RECT source,
                               RECT window, RECT windowOffsets,
                               RECT sourceOffsets, char) {
    if (!ValidId(ID) || !IsWindow(P)) return 0;
    const std::string label = ProcessLabel(*this, ID, P);
    SendTraceLine(label.c_str(), "PLOX_Set_PosCrop");
    if (!IsPlox(m_Style[ID])) return 0;

    const bool hidden = window.left >= window.right || window.top + 5 >= window.bottom;
    if (window.bottom < window.top) window.bottom = outSize.y;
    if (window.right < window.left) window.right = outSize.x;

    m_WndWidth[ID][P] = Even(window.right) - Even(window.left);
    m_WndHeight[ID][P] = window.bottom - window.top;

    const int dx = windowOffsets.left, dy = windowOffsets.top, dw = windowOffsets.right,
              dh = windowOffsets.bottom;
    int X = Even(window.left) + 2 * dx;
    const int Y = window.top + dy;
    int Xend = Even(window.right) + 2 * dx + 2 * dw;
    const int H = window.bottom - window.top + dh;
    const int Yend = Y + H;
    if (outSize.x == 1920 && outSize.y == 1080) {
        X = Even(4 + X * 1912 / 1920);
        Xend = Even(4 + Xend * 1912 / 1920);
    }

    const int sl = Even(source.left) + 2 * sourceOffsets.left;
    const int st = source.top + sourceOffsets.top;
    const int sr = Even(source.right) - 2 * sourceOffsets.right;
    const int sb = source.bottom - sourceOffsets.bottom;

    if (hidden) {
        ZOL_HideVideo(ID, P, 0, 0);
        return 0;
    }
    if (!Acked(PLOX_Set_Crop(ID, P, sl, st, sr, sb, X, Y, Xend, Yend))) return 0;
    m_AdjC[ID][P] = H;
    return 1;
}

int CZOL_Net::PLOX_Set_Crop(int ID, int P, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                            int destLeft, int destTop, int destRight, int destBottom) {
    if (!ValidId(ID) || !IsPlox(m_Style[ID])) return 0;
    const std::string label = ProcessLabel(*this, ID, P);
    const std::string text =
        "PLOX_Set_Crop" + Format("sl%d st%d sr%d sb%d gl%2d gt%2d gw%2d gh%2d", sourceLeft, sourceTop,
                                 sourceRight, sourceBottom, destLeft, destTop, destRight - destLeft,
                                 destBottom - destTop);
    SendTraceLine(label.c_str(), text.c_str());

    FrameBytes data{static_cast<uint8_t>(P / 2), static_cast<uint8_t>(P % 2)};
    PutWord(data, Even(sourceLeft));
    PutWord(data, sourceTop);
    PutWord(data, Even(sourceRight - sourceLeft));
    PutWord(data, sourceBottom - sourceTop);
    PutWord(data, Even(destLeft));
    PutWord(data, destTop);
    PutWord(data, Even(destRight - destLeft));
    PutWord(data, destBottom - destTop);
    return SendAcked(*this, Frame(ID, ctrl_zol::kGroupExtended, data, 0), ID, 20000);
}

int CZOL_Net::ZOL_8000_Crop(int ID, int P, RECT crop, unsigned char sid) {
    if (!ValidId(ID) || m_Style[ID] != 17) return 0;
    const std::string label = ProcessLabel(*this, ID, P);
    const std::string text =
        "ZOL_8000_Crop" + Format("sl%d st%d sr%d sb%d ", crop.left, crop.top, crop.right, crop.bottom);
    SendTraceLine(label.c_str(), text.c_str());

    FrameBytes data{0x00, static_cast<uint8_t>(P)};
    const bool brennic = m_BoardState[ID] == 0x78 || m_BoardState[ID] == 0x79;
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
