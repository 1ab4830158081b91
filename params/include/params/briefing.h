// "Briefing": the timed play list of presets. The list (G_BriefProcess) is edited here, stored in list
// files of the current kind and played by hand or on the Option panel's 1 s timer, each entry loaded
// into the current module or group.
#pragma once

#include <string>
#include <vector>

#include "optionpanel/briefing_play.h"
#include "platform/dc.h"
#include "platform/dialog.h"

class D_Option;

class D_Briefing : public CDialog, public BriefingPlay {
  public:
    static constexpr UINT IDD = 235;

    explicit D_Briefing(CWnd* parent);
    ~D_Briefing() override;

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    // The play as the panel's timer drives it.
    CListCtrl& PlayList() override;
    void SetCountdown(const std::string& text) override;
    void RepaintDialog() override;
    void EnableAfterPlay() override;
    void LoadEntry(int index) override;
    void StopPlayList() override;
    void ShowModuleInitError() override;

    // 1 when a list file was written, 0 when its dialog was cancelled.
    int OnSave();

    std::string m_strFilePath;
    int m_nCount = 0;
    int m_isauto = 0;
    int m_isstep = 1;
    int m_bModified = 0;
    CBitmap m_hbmPlay, m_hbmStop, m_hbmNext, m_hbmPause;

  private:
    // The controls of the template.
    static constexpr int kList = 1248, kAdd = 1249, kInsert = 1250, kAlteration = 1262, kRemove = 1032,
                         kClear = 1035, kLoad = 1033, kSave = 1034, kAuto = 1258, kManual = 1259,
                         kRepeat = 1265, kPlay = 1260, kStop = 1263, kNext = 1261, kTime = 1264;

    // Editing and files.
    void OnAdd();
    void OnInsert();
    void OnAlteration();
    void OnRemove();
    void OnClear();
    void OnLoad();
    void OnDblClkList(NMHDR* header, LRESULT* result);
    // Playback.
    void OnPlay();
    void OnNext();
    void OnStop();
    void OnRepeat();
    void OnClickList(NMHDR* header, LRESULT* result);

    // The close sequence of OK and Cancel.
    void Close();
    // Asks "Save changes to the file?"; false when the command is to stop there (Save wrote nothing).
    bool SaveFirst();
    void SetTitle(bool modified);
    // Row i from entry i: "%5d" of i + 1 and the three text columns.
    void InsertRow(int i);
    void WriteRowText(int i);
    void NumberRows();
    void SelectRow(int row);
    // The list scrolled to its top, then down to the row.
    void ScrollToRow(int row);
    void ScrollRows(int rows);
    // Reads a list file into the table and the rows.
    void ReadList(const std::string& path);
    // The editing and file buttons, the radios and OK.
    void EnableEditing(BOOL enable);
    // The Stop procedure; trace says whether its trace lines are sent.
    void Stop(bool trace);
    void EnableNextForRow();
    D_Option* Panel() const;

    // The link and the modules the opener put into the Briefing layout.
    int m_nLink = 0;
    std::vector<int> m_Marked;
};
