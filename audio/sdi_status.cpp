// The SDI audio capture test.
#include "audio/sdi_status.h"

#include <cstdio>
#include <cstring>

#include "audio/audio_capture_table.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "platform/c_number_text.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

constexpr UINT kBusyCursor = 186;
constexpr char kCaptureRegister = 2;
constexpr DWORD kSampleWaitMs = 1000;

} // namespace

D_SDIStatus::D_SDIStatus(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SDIStatus::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(), {OnCommand<&D_SDIStatus::OnStart>(IDC_START)}};
    return &map;
}

BOOL D_SDIStatus::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nCapture = 0;
    return TRUE;
}

// Reads until the same valid block came three times (the reference carries from sample to sample);
// false when the module gave no such block within the read bound.
bool D_SDIStatus::Sample(BYTE reference[4], BYTE out[12]) {
    CZOL_Net& net = G_ZOLNet[G_V.G_nCom];
    int hits = 0;
    for (int read = 0; read < kReadsPerSample; ++read) {
        BYTE block[40] = {};
        if (!net.RUV_CheckState(G_V.G_nID, block, 0) || !capture_table::Valid(block)) continue;
        const BYTE seen[4] = {block[4], block[6], block[8], block[10]};
        if (std::memcmp(seen, reference, 4) == 0 && ++hits == 3) {
            std::memcpy(out, block, 12);
            return true;
        }
        std::memcpy(reference, seen, 4);
    }
    return false;
}

void D_SDIStatus::OnStart() {
    SetCursor(LoadAppCursor(kBusyCursor));
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    m.B_Image[0][0].I_Source = 0;
    net.Tessel_SelectVideoSource(id, 0, 0, 0);
    meter::AudioGroup(m)[0] = 0;
    audiomon::SendAudioMonitor(net, id, m);

    const std::string name = capture_table::FileName(m_nCapture++);
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return;
    const std::string header = capture_table::Header();
    std::fwrite(header.data(), 1, header.size(), file);
    for (char v : {4, 5, 4})
        net.RUV_OSD_TopBoard_FPGA(id, kCaptureRegister, v, 0);
    SetDlgItemText(IDC_GROUP_LINE, CFormat("Image1 Group %d", meter::AudioGroup(m)[0] + 1));

    // The buttons wait while the capture runs.
    for (const int button : {int(IDC_START), int(IDOK), int(IDCANCEL)})
        EnableDlgItem(button, FALSE);
    BYTE reference[4] = {0x0A, 0x0A, 0x0A, 0x0A};
    for (int i = 0; i < capture_table::kRows; ++i) {
        net.RUV_OSD_TopBoard_FPGA(id, kCaptureRegister, 6, 0);
        net.RUV_OSD_TopBoard_FPGA(id, kCaptureRegister, 4, 0);
        Sleep(kSampleWaitMs);
        BYTE block[12] = {};
        if (!Sample(reference, block)) {
            SetDlgItemText(IDC_PROGRESS_LINE,
                           CFormat("%s  Line %d/290 no stable answer: stopped", name.c_str(), i + 1));
            break;
        }
        const std::string row = capture_table::Row(i, block[6], block[4]);
        std::fwrite(row.data(), 1, row.size(), file);
        SetDlgItemText(IDC_PROGRESS_LINE, CFormat("%s  Line %d/290 0Receive %s", name.c_str(), i + 1,
                                                  capture_table::Data(block[6], block[4]).c_str()));
    }
    std::fputs(";", file);
    std::fclose(file);
    for (const int button : {int(IDC_START), int(IDOK), int(IDCANCEL)})
        EnableDlgItem(button, TRUE);
}
