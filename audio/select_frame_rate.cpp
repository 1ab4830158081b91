// The frame-rate choice of a meter channel.
#include "audio/select_frame_rate.h"

#include "audio/frame_rate_family.h"

// Offers two frame rates of a family as radio buttons: the constructor takes the stored choice,
// OnInitDialog sets captions and selection, and OnCmdMsg keeps m_nChoice up to date.
D_SelectFrameRate::D_SelectFrameRate(CWnd* parent, BYTE choice, BYTE family)
    : CDialog(IDD, parent), m_nChoice(choice), m_nFamily(family) {}

BOOL D_SelectFrameRate::OnInitDialog() {
    CDialog::OnInitDialog();
    // A family without captions leaves both radios' texts and enabled state as the dialog template
    // set them.
    if (const char* first = frame_rate::FirstCaption(m_nFamily)) {
        EnableDlgItem(IDC_FIRST, TRUE);
        EnableDlgItem(IDC_SECOND, TRUE);
        SetDlgItemText(IDC_FIRST, first);
        SetDlgItemText(IDC_SECOND, frame_rate::SecondCaption(m_nFamily));
    }
    // A stored choice of 2 or 3 names neither radio.
    if (m_nFamily != 1) CheckRadioButton(IDC_FIRST, IDC_SECOND, IDC_FIRST + m_nChoice);
    return TRUE;
}

BOOL D_SelectFrameRate::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (id == IDC_FIRST) m_nChoice = 0;
    if (id == IDC_SECOND) m_nChoice = 1;
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}
