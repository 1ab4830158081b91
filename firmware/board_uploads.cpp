// Board files over the module link: FPGA, CPLD and EPF images, OSD data, logos and backgrounds. Each
// member checks the file's name, shows its progress window and sends the file under its module-side
// name on the attached link, to a typed address or to the module found on a COM port.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "attached_module.h"
#include "busy_cursor.h"
#include "ctrl_zol/port/serial_port.h"
#include "firmware/update_bios.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/firmware_files.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"
#include "startup/discovery.h"

namespace {

// Eight members each fill an UploadPlan for the current m_FirmwareType and hand it to RunUpload
// with the file to send. RunUpload checks the name, opens the progress window and picks one of
// three routes: the attached link, a network address or a COM port. The last two share link
// kScratchLink, which they open, test with the plan's optional checks, upload over and close
// again. The plan's lambdas run before the member returns, so they can hold references to its
// link. Each route sets G_UpdateSucceeded only after its upload succeeded.
constexpr int kScratchLink = 1;
constexpr DWORD kOSDDataDate = 0x20070514;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// NameChecked compares extensions exactly, even where prefixes ignore case, so both spellings have
// to be listed; "Osd" would be refused.
const std::vector<const char*> kOSDExtensions = {"OSD", "osd"};

} // namespace

// What one member does for the chosen module style.
struct D_UpdataBIOS::UploadPlan {
    // With m_IsStandalone at 2, a plan that leaves this true goes out over the network or COM
    // port, while the three members that receive path, name and ext as arguments set it false and
    // use the attached link.
    bool ownTriple = true;             // reads its kind's file itself (then 2 counts as standalone too)
    // Leaving this empty also turns off the path and extension checks, because NameChecked returns
    // before it reaches them.
    std::vector<const char*> prefixes; // empty: the style has no name check
    bool anyCase = false;
    std::vector<const char*> extensions;
    int caption = 0;
    std::string serialStatus;
    bool traceUploaded = false; // "UpdataEPC1File OK" after a standalone upload
    // Passed to PLOX_AutoDetect_UpBIOS on the COM route; it has no effect when tslDetection is
    // set.
    int probeKind = 0;
    bool tslDetection = false; // the module ID combo's module, detected in TSL mode
    // The member's own checks once the link is up (module ID); false: they closed the link and said why.
    std::function<bool(int)> networkCheck, serialCheck;
    // Replaces the upload over the network (the EPF burn); it closes the link and reports itself.
    std::function<BOOL(const FirmwareFile&, int, JobProgress&)> networkUpload;
};

// One matching prefix and one matching extension are enough, and the path must not be empty. On a
// mismatch the operator gets the error box here, so callers just return FALSE.
bool D_UpdataBIOS::NameChecked(const UploadPlan& plan, const FirmwareFile& file) {
    if (plan.prefixes.empty()) return true;
    bool prefix = false;
    for (const char* p : plan.prefixes) {
        const std::size_t n = std::strlen(p);
        if (file.name.size() >= n &&
            (plan.anyCase ? strncasecmp(file.name.c_str(), p, n) == 0 : file.name.compare(0, n, p) == 0))
            prefix = true;
    }
    bool extension = false;
    for (const char* e : plan.extensions)
        extension = extension || file.ext == e;
    if (prefix && !file.path.empty() && extension) return true;
    MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
    return false;
}

BOOL D_UpdataBIOS::RunUpload(const UploadPlan& plan, const FirmwareFile& file) {
    // The check comes before JobProgress is built, so a refused file shows no progress window.
    if (!NameChecked(plan, file)) return FALSE;
    JobProgress progress(m_pProgress, plan.caption);
    // 1 is standalone for every plan, 2 only for plans with ownTriple. With 2, the boot logo goes
    // to the typed address or COM port, but an FPGA file goes through AttachedUpload.
    const bool standalone = m_IsStandalone == 1 || (plan.ownTriple && m_IsStandalone == 2);
    if (!standalone) return AttachedUpload(file);
    return m_IsIP == 1 ? NetworkUpload(plan, file, progress) : SerialUpload(plan, file, progress);
}

// The result is the upload's own: a failure here must not look like a success to the dispatcher.
BOOL D_UpdataBIOS::AttachedUpload(const FirmwareFile& file) {
    BusyCursor busy;
    // The link and module ID come from G_V and are already in use by the program, so nothing is
    // opened or closed here. A failure is passed on to the caller without a box from this method.
    if (!UpdataEPC1File(G_V.G_nCom, G_V.G_nID, file.path, file.name, GetSafeHwnd(), 0)) return FALSE;
    G_UpdateSucceeded = 1;
    return TRUE;
}

BOOL D_UpdataBIOS::NetworkUpload(const UploadPlan& plan, const FirmwareFile& file, JobProgress& progress) {
    DWORD address = 0;
    const std::string text = OthersAddress(&address);
    // OthersAddress fills the number and returns the text form used for connecting. A zero address
    // ends the upload before any link is opened, and no box is shown here.
    if (address == 0) return FALSE;
    FreeIPTable({&address, 1});
    Trace("Connect");
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    unsigned char found[3] = {};
    if (!net.NetConnect_IPEPC(text.c_str(), found, 0)) {
        MessageBox(this, "Connect Error...", "Error", MB_ICONHAND);
        return FALSE;
    }
    // The connect call fills found; its first byte is the module ID that the checks and the upload
    // address.
    const int id = found[0];
    // A check that returns false has already closed the link, so this path must not try to use it
    // again.
    if (plan.networkCheck && !plan.networkCheck(id)) return FALSE;
    Trace("Connect OK");
    if (plan.networkUpload) {
        BusyCursor busy;
        // The replacement closes the link itself when it fails, which is why there is no CloseNet
        // or error box here, unlike in the branch below.
        if (!plan.networkUpload(file, id, progress)) return FALSE;
    } else {
        BusyCursor busy;
        if (!UpdataEPC1File(kScratchLink, id, file.path, file.name, GetSafeHwnd(), 0)) {
            // The link is closed before the box, so it is not held open while the operator leaves
            // the box standing.
            net.CloseNet();
            MessageBox(this, "Update Error...", "Error", MB_ICONHAND);
            return FALSE;
        }
    }
    G_UpdateSucceeded = 1;
    if (plan.traceUploaded) Trace("UpdataEPC1File OK");
    net.CloseNet();
    return TRUE;
}

BOOL D_UpdataBIOS::SerialUpload(const UploadPlan& plan, const FirmwareFile& file, JobProgress& progress) {
    progress.SetLines("Detecting Module", "Waiting...");
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    // List entries count from 0 and ports from 1: the first entry gives port 1.
    const int port = m_OthersCom.GetCurSel() + 1;
    char baud = 0;
    unsigned char found[3] = {};
    int id = 0;
    bool detected = false;
    if (plan.tslDetection) {
        // In TSL mode the ID goes into the detection instead of coming out of it: the combo's
        // entry is used as it is and found is not read. The other branch takes the ID from
        // found[0].
        id = m_OthersID.GetCurSel();
        detected = net.PLOX_AutoDetectZOL_TSL(port, &baud, found, static_cast<unsigned char>(id));
    } else {
        detected = net.PLOX_AutoDetect_UpBIOS(port, &baud, found, static_cast<unsigned char>(plan.probeKind));
        id = found[0];
    }
    if (!detected) {
        MessageBox(this, "Connect Error...", "Error", MB_ICONHAND);
        return FALSE;
    }
    if (plan.serialCheck && !plan.serialCheck(id)) return FALSE;
    // Detection returns an index into kBaudTable. An index outside 0 to 10 shows 0 bps rather than
    // reading past the table; the rate is only for display and does not affect the upload.
    const int rate = baud >= 0 && baud < 11 ? ctrl_zol::port::kBaudTable[static_cast<int>(baud)] : 0;
    char second[64];
    // IDs are shown counting from 1, so module 0 appears as "ID: 1", while the upload below still
    // gets 0.
    std::snprintf(second, sizeof second, "ID: %d / Baudrate: %d bps", id + 1, rate);
    progress.SetLines(plan.serialStatus, second);
    BusyCursor busy;
    // Only this route passes a mode other than 0, and only for firmware type 0; the network and
    // attached routes pass 0 for every type.
    const BYTE mode = m_FirmwareType == 0 ? 2 : 0;
    if (!UpdataEPC1File(kScratchLink, id, file.path, file.name, GetSafeHwnd(), mode)) {
        net.CloseCOM();
        MessageBox(this, "Update Error...", "Error", MB_ICONHAND);
        return FALSE;
    }
    G_UpdateSucceeded = 1;
    net.CloseCOM();
    return TRUE;
}

BOOL D_UpdataBIOS::UpdateOSDFont() {
    UploadPlan p;
    // Other types leave the prefixes empty, so NameChecked takes their file as it is.
    if (m_FirmwareType == 0 || m_FirmwareType == 2) {
        p.prefixes = {"KV-RUV8000-DATA"};
        p.extensions = kOSDExtensions;
    }
    p.caption = 9;
    p.serialStatus = "Update Font, Table!!";
    return RunUpload(p, m_Files[kOSD]);
}

BOOL D_UpdataBIOS::UpdateBootLogo() {
    UploadPlan p;
    const bool halvard = m_FirmwareType == 6 || m_FirmwareType == 8;
    p.prefixes = {halvard ? "KV-Hal" : "KV-RUV"};
    p.extensions = kOSDExtensions;
    p.caption = 10;
    p.serialStatus = "Update Boot Logo!!";
    // Styles 6 and 8 share the prefix "KV-Hal", so the kind chosen here decides which logo is
    // sent. Keep both choices in step when adding a style.
    const FirmwareKind kind = m_FirmwareType == 6   ? kHalvard4HLOGO
                              : m_FirmwareType == 8 ? kHalvard2H2ULOGO
                                                    : kLOGO;
    return RunUpload(p, m_Files[kind]);
}

BOOL D_UpdataBIOS::UpdateMBFPGA(std::string path, std::string name, std::string ext) {
    UploadPlan p;
    p.ownTriple = false;
    static const char* const kPrefix[] = {"KV-RUV-8004MB-D", "KV-ZOL-8000MB", "KV-TEQ-8000MB"};
    // The test also keeps the index inside the three-entry array; higher types get no prefix and
    // therefore no name check.
    if (m_FirmwareType <= 2) p.prefixes = {kPrefix[m_FirmwareType]};
    p.extensions = {"rbf"};
    p.caption = m_FirmwareType == 0 ? 7 : 18;
    p.serialStatus = m_FirmwareType == 0 ? "Update FPGA MB Digital Clock!!" : "Update FPGA MB!!";
    p.traceUploaded = true;
    return RunUpload(p, {path, name, ext});
}

BOOL D_UpdataBIOS::UpdateUBFPGA(std::string path, std::string name, std::string ext) {
    UploadPlan p;
    p.ownTriple = false;
    const int style = m_FirmwareType;
    switch (style) {
    case 0:
        p.prefixes = {"KV-RUV-8004UB"};
        break;
    case 1:
        p.prefixes = {"KV-ZOL-8000UB", "KV-Ostrell2x2v-UBFPGA"};
        break;
    case 3:
        p.prefixes = {"KV-Ostrell-UB", "KV-Ostrell4x1v-UB"};
        break;
    case 4:
        p.prefixes = {"KV-Ostrell-UB", "KV-Ostrell4U1v-UB", "KV-Ostrell4x1v-UB"};
        break;
    case 5:
        p.prefixes = {"KV-HYD2x2V-UB", "KV-Halvard-2x2V-UB-FPGA"};
        break;
    case 6:
        p.prefixes = {"KV-Halvard-4H-UB-FPGA"};
        break;
    case 7:
        p.prefixes = {"KV-Brennic-C-HSS-FPGA", "KV-Brennic-C-SHS-FPGA", "KV-Brennic-C-A-FPGA"};
        break;
    case 8:
        p.prefixes = {"KV-Halvard-2H2U-UB-FPGA"};
        break;
    default:
        break;
    }
    // Only the prefixes become case-blind from style 5 up; the extension below must still match
    // exactly.
    p.anyCase = style >= 5;
    p.extensions = {style == 7 ? "pof" : "rbf"};
    p.caption = style == 0 || style == 3 ? 8 : style == 1 ? 19 : 20;
    p.serialStatus = "Update FPGA UB!!";
    p.traceUploaded = true;
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    auto query = [&net](int id, unsigned char* state) { return net.RUV_GetAudioBoardState(id, state, 0); };
    if (style == 4) {
        // The state is requested on both routes, but the lambda returns true whatever the reply,
        // so it does not stop an upload.
        p.networkCheck = p.serialCheck = [query](int id) {
            unsigned char state = 0;
            query(id, &state);
            return true;
        };
        p.probeKind = 2;
    } else if (style == 7) {
        // Style 7 files come in three board variants that all pass NameChecked, so the connected
        // module is asked which board it has. No answer ends the upload. Only the network route
        // asks; serialCheck stays empty.
        p.networkCheck = [this, query, &net, name](int id) {
            unsigned char state = 0;
            if (!query(id, &state)) {
                net.CloseNet();
                MessageBox(this, "Check module style error...", "Error", MB_ICONHAND);
                return false;
            }
            static const char* const kBoard[] = {"KV-Brennic-C-SHS", "KV-Brennic-C-HSS", "KV-Brennic-C-A"};
            // The top bit is dropped before the lookup. A state of 0xF9 becomes 121, which is
            // entry 1, so the name must start with "KV-Brennic-C-HSS". Values outside 120 to 122
            // accept any of the three variants.
            const int sub = state & 0x7F;
            if (sub < 120 || sub > 122) return true;
            const std::string need = kBoard[sub - 120];
            if (name.compare(0, need.size(), need) == 0) return true;
            net.CloseNet();
            MessageBox(this, "Check FPGA firmware file again...", "Error", MB_ICONHAND);
            return false;
        };
    }
    p.tslDetection = style == 3;
    return RunUpload(p, {path, name, ext});
}

BOOL D_UpdataBIOS::UpdateClockBackground() {
    UploadPlan p;
    p.prefixes = {"KV-RUV"};
    p.extensions = kOSDExtensions;
    p.caption = 14;
    p.serialStatus = "Update Clock Background BMP!!";
    return RunUpload(p, m_Files[kClock]);
}

BOOL D_UpdataBIOS::UpdateScreenLogo() {
    UploadPlan p;
    const int style = m_FirmwareType;
    p.prefixes = {style == 6   ? "KV-Halvard-4H-BACKGROUND"
                  : style == 8 ? "KV-Halvard-2H2U-BACKGROUND"
                               : "KV-RUV"};
    p.extensions = kOSDExtensions;
    p.caption = style == 6 || style == 8 ? 35 : 16;
    p.serialStatus = "Update Screen Logo!!";
    const FirmwareKind kind = style == 6 ? kHalvard4HBKBMP : style == 8 ? kHalvard2H2UBKBMP : kScreenLOGO;
    return RunUpload(p, m_Files[kind]);
}

BOOL D_UpdataBIOS::UpdateCPLD(std::string path, std::string name, std::string ext) {
    UploadPlan p;
    p.ownTriple = false;
    const int style = m_FirmwareType;
    struct Row {
        int style;
        const char* prefix;
        const char* ext;
        int caption;
    };
    // One row per style with a name check. A style without a row keeps caption 15 and empty
    // prefixes, so its file is not checked.
    static const Row kRows[] = {
        {0, "KV-RUV-8004MB-A", "rbf", 15},      {4, "KV-Ostrell4U1v-CPLD", "jbc", 31},
        {5, "KV-Halvard-2x2V-CPLD", "jbc", 33}, {6, "KV-Halvard-4H-CPLD", "jbc", 34},
        {7, "KV-Brennic-C-A-EPF", "bin", 37},   {8, "KV-Halvard-2H2U-CPLD", "jbc", 36},
    };
    p.caption = 15;
    for (const Row& r : kRows)
        if (r.style == style) {
            p.prefixes = {r.prefix};
            p.extensions = {r.ext};
            p.caption = r.caption;
        }
    // This has to follow the loop, since the status text is looked up from the caption the row has
    // set; style 8 gets the text of caption 36.
    p.serialStatus = style == 0 ? "Update FPGA MB Analog Clock!!" : ProgressCaption(p.caption);
    p.traceUploaded = true;
    if (style == 4 || style == 7) {
        CZOL_Net& net = G_ZOLNet[kScratchLink];
        // Only whether the module answers matters here; the state itself is not examined.
        p.networkCheck = [this, &net](int id) {
            unsigned char state = 0;
            if (net.RUV_GetAudioBoardState(id, &state, 0)) return true;
            net.CloseNet();
            MessageBox(this, "Check Module Style Error...", "Error", MB_ICONHAND);
            return false;
        };
    }
    if (style == 7)
        p.networkUpload = [this](const FirmwareFile& file, int id, JobProgress& progress) {
            return BurnEPF(file.path, id, progress);
        };
    return RunUpload(p, {path, name, ext});
}

BOOL D_UpdataBIOS::UpdateOSDData() {
    UploadPlan p;
    const int style = m_FirmwareType;
    if (style == 1) p.prefixes = {"KV-ZOL8000-DATA"};
    if (style == 6) p.prefixes = {"KV-Halvard-4H-DATA"};
    if (style == 8) p.prefixes = {"KV-Halvard-2H2U-DATA"};
    p.extensions = kOSDExtensions;
    p.caption = 9;
    p.serialStatus = "Update Font, Table!!";
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    auto recent = [&net](int id) {
        unsigned char text[100] = {};
        net.PLOX_Get_BIOSVersion(id, 0, text);
        // Starting from 0 means that a date which is not filled in falls below kOSDDataDate and
        // the upload is refused.
        unsigned long date = 0;
        net.GetBIOSver(id, &date);
        return date >= kOSDDataDate;
    };
    p.networkCheck = [&net, recent](int id) {
        if (recent(id)) return true;
        net.CloseNet();
        return false;
    };
    // The same date test as for the network, but a refusal must close the COM port instead of the
    // network link. The attached route makes no date test.
    p.serialCheck = [&net, recent](int id) {
        if (recent(id)) return true;
        net.CloseCOM();
        return false;
    };
    const FirmwareKind kind = style == 6 ? kHYD4HOSD : style == 8 ? kHalvard2H2UOSD : kZOLOSD;
    return RunUpload(p, m_Files[kind]);
}

BOOL D_UpdataBIOS::UpdateMeterBackground() {
    UploadPlan p;
    p.prefixes = {"KV-TEQ"};
    p.extensions = kOSDExtensions;
    p.caption = 27;
    p.serialStatus = "Update Meter Background BMP!!";
    return RunUpload(p, m_Files[kTEQMeter]);
}
