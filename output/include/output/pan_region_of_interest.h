// "Pan Region-of-Interest" (dialog 491): the region of an image's source that a type-17 module shows,
// moved and sized as a translucent overlay (dialog 490) over a black preview or stepped by eight
// buttons, and sent at once. The region is the image's crop (fractions; in product mode 3, 0.01 %)
// or, in product mode 3 with keying on, the key rectangle of the module's keying block.
#pragma once

#include <array>
#include <memory>

#include "platform/controls.h"
#include "platform/dialog.h"

struct timage;
struct tmodule;

class W_ImageWnd;
class D_PanRegionOfInterest;

// The overlay: a child of the preview painted at alpha 128, moved by its body and sized by eight
// handles inside the preview, never below the dialog's smallest size.
class D_PanOverlay : public CDialog {
  public:
    static constexpr UINT IDD = 490;
    enum Zone { kBody, kTopLeft, kBottomRight, kBottomLeft, kTopRight, kTop, kBottom, kLeft, kRight };
    static constexpr UINT kReleaseTimer = 3; // 50 ms after a drag step

    D_PanOverlay(CWnd* parent, D_PanRegionOfInterest* pan);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);

    // The zone of a client point.
    Zone HitZone(POINT p) const;

    BYTE m_bDragging = 0;

  private:
    // The overlay's rectangle in the preview for the mouse at preview point p, kept inside the preview
    // and at least the smallest size.
    RECT DraggedRect(POINT p) const;
    static UINT CursorOf(Zone zone);

    D_PanRegionOfInterest* m_pPan;
    Zone m_Zone = kBody;
    POINT m_From{}; // preview point of the press
    RECT m_Start{}; // the overlay in the preview at the press
};

class D_PanRegionOfInterest : public CDialog {
  public:
    static constexpr UINT IDD = 491;
    enum : UINT {
        IDC_PREVIEW = 2237,
        IDC_X_MINUS = 2241,
        IDC_X_PLUS = 1036,
        IDC_Y_MINUS = 2242,
        IDC_Y_PLUS = 2243,
        IDC_H_MINUS = 2244,
        IDC_H_PLUS = 2245,
        IDC_W_MINUS = 2246,
        IDC_W_PLUS = 1037,
    };

    explicit D_PanRegionOfInterest(W_ImageWnd* imageWnd);
    ~D_PanRegionOfInterest() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    void OnCancel() override;
    void OnPaint();
    void OnDestroy();
    void OnXMinus();
    void OnXPlus();
    void OnYMinus();
    void OnYPlus();
    void OnWMinus();
    void OnWPlus();
    void OnHMinus();
    void OnHPlus();

    // Takes the region from the overlay (storing the crop when asked) and sends it.
    void ApplyOverlayRect(bool store);
    // Sends a stepped region, puts the overlay on it and updates the buttons.
    void ApplyStep(RECT r);
    void UpdateStepButtons();

    // The preview's size in pixels.
    SIZE PreviewSize() const;
    // The region as rates (fractions of the source).
    void RegionRates(double rates[4]) const;
    // The region on the preview, in its client pixels.
    RECT RegionOnPreview() const;
    bool KeyingOn() const;

    CStatic m_Preview;
    W_ImageWnd* m_pImageWnd;
    std::unique_ptr<D_PanOverlay> m_pOverlay;
    double m_OrgRect[4] = {};
    BYTE m_OrgCropFlag = 0;
    WORD m_MinWidth = 39, m_MinHeight = 38;

  private:
    timage& Image() const;
    tmodule& Module() const;
    SIZE OutputSize() const;
    // The crop (mode 3: the crop values or the key rectangle) sent by the one-at-a-time gate.
    void SendCrop(RECT crop);
    void SendKeying();
    void Step(int button);
    // The image's four crop values as the record holds them.
    std::array<double*, 4> CropValues() const;
    // Those values truncated (the 0.01 % crop of product mode 3).
    RECT TruncatedCrop() const;
    int m_nLink, m_nID, m_nOutput, m_nImage;
};
