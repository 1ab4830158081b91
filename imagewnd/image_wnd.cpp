// The image window object: creation on the canvas, drawing members, label font and destruction.
#include "imagewnd/image_wnd.h"

#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd_frame.h"
#include "imagewnd/menu/image_menu.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/label_font.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "platform/window_class.h"

// Builds, equips and tears down the window that stands for one image on the canvas. The
// constructor places it from the stored rates, enters it in this table, restores full screen and
// stacking, and settles its frame. Messages then reach the handlers through one static map.
// Drawing bitmaps are made on demand and kept, while the label's LOGFONT is filled from the module
// state and an ini file. Other code finds the windows through this table, so an entry can be null
// until its window is built.
W_ImageWnd* G_pImageWnd[kLinkSlots][kModuleIDs][kOutputs][kImagesPerOutput] = {};

const char* const kImageWndClass = "GlimmerlyImageWnd";
const int G_ImageLabelFontHeight[4] = {20, 33, 46, 57};

namespace {

constexpr UINT kImageWndIcon = 158;
// These numbers join commands to their handlers in GetMessageMap, so a changed value must also
// change wherever the command is issued.
constexpr UINT kCmdOrderToBack = 32780;
constexpr UINT kCmdSetUpOSD = 32838;
constexpr UINT kCmdPanImage = 32839;
constexpr UINT kCmdSetMeter = 32920;
constexpr UINT kCmdSetBorder = 32921;
constexpr UINT kCmdSafeArea = 32922;
constexpr UINT kCmdUnderscan = 33040;
constexpr UINT kCmdCrop1400x1050 = 33045;
constexpr UINT kCmdSetAlarm = 33054;
constexpr UINT kCmdBringOverlaysToTop = 33146;
constexpr UINT kCmdFullScreen = 32779;
constexpr UINT kCmdFullScreenToBack = 33162;
constexpr UINT kCmdQuickCrop = 32835;
constexpr UINT kCmdCropImageBoxSize = 32887;
constexpr UINT kCmdRestoreCrop = 32888;
constexpr UINT kCmdMeter0 = 33079, kCmdMeter3 = 33082; // the four meter channels
constexpr DWORD kLabelFontDate = 0x20060101;
constexpr BYTE kFourWindowFamilies[] = {8, 9, 11};

void RegisterImageWndClass() {
    // The static initialiser runs once, at the first image window. Its result is kept, so a failed
    // registration is not tried again.
    static const bool registered = [] {
        WindowClass c;
        c.name = kImageWndClass;
        c.style = CS_DBLCLKS;
        c.background = RGB(0, 0, 0);
        c.iconId = kImageWndIcon;
        return RegisterWindowClass(c) != FALSE;
    }();
    (void)registered;
}

} // namespace

// Bit 0x80 of the type is ignored: 137 is 128 + 9 and counts as family 9. Values outside 0 to 254
// answer true, so an unset type such as 255 takes the four-window path, whereas 254 masks to 126
// and does not.
bool IsFourWindowFamily(int type) {
    if (type < 0 || type > 254) return true;
    for (BYTE f : kFourWindowFamilies)
        if ((type & 0x7F) == f) return true;
    return false;
}

// m_pParent is null when the parent is not a W_ControlWnd, which is why its uses are guarded. The
// members are set before the window is created because OnCreate already needs them.
W_ImageWnd::W_ImageWnd(CWnd* parent, int link, int id, int output, int image)
    : m_pParent(dynamic_cast<W_ControlWnd*>(parent)), m_Link(link), m_ModuleID(id), m_Output(output),
      m_Image(image), m_ImageSlot(static_cast<BYTE>(output * kImagesPerOutput + image)) {
    RegisterImageWndClass();
    const timage& im = G_Module[link][id].B_Image[output][image];
    const SIZE canvas = CanvasSizeOf(link, id, output);
    RECT r{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               canvas.cx, canvas.cy, &r);
    char title[32];
    std::snprintf(title, sizeof title, "Process %d:", image);
    // This frame is provisional; ApplyCreationFrameRules may change it once the output state is
    // back.
    const bool sizable = ImageWndSizableAtCreation(link, id, image);
    const DWORD style = WS_CHILD | kImageWndClipSiblings | (sizable ? WS_THICKFRAME : 0);
    // WM_CREATE is handled inside this call, so OnCreate runs before the table entry and
    // m_IsCreating are set.
    CreateEx(0, kImageWndClass, title, style, r, parent, 0);
    ShowWindow(SW_HIDE);
    // Entered before the state is restored, because the look-up of the top image there can ask for
    // this very window.
    G_pImageWnd[link][id][output][image] = this;
    // Keeps ApplyGeometry from refreshing the output's other windows until ApplyCreationFrameRules
    // clears it.
    m_IsCreating = 1;
    BringWindowToTop();
    RestoreOutputState();
    ApplyCreationFrameRules();
}

W_ImageWnd::~W_ImageWnd() {
    m_TextFont.DeleteObject();
    m_LabelFont.DeleteObject();
    // The DC goes before the bitmap, pen and brush members selected into it, since GDI objects
    // should not be deleted while a DC holds them.
    if (m_MemDC) m_MemDC->DeleteDC();
    m_MemDC.reset();
    // Called here because in the base destructor virtual calls would no longer reach this class's
    // message map. Handlers run by it find the fonts and the memory DC already released.
    DestroyWindow();
}

// ModifyStyle takes the bits to remove first and the bits to add second.
void W_ImageWnd::SetFrame(bool sizable) {
    if (sizable)
        ModifyStyle(0, WS_THICKFRAME);
    else
        ModifyStyle(WS_THICKFRAME, 0);
}

// Full-screen and stacking state stored for the output, put back as the windows are created.
void W_ImageWnd::RestoreOutputState() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    // Stacking and full screen need the sibling windows, so that work waits for the highest image
    // number. This relies on the windows being built in ascending order.
    const bool last = m_Image == m.B_ImageCount[m_Output] - 1;
    if (!IsFourWindowFamily(m.I_Style)) {
        if (G_IsSystem_agi) {
            // On this system the full-screen window is sized straight to the canvas without the
            // toggle, and it is hidden again after the redraw.
            if (im.I_IsFullScreen == 1) {
                ShowWindow(SW_SHOW);
                SetFrame(false);
                const SIZE c = CanvasSizeOf(m_Link, m_ModuleID, m_Output);
                MoveWindow(0, 0, c.cx, c.cy, TRUE);
                Redraw();
                ShowWindow(SW_HIDE);
            }
            return;
        }
        const bool topFirst = family == 13 || family == 15 || family == 18;
        if (m.B_FullScreen[m_Output] == 1 && last) {
            // The toggle must find the flag at 0 to switch full screen on. Families 13, 15 and 18
            // enlarge the stored top image, the others the last one.
            m.B_FullScreen[m_Output] = 0;
            ToggleOutputFullScreen(m_Link, m_ModuleID, topFirst ? m.B_WndTop_ZOL4x[m_Output] : m_Image);
        }
        if (!last) return;
        const signed char board = static_cast<signed char>(G_ZOLNet[m_Link].m_BoardClass[m_ModuleID]);
        // The stored top image has two sources: board classes 2 and 3 with type 17 keep it in the
        // layer order, the rest per output. StoredImageWnd checks the number before use.
        const int top =
            (board == 2 || board == 3) && m.I_Style == 17 ? m.B_LayerOrder[0] : m.B_WndTop_ZOL4x[m_Output];
        if (W_ImageWnd* w = StoredImageWnd(m_Link, m_ModuleID, m_Output, top, "top image"))
            w->BringToTop(board == 2 || board == 3 ? 0 : 1);
        return;
    }
    CZOL_Net& net = G_ZOLNet[m_Link];
    if (G_IsSystem_agi) {
        if (im.I_IsFullScreen == 1) {
            const SIZE c = CanvasSizeOf(m_Link, m_ModuleID, m_Output);
            MoveWindow(0, 0, c.cx, c.cy, TRUE);
            // The normal box is saved before the goal becomes the whole canvas. Rates of 0.25,
            // 0.25, 0.75, 0.75 move to I_SavedRate and the goal reads 0, 0, 1, 1.
            im.I_SavedRate[0] = im.I_CropGoalLeftRate;
            im.I_SavedRate[1] = im.I_CropGoalTopRate;
            im.I_SavedRate[2] = im.I_CropGoalRightRate;
            im.I_SavedRate[3] = im.I_CropGoalBottomRate;
            im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
            im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 1;
            if (im.I_ToBack) net.PLOX_BringToBottom(m_ModuleID, m_Image, 1);
        }
        return;
    }
    RECT d{};
    // Taken before the toggle below, so SendLabel gets the box as it was stored, whatever the
    // toggle does to the rates.
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[m_Output].width, m.B_OutputSize[m_Output].height,
                     &d);
    if (im.I_IsFullScreen == 1) {
        // Cleared so that the toggle enters full screen. With layout 3 the toggle is skipped and
        // the flag stays 0.
        im.I_IsFullScreen = 0;
        const int toBack = im.I_ToBack;
        // The parent is marked as applying a preset just for the toggle; both assignments need the
        // same null guard.
        if (m_pParent) m_pParent->m_IsApplyingPreset = 1;
        if (m.B_LayoutNumber != 3) ToggleOutputFullScreen(m_Link, m_ModuleID, m_Image);
        if (m_pParent) m_pParent->m_IsApplyingPreset = 0;
        if (toBack) {
            net.PLOX_BringToBottom(m_ModuleID, m_Image, 1);
            // Set again after the toggle from the copy taken before it, so the stored choice
            // matches the order sent to the module.
            im.I_ToBack = 1;
        } else {
            BringWindowToTop();
        }
    }
    // An image that is not open has its video hidden on the module instead of getting a label.
    if (im.I_IsOpen == 1)
        SendLabel(d);
    else
        net.ZOL_HideVideo(m_ModuleID, m_Image, m.B_VideoStandard[0], 0);
}

void W_ImageWnd::ApplyCreationFrameRules() {
    // The style is read back from the window, not taken from the constructor, because restoring
    // full screen may have changed the frame meanwhile.
    const bool sizable = (GetStyle() & WS_THICKFRAME) != 0;
    const bool after = ImageWndSizableAfterCreation(m_Link, m_ModuleID, m_Output, m_Image, sizable);
    // From here on ApplyGeometry refreshes the other windows of the output again.
    m_IsCreating = 0;
    if (after != sizable) SetFrame(after);
}

const MessageMap* W_ImageWnd::GetMessageMap() const {
    // Built once and shared by the image windows, so the returned pointer stays valid. The base
    // map comes first as the fallback for messages not listed. A range entry sends several ids to
    // one handler; the meter range covers 33079 to 33082, one id per channel. A new command needs
    // both a handler and an entry here.
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    OnMessage<WM_CREATE, &W_ImageWnd::OnCreate>(),
                                    OnMessage<WM_PAINT, &W_ImageWnd::OnPaint>(),
                                    OnMessage<WM_NCPAINT, &W_ImageWnd::OnNcPaint>(),
                                    OnMessage<WM_CLOSE, &W_ImageWnd::OnClose>(),
                                    OnMessage<WM_NCDESTROY, &W_ImageWnd::OnNcDestroy>(),
                                    OnMessage<WM_NCLBUTTONDOWN, &W_ImageWnd::OnNcLButtonDown>(),
                                    OnMessage<WM_SIZE, &W_ImageWnd::OnSize>(),
                                    OnMessage<WM_TIMER, &W_ImageWnd::OnTimer>(),
                                    OnMessage<WM_LBUTTONDOWN, &W_ImageWnd::OnLButtonDown>(),
                                    OnMessage<WM_LBUTTONUP, &W_ImageWnd::OnLButtonUp>(),
                                    OnMessage<WM_MOUSEMOVE, &W_ImageWnd::OnMouseMove>(),
                                    OnMessage<WM_NCMOUSEMOVE, &W_ImageWnd::OnNcMouseMove>(),
                                    OnMessage<WM_RBUTTONDOWN, &W_ImageWnd::OnRButtonDown>(),
                                    OnMessage<WM_SETCURSOR, &W_ImageWnd::OnSetCursor>(),
                                    OnMessage<WM_LBUTTONDBLCLK, &W_ImageWnd::OnLButtonDblClk>(),
                                    OnCommand<&W_ImageWnd::OnOrderToBack>(kCmdOrderToBack),
                                    OnCommand<&W_ImageWnd::OnBringOverlaysToTop>(kCmdBringOverlaysToTop),
                                    OnCommand<&W_ImageWnd::OnSetUpOSD>(kCmdSetUpOSD),
                                    OnCommand<&W_ImageWnd::OnPanImage>(kCmdPanImage),
                                    OnCommand<&W_ImageWnd::OnSetMeter>(kCmdSetMeter),
                                    OnCommand<&W_ImageWnd::OnSetBorder>(kCmdSetBorder),
                                    OnCommand<&W_ImageWnd::OnSafeArea>(kCmdSafeArea),
                                    OnCommand<&W_ImageWnd::OnUnderscan>(kCmdUnderscan),
                                    OnCommand<&W_ImageWnd::OnCrop1400x1050>(kCmdCrop1400x1050),
                                    OnCommand<&W_ImageWnd::OnSetAlarm>(kCmdSetAlarm),
                                    OnCommand<&W_ImageWnd::OnFullScreen>(kCmdFullScreen),
                                    OnCommand<&W_ImageWnd::OnFullScreenToBack>(kCmdFullScreenToBack),
                                    OnCommand<&W_ImageWnd::OnQuickCropImageBoxSize>(kCmdQuickCrop),
                                    OnCommand<&W_ImageWnd::OnCropImageBoxSize>(kCmdCropImageBoxSize),
                                    OnCommand<&W_ImageWnd::OnRestoreCrop>(kCmdRestoreCrop),
                                    OnMessage<WM_CONTEXTMENU, &W_ImageWnd::OnContextMenu>(),
                                    OnMessage<WM_INITMENUPOPUP, &W_ImageWnd::OnInitMenuPopup>(),
                                    OnCommand<&W_ImageWnd::OnSize1>(kCmdSize1),
                                    OnCommand<&W_ImageWnd::OnSize4>(kCmdSize4),
                                    OnCommand<&W_ImageWnd::OnSize9>(kCmdSize9),
                                    OnCommand<&W_ImageWnd::OnSize16>(kCmdSize16),
                                    OnCommand<&W_ImageWnd::OnSize25>(kCmdSize25),
                                    OnCommand<&W_ImageWnd::OnSize36>(kCmdSize36),
                                    OnCommand<&W_ImageWnd::OnSize64>(kCmdSize64),
                                    OnCommand<&W_ImageWnd::OnView16x9Image4x3>(kCmdView16x9),
                                    OnCommand<&W_ImageWnd::OnInputAspectRatio>(kCmdInputAspect),
                                    OnCommand<&W_ImageWnd::OnSetAspect4x3>(kCmdSetAspect4x3),
                                    OnCommand<&W_ImageWnd::OnSetAspect16x9>(kCmdSetAspect16x9),
                                    OnCommand<&W_ImageWnd::OnLockAspectRatio>(kCmdLockAspect),
                                    OnCommandRange<&W_ImageWnd::OnMeterChannel>(kCmdMeter0, kCmdMeter3),
                                    OnCommandRange<&W_ImageWnd::OnSelectSource>(32789, 32792),
                                    OnCommand<&W_ImageWnd::OnSourceAnalogVGA>(32793),
                                    OnCommand<&W_ImageWnd::OnSourceDVI>(32794),
                                    OnCommand<&W_ImageWnd::OnSourceCV>(32814),
                                    OnCommand<&W_ImageWnd::OnSourceYC>(32815),
                                    OnCommand<&W_ImageWnd::OnSourceYCbCr>(32816),
                                    OnCommand<&W_ImageWnd::OnSourceYUV>(32845),
                                    OnCommandRange<&W_ImageWnd::OnMarcatoVga>(32849, 32856),
                                    OnCommand<&W_ImageWnd::OnAutoGain>(32796),
                                    OnCommand<&W_ImageWnd::OnAutoImageAdjustment>(32795),
                                    OnCommand<&W_ImageWnd::OnCheckSignal>(32802),
                                    OnCommand<&W_ImageWnd::OnAspectAutoDetect>(33101),
                                    OnCommand<&W_ImageWnd::OnCloseCaption>(33121),
                                    OnCommand<&W_ImageWnd::OnManualAdjustmentSourcePos>(33131),
                                    OnCommand<&W_ImageWnd::OnTSL>(33135),
                                    OnCommand<&W_ImageWnd::OnExportSettings>(33203),
                                    OnCommand<&W_ImageWnd::OnVGAAutoDetect>(33207),
                                    OnCommand<&W_ImageWnd::OnAutoDetectGain>(33219),
                                    OnCommand<&W_ImageWnd::OnVGADVIAdjustment>(33228),
                                    OnCommand<&W_ImageWnd::OnAutoRemoveBlackBar>(33369),
                                    OnCommand<&W_ImageWnd::OnKeying>(33371),
                                    OnCommand<&W_ImageWnd::OnBackgroundColor>(33372),
                                }};
    return &map;
}

int W_ImageWnd::OnCreate(LPCREATESTRUCT cs) {
    // Returning -1 from WM_CREATE makes the window creation fail, so nothing below is set up in
    // that case.
    if (CWnd::DefWindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(cs)) == -1) return -1;
    m_IsSizing = m_IsBanding = m_IsCropWnd = m_IsFullScreen = m_ismoveimage = m_MouseMode = 0;
    m_SwapArmed = m_BlinkOn = m_BlinkPhase = m_BlinkArmed = m_IsCropMode = m_MeterCornerHit = m_BlinkCount =
        0;
    m_BandStart = m_BandEnd = m_PanStart = POINT{};
    m_SavedMoveImage = 0;
    // Windows colours hold blue in the high byte, so 0xFF0000 is blue for both the pen and the
    // brush.
    m_FramePen.CreatePen(PS_SOLID, 5, 0xFF0000);
    m_BlueBrush.CreateSolidBrush(0xFF0000);
    // Reads the module, output and image numbers, which the constructor's initialiser list has
    // already set.
    LoadLabelFont();
    return 0;
}

// The memory DC with the 150 x 100 box bitmap, made on first use.
CDC* W_ImageWnd::DrawingDC() {
    // Later calls return the same DC, with whatever was last selected into it or drawn on it.
    if (m_MemDC) return m_MemDC.get();
    m_MemDC = std::make_unique<CDC>();
    m_MemDC->CreateCompatibleDC(nullptr);
    m_BoxBitmap = std::make_unique<CBitmap>();
    m_BoxBitmap->CreateBitmap(150, 100);
    // A new memory DC starts with a one-pixel monochrome bitmap, so the box bitmap must be
    // selected before anything is drawn.
    m_MemDC->SelectObject(m_BoxBitmap.get());
    m_MemDC->SelectObject(&m_FramePen);
    m_MemDC->SelectObject(&m_BlackBrush);
    // PATCOPY fills with the brush currently selected, so the black brush has to be in the DC
    // first; this clears the new bitmap.
    m_MemDC->PatBlt(0, 0, 150, 100, PATCOPY);
    return m_MemDC.get();
}

// Made at the screen width of the first call and not resized if G_ScreenWidth changes later. The
// window keeps ownership of the returned pointer.
CBitmap* W_ImageWnd::StripBitmap() {
    if (!m_StripBitmap) {
        m_StripBitmap = std::make_unique<CBitmap>();
        m_StripBitmap->CreateBitmap(G_ScreenWidth, 100);
    }
    return m_StripBitmap.get();
}

CBitmap* W_ImageWnd::ScreenBitmap() {
    // Other families get null, so a caller must test the result. The bitmap covers the whole
    // screen and is therefore made just where it is used, on the first request.
    if (!IsFourWindowFamily(G_Module[m_Link][m_ModuleID].I_Style)) return nullptr;
    if (!m_ScreenBitmap) {
        m_ScreenBitmap = std::make_unique<CBitmap>();
        m_ScreenBitmap->CreateBitmap(G_ScreenWidth, G_ScreenHeight);
    }
    return m_ScreenBitmap.get();
}

// Fills m_LabelLogFont and leaves making the font to others. Arial with weight 0 stands unless the
// ini file names another face, and the height is set last in both cases.
void W_ImageWnd::LoadLabelFont() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    m_LabelLogFont = LOGFONT{};
    m_LabelLogFont.lfWeight = 0;
    std::snprintf(m_LabelLogFont.lfFaceName, sizeof m_LabelLogFont.lfFaceName, "Arial");
    // The ini font applies to bitmap labels; family 15 also needs a BIOS date later than
    // kLabelFontDate, the date itself not being enough.
    const bool fromIni =
        IsBitmapLabel(m, im) && (family != 15 || ModuleBIOSDate(m_Link, m_ModuleID) > kLabelFontDate);
    if (fromIni) {
        const char* ini = G_InitialDataIni.c_str();
        char face[256] = {};
        GetPrivateProfileString("Label", "lfFaceName", "", face, 255, ini);
        // The face name decides for the whole group: if it is empty, the other keys are not read
        // and the defaults stay.
        if (face[0]) {
            // The ini name can be longer than lfFaceName, so snprintf cuts it to fit and keeps the
            // terminator.
            std::snprintf(m_LabelLogFont.lfFaceName, sizeof m_LabelLogFont.lfFaceName, "%s", face);
            auto key = [&](const char* name) {
                // A missing key reads as 0, which in a LOGFONT means the default for these fields.
                return static_cast<int>(GetPrivateProfileInt("Label", name, 0, ini));
            };
            m_LabelLogFont.lfWeight = key("lfWeight");
            m_LabelLogFont.lfCharSet = static_cast<BYTE>(key("lfCharSet"));
            m_LabelLogFont.lfItalic = static_cast<BYTE>(key("lfItalic"));
            m_LabelLogFont.lfOutPrecision = static_cast<BYTE>(key("lfOutPrecision"));
            m_LabelLogFont.lfClipPrecision = static_cast<BYTE>(key("lfClipPrecision"));
            m_LabelLogFont.lfQuality = static_cast<BYTE>(key("lfQuality"));
            m_LabelLogFont.lfPitchAndFamily = static_cast<BYTE>(key("lfPitchAndFamily"));
        }
    }
    // Family 15 and type 19 use the window text height, the rest the four-step table. Type 19 is
    // compared with its high bit, so 147 still uses the table, while family 15 is masked and 143
    // does not.
    const bool pcTable = m.I_Style == 17 || m.I_Style == 18 || (family != 15 && m.I_Style != 19);
    // Just the low four bits hold the size: 0x82 gives size 2. Bit 0x80 is a separate flag that
    // ApplyGeometry reads.
    m_LabelLogFont.lfHeight = pcTable ? LabelHeight(G_ImageLabelFontHeight, im.I_LabelSize & 15)
                                      : WindowTextHeight(im.I_LabelSize & 15);
}

void W_ImageWnd::OnPaint() {
    // Must exist even though it is not passed on: CPaintDC begins and ends the paint cycle, and
    // without it the update region would stay invalid and WM_PAINT would keep coming.
    CPaintDC dc(this);
    Paint(true);
}

void W_ImageWnd::OnNcPaint() {
    // The default frame drawing is not called; the request becomes a client repaint that ends in
    // OnPaint. FALSE leaves the background unerased, which avoids a flash before the drawing.
    Invalidate(FALSE);
}
