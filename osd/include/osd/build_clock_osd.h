// "Build KV-RUV-ClockBMP.OSD": a logo on the five analog clock faces, one logo per size (fixed size)
// or one for all (stretch size), then the clock file that the firmware update sends.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "moduledb/bitmap/bitmap_image.h"
#include "osd/clock_osd_files.h"
#include "platform/dc.h"
#include "platform/dialog.h"

class D_Progress;

class D_BuildClockOSD : public CDialog {
  public:
    static constexpr UINT IDD = 365;
    enum : UINT {
        IDC_PREVIEW_192 = 1754, // the preview radios: 1754 + size index
        IDC_FIXED_SIZE = 1761,
        IDC_STRETCH_SIZE = 1771,
        IDC_STRETCH_PATH = 1772,
        IDC_BROWSE_STRETCH = 1773,
        IDC_DEFAULT = 1774,
    };
    static constexpr UINT kPathEdits[kClockSizeCount] = {1759, 1763, 1765, 1767, 1769};
    static constexpr UINT kBrowseButtons[kClockSizeCount] = {1760, 1764, 1766, 1768, 1770};
    static constexpr UINT kFaceBitmaps[kClockSizeCount] = {361, 359, 360, 362, 358};
    static constexpr RECT kLogoBoxes[kClockSizeCount] = {{64, 105, 64 + 64, 105 + 46},
                                                         {74, 122, 74 + 76, 122 + 54},
                                                         {85, 140, 85 + 86, 140 + 62},
                                                         {106, 176, 106 + 108, 176 + 76},
                                                         {127, 210, 127 + 130, 210 + 92}};
    static constexpr RECT kPreviewArea = {16, 20, 400, 404};
    static constexpr COLORREF kPreviewGrey = 0x808080;
    static constexpr int kStretchPath = kClockSizeCount; // m_strPath index of the stretch logo

    // progressSlot: the opener's progress-window slot, filled while OK builds (may be null).
    explicit D_BuildClockOSD(CWnd* parent, D_Progress** progressSlot = nullptr);
    ~D_BuildClockOSD() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    // The preview and mode radios, before the message map.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    void OnBrowseLogo192() { OnBrowseLogo(0); }
    void OnBrowseLogo224() { OnBrowseLogo(1); }
    void OnBrowseLogo256() { OnBrowseLogo(2); }
    void OnBrowseLogo320() { OnBrowseLogo(3); }
    void OnBrowseLogo384() { OnBrowseLogo(4); }
    void OnBrowseLogo(int index);
    void OnBrowseStretchLogo();
    void OnDefault();

    // Placing logos on the canvases.
    void PlaceLogo(int index, const std::string& path);
    void LoadFixedLogos();
    void LoadStretchLogo();
    void LoadFaceTemplates();
    // The build of one size (24-bit, 256 colours, clock picture) and the bundle. Each returns false
    // when its size could not be built.
    bool BuildTrueColorBMP(int index);
    bool ReduceTo256Colors(int index);
    bool EncodeClockOSD(int index);
    bool CombineClockOSD();

    // Where a logo of width x height lands in its box (box-relative), by the fitting rule.
    static RECT FitLogo(const RECT& box, long width, long height);
    CDC& Canvas(int index) { return m_Canvas[index]; }

    BYTE m_nMode = 0, m_nPreview = 0;
    std::string m_strPath[kClockSizeCount + 1];

  private:
    void ReleaseCanvases();
    void SetProgressLines(const std::string& status, const std::string& second);
    void SetProgressBar(int range, int pos);

    D_Progress** m_pProgressSlot;
    std::unique_ptr<D_Progress> m_pProgress;
    CDC m_Canvas[kClockSizeCount];
    CBitmap m_CanvasBitmap[kClockSizeCount];
    bool m_bCanvases = false;
    // The running reduction: the worker's until it has finished.
    std::unique_ptr<CBmpImage> m_pReduceImage;
    RGBQUAD m_Palette[256] = {};
};
