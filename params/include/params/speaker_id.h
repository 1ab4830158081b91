// "Setup All Module Speaker ID": a speaker ID for every grouped output of the group table that has an
// audio board or belongs to a TEQ module. The dialog edits the module records at OK only and sends
// nothing to the modules.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

// One listed output; the speaker ID is 0-based.
struct SpeakerRow {
    BYTE group, link, id, sid, speaker;
};

class D_SpeakerID : public CDialog {
  public:
    static constexpr UINT IDD = 420;
    static constexpr int kSpeakerIDs = 60; // combo entries "Speaker ID 1" .. "Speaker ID 60"

    explicit D_SpeakerID(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    // The rows in list order: as many as the group table lists.
    std::vector<SpeakerRow> m_Rows;
    CComboBox m_Speaker; // 1016
    CListBox m_List;     // 1990

  private:
    void OnSelChangeList();
    void OnSelChangeSpeaker();
    void OnOneGroupPerSpeaker();
    void OnAllGroupInOneSpeaker();
    // Lists the qualifying members with their stored speaker IDs, or (fromButton) with the group
    // index (perGroup) or 0, in the texts of the buttons; the first row selected.
    void Fill(bool fromButton, bool perGroup);
    // The combo shows the row's speaker ID; one with no entry shows no selection.
    void ShowSpeakerOf(int row);
    static std::string RowText(const SpeakerRow& row, bool fromButton);
};
