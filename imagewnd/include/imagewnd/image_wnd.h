// The image window: a child of the control window's canvas that stands for one hardware video
// window of a module output.
#pragma once

#include <memory>
#include <string>

#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/wnd.h"

class W_ControlWnd;

// Window style bit the layer does not name.
constexpr DWORD kImageWndClipSiblings = 0x04000000;
// The window class of the image windows: double clicks, black background, no class cursor.
extern const char* const kImageWndClass;

// PC label font heights by label size index: types 17, 18 and every family but 15; family 15 and
// type 19 (G_WindowTextHeightTable, moduledb/tables/name_tables.h).
extern const int G_ImageLabelFontHeight[4];

// The extent of fitted OSD lines in output pixels.
struct OSDFit {
    int width = 0, height = 0;
};

// The OSD text an image shows: its own lines and label values, or, on a Marcato (family 11), those
// of the router source the image shows (Vga 1-8, Video 1-2).
struct OSDSource {
    std::string lines[4];
    int column = 0, row = 0; // the text's cell on the window's 10 x 10 grid
    int sizeCode = 0, colour1 = 0, colour2 = 0;
    bool routed = false;
};
// The router source 0-9 of image [output][image] of a family-11 module, -1 for other modules.
int RoutedSource(const tmodule& m, int output, int image);
OSDSource OSDSourceOf(const tmodule& m, int output, int image);
// The text's offset in output pixels from the top-left corner of window rectangle r.
POINT OSDOffset(const OSDSource& s, const RECT& r);

class W_ImageWnd : public CWnd {
  public:
    // Creates and places the window, hidden, and registers it in G_pImageWnd. `parent` is the
    // control window (another window serves the tests; then no control-window member is read).
    W_ImageWnd(CWnd* parent, int link, int id, int output, int image);
    ~W_ImageWnd() override;

    const MessageMap* GetMessageMap() const override;
    BOOL PreTranslateMessage(MSG* msg) override { return CWnd::PreTranslateMessage(msg); }

    // Geometry hub: fits image [output][image] of module [link][id] to the hardware and its size
    // limits, stores the rates, moves its window and sends the position. The result is the status
    // of the command sent.
    int ApplyGeometry(int link, int id, int image, int bRaise, int output, int spare);
    // Stores where the output's windows are on the canvas as rates and sends this window's position.
    void CommitOutputGeometry();
    // Shows the window again at its stored geometry after a module reset.
    void ShowAtStoredGeometry(int link, int id);

    // Painter: makes the fonts and draws the box, texts, label strip, markers and frame through the
    // memory DC; a hidden window draws at its next paint instead.
    int Redraw();
    // Paints the open windows of this window's output at once.
    void UpdateOutputWindows(int link, int module);

    // Stacking. Send mode: 0 windows only, 1 also the module, 2 as 1 but the sub-type-7
    // full-screen case sends only this image.
    void BringToTop(int send);
    // Restacks the output's windows in layer order; 1 sends every image, 2 only this one.
    void ApplyLayerOrder(int send);
    // Family 17: this image to the bottom of the layer list (noDevice 0 also tells the modules).
    void RaiseInLayerOrder(int noDevice);
    // Four-window family: restacks the two pairs of output 0 and sends the top image.
    void RaiseOutputImages(int link, int id, int image, int raiseLowerTop);
    // "Order (To Back)": the image between back and front.
    void OnOrderToBack();
    // "Bring clock,  logo or TEQ UI Window to Top" in a group full screen.
    void OnBringOverlaysToTop();

    // Overlay commands of the image menu.
    void OnSetUpOSD();
    void OnSetMeter();
    void OnSetBorder();
    void OnSafeArea();
    void OnUnderscan();
    void OnCrop1400x1050();
    void OnSetAlarm();
    void OnPanImage();
    // "Meter12 Master Channel" (33079) to "Meter34 Secondary Channel" (33082).
    void OnMeterChannel(UINT id);

    // Labels. After a geometry change: the fit test, then the label sent (placementOnly 0).
    void RefreshLabelPlacement(int placementOnly);
    // Sends the label by module line; the rectangle is in output pixels.
    void SendLabel(RECT pixelRect);
    // Sends the label settings: the whole label for the 8000 line, a switched-off one otherwise.
    void SendLabelSettings();
    // PLOX family: fits the four OSD lines of image [link][id][output][image] and sends them, or
    // clears the OSD when another open window covers a corner of the text.
    void SendOSDText(int link, int id, int image);
    // After a geometry change, window rectangle in output pixels: the label resent when it is not
    // placed; PLOX family with the label on: the OSD moved, then its text refitted.
    void SendOSDPosition(RECT rect);
    // SendOSDPosition with the image's own window rectangle.
    void SendOwnOSDPosition();
    // The canvas the window's rates refer to, in canvas pixels.
    SIZE CanvasExtent() const;
    // PLOX family: fits the lines to rectangle r (output pixels) and sends them with PLOX_Set_OSD1.
    void LayoutOSDLines(int link, int id, int P, int sizeCode, int colour1, int colour2, int dx, int dy,
                        std::string (&lines)[4], const RECT& r);
    // Stores the label LOGFONT (unless keep) and sets its height by module line and size.
    void SetLabelFont(LOGFONT lf, BYTE keep);
    // Width in pixels of an 8-bit label text in the image's preview font.
    int DrawLabelPreview(const std::string& text);
    // PLOX family: the image's picture values with PLOX_Adjustment.
    void SendPLOXAdjustment();
    // Width of a text in the module's own OSD font of size code 2 to 6, in output pixels.
    static int TextPixelWidth(std::string text, int sizeCode);
    // Places the image's audio meters on the module; layout 0-6 for the older command. The result is
    // the status of the command sent, 0 when nothing is sent.
    int SendMeter(int layout);

    // Commits of the mouse gestures: the tail of a body move, the release of a frame drag, the
    // dual-monitor press (and its release with zeros), the crop band release and one pan step.
    void CommitMove();
    void CommitResize();
    void DualMonitorPress(UINT nFlags, int x, int y);
    // The rectangles of image i for the window's own module (left half) and the link's second one.
    void SplitDualMonitor(int image);
    void CommitCropBand();
    void PanCrop(int x, int y);

    // Full screen. "Full Screen" (32779) and the double click: toggles this image.
    void OnFullScreen();
    // The group-aware toggle; bKeepDevice leaves a group full screen without the device's off
    // command and the module wait. Returns the closing menu refresh's result.
    int ToggleFullScreen(BOOL bKeepDevice);
    // Brings canvas and module to the full-screen state the record holds (after creation or reset).
    int ToggleOutputFullScreen(int link, int id, int image);
    // Applies the image's stored full-screen state after a preset; bRaise also raises.
    void ApplyFullScreenState(BOOL bRaise);
    // "Full Screen (To Back)" (33162): the image full screen behind the rest of its group.
    void OnFullScreenToBack();

    // Crop mode. "Quick Crop Image Box Size" (32835): this image into crop mode, the output's other
    // images out of it; nothing for an image already cropped. The layouts call it too.
    void OnQuickCropImageBoxSize();
    // "Crop Image Box Size" (32887): the crop dialog for this image.
    void OnCropImageBoxSize();
    // "Restore" (32888): crop mode left and the whole input shown again.
    void OnRestoreCrop();
    // The second click of a two-click swap landed on this window: this image and the first chosen one
    // exchange their rectangles, aspect terms and full-screen state.
    void SwapImages();

    // Image menu. A right click tracks the sub-popup of a fresh copy of menu 143 that suits the
    // module; every opening of it or of a cascade recomputes its items.
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

    // "Size" cascade: fixed fractions of the canvas, the aspect commands and the size ratio dialog.
    void OnSize1();
    void OnSize4();
    void OnSize9();
    void OnSize16();
    void OnSize25();
    void OnSize36();
    void OnSize64();
    void OnView16x9Image4x3();
    void OnInputAspectRatio();
    void OnSetAspect4x3();
    void OnSetAspect16x9();
    void OnLockAspectRatio();
    // Command routing: traces every command; the Brennic C-HSS source items (33351-33356).
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // Source and signal commands of the image menu.
    void OnSelectSource(UINT id); // "Source 1" .. "Source 4" (32789-32792)
    void OnSourceAnalogVGA();
    void OnSourceDVI();
    void OnSourceCV();
    void OnSourceYC();
    void OnSourceYCbCr();
    void OnSourceYUV();
    void OnMarcatoVga(UINT id); // "Vga 1" .. "Vga 8" (32849-32856)
    void OnAutoGain();
    void OnAutoImageAdjustment();
    void OnCheckSignal();
    // Input setting commands of the image menu.
    void OnAspectAutoDetect();
    void OnCloseCaption();
    void OnManualAdjustmentSourcePos();
    void OnTSL();
    void OnExportSettings();
    void OnVGAAutoDetect();
    void OnAutoDetectGain();
    void OnVGADVIAdjustment();
    void OnAutoRemoveBlackBar();
    void OnKeying();
    void OnBackgroundColor();

    // Identity.
    W_ControlWnd* m_pParent = nullptr;
    int m_Link, m_ModuleID, m_Output, m_Image;
    BYTE m_ImageSlot;

    // State.
    int m_IsCreating = 1;
    int m_CanvasOnly = 0; // the layouts' no-send flag
    int m_DeriveWidth = 0;
    int m_IsSizeTracking = 1;
    int m_IsFullHeight = 1;
    int m_IsUpdating = 0; // set while an output re-initialisation handles the window
    int m_IsHeld = 0;     // while set, ApplyGeometry returns at once
    int m_DragHandle = 0;
    BYTE m_DetectedAspectX = 0, m_DetectedAspectY = 0; // the layouts' two read-back bytes
    BYTE m_IsAspectDetectPass = 0;
    CMenu* m_pImagePopup = nullptr;
    std::unique_ptr<CMenu> m_ImageMenu; // the copy of menu 143 the tracked sub-popup belongs to
    int m_IsSizing = 0, m_IsBanding = 0, m_IsCropWnd = 0, m_IsFullScreen = 0, m_ismoveimage = 0;
    int m_MouseMode = 0;
    int m_SwapArmed = 0; // the layouts' swap-cursor flag
    int m_BlinkOn = 0;   // the layouts' selection-blink flag
    int m_BlinkPhase = 0, m_BlinkArmed = 0, m_IsCropMode = 0, m_MeterCornerHit = 0, m_BlinkCount = 0;
    POINT m_BandStart{}, m_BandEnd{}, m_PanStart{};
    int m_SavedMoveImage = 0;
    // 1 from a press on the frame until the release commits it: only then does a size step clamp.
    int m_IsFrameDrag = 0;
    // Dual-monitor halves of each image as rates (left, top, right, bottom): the source and goal
    // shown by the window's own module (left) and by the link's second module (right).
    double m_DualLeftSource[kImagesPerOutput][4] = {}, m_DualLeftGoal[kImagesPerOutput][4] = {};
    double m_DualRightSource[kImagesPerOutput][4] = {}, m_DualRightGoal[kImagesPerOutput][4] = {};
    // Members of the wall layouts: placed and placing flags, the default size and the click mark.
    int m_IsPlaced = 0, m_IsPlacing = 0;
    int m_DefaultWidth = 816, m_DefaultHeight = 465;
    int m_ClickMark = 0;

    // Hover flash (the control window's hover timer) and the product-mode-2 signal read.
    int m_bBlink = 0;
    int m_nSignalType = 0;
    int m_nSignalFormat = 0;

    // Drawing members. The bitmaps behind the memory DC are made when painting first needs them.
    CDC* DrawingDC();
    CBitmap* StripBitmap();
    CBitmap* ScreenBitmap();
    LOGFONT m_LabelLogFont{};
    CFont m_TextFont, m_LabelFont;
    std::string m_AspectText;
    CPen m_FramePen;
    CBrush m_BlueBrush;
    CBrush m_BlackBrush{RGB(0, 0, 0)}, m_GrayBrush{RGB(128, 128, 128)};

  private:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnNcPaint();
    void OnClose() { Default(); }
    void OnNcDestroy() { Default(); }
    // Mouse and timers.
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnNcMouseMove(UINT hit, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void DragSizeLimits();
    void ClampSizeStep();
    void ClampFourWindowStep();
    bool PressRefused() const;
    bool SwapPress(CPoint point);
    void StartCropBand(CPoint point);
    void MoveBody();
    void HoverBlinkStep();
    void EndFrameDrag();
    RECT CanvasRectOfWindow() const;
    void SelectOwnModuleInPanel();
    void MoveCommitDevice(int image);
    void LoadLabelFont();
    void ApplyCreationFrameRules();
    void RestoreOutputState();
    void SetFrame(bool sizable);
    int NoDeviceIO() const;
    void RestackLayerList(int skipImage);
    void BringToTopTail(int send);
    void SelectInLayoutWindow(int link, int id);
    // Full-screen pieces.
    void FourWindowLayerRecords();
    void LeaveFourWindowFullScreen();
    void EnterFourWindowFullScreen(int bRaise, bool keepSaved);
    void SetFullScreenLock(int on);
    void DisableOwnPanel();
    void RefreshOwnPanel();
    int RefreshOwnMenuState();
    void InvalidateCanvas();
    void GroupViewFullScreenTail();
    void ToggleFullScreenFourWindow();
    void LeaveFullScreenOfGroup(BOOL bKeepDevice);
    void LeaveOwnOutputOfGroup(BOOL bKeepDevice);
    void EnterFullScreenOfGroup();
    void FullScreenToBackLinked();
    void FullScreenToBackOfGroup();
    // Crop and swap pieces. The crop-mode flag m_IsCropMode is also the crop box the painter shows;
    // m_BlinkOn is the highlight; m_IsUpdating is set while a swap re-applies the window.
    void LeaveCropMode();
    void RestoreBrennicCrop();
    void RestoreInputCrop();
    void SwapInModule();
    void SwapAcrossGroup();
    int ReapplyImage(int id, int image);
    void SwapStacking(W_ImageWnd* other, bool thisBehind, bool otherBehind);
    void SwapReadBack(int id, int image, DWORD fw);
    // Image menu pieces.
    void MenuSideEffects(int G);
    // Size and aspect pieces.
    void SizeCommand(int divisor, bool skipUpdate);
    void SizeFollowUp(bool osd, bool groupRaise, bool skipUpdate);
    void GroupRaise();
    RECT RectInControlClient() const;
    RECT ControlClientRect() const;
    // Painter steps. Paint draws a hidden window only when `whenHidden` is set.
    int Paint(bool whenHidden);
    void PaintBand(CDC* dc, int w, int h);
    void PaintBox(CDC* dc, int w, int h, POINT offset);
    void PaintLabelStrip(CDC* dc, int w, POINT offset);
    void PaintLabelText8(CDC* dc, const CRect& strip, const std::string& text);
    void PaintStatusTexts(CDC* dc, int w, int h);
    void PaintFrame();
    int TextLines(CDC* dc, int x, int y);
    // Label steps.
    bool LabelFitsWindow(const RECT& r) const;
    void SendLabel8000(size_t limit);
    OSDFit FitOSDLines(int sizeCode, int dx, int dy, std::string (&lines)[4], const RECT& r);
    int LabelPreviewHeight() const;
    void CreateLabelPreviewFont(CFont* font) const;

    // Source and input pieces.
    void SelectPLOXSource(int source, bool reapply);
    void SelectPLOXVideo(int source);
    void AutoGainOrImage(int mode);
    // The window the module applied (its two aspect bytes, and with takeRates the goal rates).
    void ReadBackWindow(bool takeRates = true);
    void SendAspectFlags();
    void FullScreenPosition();

  public:
    // A type-17 image's automatic aspect sent as the record holds it: the window with its aspects,
    // the output's detect byte and on newer Halvard firmware the sync flags and the window the module
    // applied (its rates taken with readBackRates).
    void ApplyAutoAspect(bool readBackRates);

  private:
    void SendSwitchByte(char type, BYTE* bits);

    std::unique_ptr<CDC> m_MemDC;
    std::unique_ptr<CBitmap> m_BoxBitmap, m_StripBitmap, m_ScreenBitmap;
};

// Image windows by link, module ID, output and image; null where there is none.
extern W_ImageWnd* G_pImageWnd[kLinkSlots][kModuleIDs][kOutputs][kImagesPerOutput];
