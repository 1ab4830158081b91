// "VGA Router ": the modeless router panel of output 0 of a module of families 8, 9 and 11. Two of the
// first four images are open, over the whole output: the top window and the bottom window. Ten source
// boxes (VGA 1-8 on images 0 and 2, Video 1-2 on images 1 and 3) choose the bottom source, a button
// swaps the two, a bar sets the fade level between them, "Set Up OSD" edits the top source's OSD
// and "Restore" (Esc) puts the module back as it was. One panel per module, kept in its record.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;
class W_ImageWnd;

class D_VGARouter : public CDialog {
  public:
    static constexpr UINT IDD = 213;
    enum : UINT {
        IDC_SOURCE_FIRST = 1176, // VGA 1; 1176 + s for source s
        IDC_SOURCE_LAST = 1185,  // Video 2
        IDC_SWATCH_FIRST = 1232, // beside the boxes, 1232 + s
        IDC_TOP_SWATCH = 1214,
        IDC_BOTTOM_SWATCH = 1215,
        IDC_SWAP = 1209,
        IDC_FADE = 1314,
        IDC_FADE_NUMBER = 1313,
        IDC_SET_UP_OSD = 1243,
    };
    static constexpr int kSources = 10, kFadeTop = 32;

    // The panel of module (link, moduleId); its window comes from Create(IDD, parent).
    D_VGARouter(CWnd* parent, int link, int moduleId);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // Enter does nothing; Esc and "Restore" restore the module.
    void OnOK() override {}
    void OnCancel() override;

    // The router layout chosen again: the first routing, fade level 32.
    void InitRouterLayout();
    void OnSwap();
    void OnSetUpOSD();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    // Sends the module's router fade level on the panel's link.
    void SendFadeLevel();
    // After another image was raised: the bar off for a pair, else the level of the top image.
    void ResetFader();

    // Source s's box text: its first non-empty OSD line, else "Vga%d" / "Video%d".
    static std::string SourceBoxText(const tmodule& m, int s);

    int m_Link, m_ModuleID;
    int m_FadeLevel = kFadeTop;
    int m_TopSource = 0, m_BottomSource = 1;
    int m_TopImage = 0, m_BottomImage = 2;
    int m_ReopenPending = 0;
    char m_NumberText[8] = {};

  private:
    tmodule& Module() const;
    W_ImageWnd* Window(int i) const;
    bool Restoring() const;
    bool SamePair() const { return m_TopImage / 2 == m_BottomImage / 2; }
    void Initialise(bool restoring, bool fadeFromRecord);
    void TakeRouting(bool restoring);
    void Relabel();
    void ShowSwatches();
    void ShowFade(int level);
    void SetFade(int level, bool send);
    void EnableControls(BOOL enable);
    void Raise(int image);
    void Wait(int ms);
    void OnSourceBox(int s);
    void CloseImage(int a);
    void OpenImage(int a);
};
