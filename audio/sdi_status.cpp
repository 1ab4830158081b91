// The SDI capture dialog: Start runs the capture inline and writes the table file.
#include "audio/sdi_status.h"

#include <cstdio>
#include <string>

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "sdi_capture.h"

namespace {

// Captures a module's SDI samples into a numbered table file. OnStart points image 1 and the audio
// monitor at the first input, then writes one row per pass and lets messages run between the
// reads. Handlers can therefore be called while OnStart is still active, so it shares m_bRunning,
// m_bStop and m_bCloseAfterRun with OnOK and OnCancel.
constexpr char kTopBoardRegister = 2;

bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs;
}

// The multi-source monitor on source 1 with its group 1, as the module record keeps the monitor.
void MonitorGroupOne(CZOL_Net& net, int id, tmodule& m) {
    meter::AudioGroup(m)[0] = 0; // the group of source 1
    audiomon::SendAudioMonitor(net, id, m);
}

std::string ProgressLine(const std::string& file, int line, const SDISample& s) {
    char text[96];
    std::snprintf(text, sizeof text, "%s  Line %d/%d 0Receive %d%s", file.c_str(), line, kCaptureRows,
                  s.bits & 3, DataHex(s).c_str());
    return text;
}

} // namespace

D_SDIStatus::D_SDIStatus(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SDIStatus::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SDIStatus::OnStart>(IDC_START),
                                }};
    return &map;
}

BOOL D_SDIStatus::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nCapture = 0;
    return TRUE;
}

void D_SDIStatus::OnOK() {
    if (!m_bRunning) CDialog::OnOK();
}

void D_SDIStatus::OnCancel() {
    if (!m_bRunning) {
        CDialog::OnCancel();
        return;
    }
    // The dialog can't close under the running loop. The loop sees m_bStop after its next wait,
    // and OnStart ends the dialog once the file is closed.
    m_bStop = true;
    m_bCloseAfterRun = true;
}

void D_SDIStatus::OnStart() {
    if (m_bRunning || !CurrentValid()) return;
    CWaitCursor busy;
    const int id = G_V.G_nID;
    CZOL_Net& net = G_ZOLNet[G_V.G_nCom];
    tmodule& m = G_Module[G_V.G_nCom][id];
    m.B_Image[0][0].I_Source = 0; // image 1 shows input 0
    net.Tessel_SelectVideoSource(id, 0, 0, 0);
    MonitorGroupOne(net, id, m);

    // The number goes up even when the file can't be opened, and starts at 0 again with each
    // opening of the dialog.
    const std::string file = CaptureFileName(m_nCapture++);
    // Binary mode keeps the "\r\n" of the rows as written; text mode would add a second "\r".
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    WriteCaptureHeader(f);
    for (char value : {4, 5, 4})
        net.RUV_OSD_TopBoard_FPGA(id, kTopBoardRegister, value, 0);
    SetDlgItemText(IDC_GROUP_LINE, "Image1 Group " + std::to_string(meter::AudioGroup(m)[0] + 1));

    m_bRunning = true;
    m_bStop = m_bCloseAfterRun = false;
    EnableDlgItem(IDC_START, FALSE);
    EnableDlgItem(IDOK, FALSE);
    // Declared outside the loop so that it carries over: a row equal to the last one needs three
    // matching blocks, not four.
    SDISample reference;
    for (int i = 0; i < kCaptureRows; ++i) {
        for (char value : {6, 4})
            net.RUV_OSD_TopBoard_FPGA(id, kTopBoardRegister, value, 0);
        WaitRunningMessages(1000);
        if (m_bStop) {
            SetDlgItemText(IDC_PROGRESS_LINE, file + "  Stopped at line " + std::to_string(i + 1));
            break;
        }
        if (!ReadStableSample(net, id, reference)) {
            SetDlgItemText(IDC_PROGRESS_LINE,
                           file + "  Line " + std::to_string(i + 1) + " no stable sample: capture stopped");
            break;
        }
        std::fputs(CaptureRow(i, reference).c_str(), f);
        SetDlgItemText(IDC_PROGRESS_LINE, ProgressLine(file, i + 1, reference));
    }
    // A stopped or failed capture comes through here too, so its file also gets the closing ";".
    std::fputs(";", f);
    std::fclose(f);
    m_bRunning = false;
    EnableDlgItem(IDC_START, TRUE);
    EnableDlgItem(IDOK, TRUE);
    if (m_bCloseAfterRun) EndDialog(IDCANCEL);
}
