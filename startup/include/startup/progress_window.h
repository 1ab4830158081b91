// The shared progress window and the one-line initialising notice.
#pragma once

#include <string>

#include "platform/dialog.h"

// The status line of a caption index; empty outside 0 to 38 and for index 12.
std::string ProgressCaption(int index);

// The control window's progress relay keeps the prefix text and the start (GetTickCount, a steady
// clock, so the count holds across midnight) of the elapsed-time line; it sets them here when it
// starts timing an operation.
struct ProgressRelayClock {
    std::string prefix;
    DWORD startTicks = 0;
};
void SetProgressRelayClock(const ProgressRelayClock& clock);
ProgressRelayClock GetProgressRelayClock();
// "<prefix><n> seconds" with the whole seconds since the start, the prefix cut to 1024 characters.
std::string ProgressElapsedText();

class D_Progress : public CDialog {
  public:
    static constexpr UINT IDD = 156;
    D_Progress(CWnd* parent, int captionIndex);

    BOOL Create(CWnd* parent = nullptr) { return CDialog::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    // Left-aligns the second line when `text` is wider than it, so its beginning stays visible.
    void FitText(const std::string& text);

    int m_nCaption;
    CStatic* m_Status = nullptr;         // 1013
    CStatic* m_Second = nullptr;         // 1014
    CStatic* m_Third = nullptr;          // 1015
    CStatic* m_Picture = nullptr;        // 2262
    CProgressCtrl* m_Progress = nullptr; // 1316

  private:
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    void RepaintNow();
    void ApplyHintLayout();
    void ApplyCopyLayout();
};

class D_InitializingNotice : public CDialog {
  public:
    static constexpr UINT IDD = 182;
    D_InitializingNotice(CWnd* parent, int kind);
    BOOL Create(CWnd* parent = nullptr) { return CDialog::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    int m_nKind;
};
