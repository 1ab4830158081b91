// Update BIOS: every kind of module firmware chosen and sent from one dialog, attached to the current
// link and module (Help > Update BIOS) or standalone before any link exists (Communication Modes,
// "Others"), with the maintenance commands and the module information fields.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "firmware/ax11015_boot_loader_job.h"
#include "firmware/firmware_jobs.h"
#include "firmware/firmware_kinds.h"
#include "firmware/module_info_record.h"
#include "moduledb/bitmap/bitmap_image.h"
#include "platform/dialog.h"
#include "platform/menu.h"

class CCOM;
class CZOL_Net;
class D_Progress;
class JobProgress;
struct FirmwareBrowseRule;

// The date of a version text (month at 9-10, day at 12-13, year at 15-18) as BCD 0xYYYYMMDD.
DWORD VersionFileDate(const std::string& text);

// The data folder's file named after a firmware file (its last four characters replaced).
std::string ConvertedFilePath(const std::string& name, const char* extension);
// The ISP monitor's RAMHEX frame of `n` bytes for RAM `address`: length, 13, address, bytes, check.
std::vector<unsigned char> RamHexFrame(uint16_t address, const unsigned char* bytes, size_t n);

class D_UpdataBIOS : public CDialog {
  public:
    static constexpr UINT IDD = 283;
    static constexpr UINT kAccelerators = 370;
    static constexpr UINT kBusyCursor = 186;
    enum : UINT {
        // CB
        IDC_SEL_CB = 1659,
        IDC_CB_STYLE = 2076,
        IDC_CB_COM_LABEL = 2198,
        IDC_CB_COM = 1670,
        IDC_CB_IP_LABEL = 2197,
        IDC_CB_IP = 1499,
        IDC_CB_ID = 2005,
        IDC_RATE_57600 = 1551,
        IDC_RATE_115200 = 1552,
        IDC_DELAY = 1553,
        IDC_RESET = 1576,
        IDC_CHIP1 = 2077, // to 2080
        IDC_CB_PATH = 1301,
        IDC_BROWSE_CB = 1300,
        IDC_CB_VERSION = 1705,
        // "Others"
        IDC_SEL_OTHERS = 1660,
        IDC_MODULE_STYLE = 1990,
        IDC_LINK_COM = 1495,
        IDC_LINK_IP = 1496,
        IDC_OTHERS_COM = 1671,
        IDC_OTHERS_IP = 1498,
        IDC_OTHERS_ID = 2006,
        IDC_PING = 1658,
        IDC_CLEAR_ALL_FILES = 1725,
        IDC_CHANGE_IP = 1032,
        IDC_DIGITAL_CLOCK = 1726,
        IDC_ANALOG_CLOCK = 1727,
        IDC_COM_A_SETUP = 1033,
        IDC_GM_CHIP1 = 1850, // to 1853
        IDC_FORCES = 1873,
        IDC_BUILD_BOOT_LOGO = 1753,
        IDC_BUILD_SCREEN_LOGO = 1744,
        IDC_BUILD_CLOCK = 1752,
        IDC_MODULE_INFO_LIST = 1910,
        // Module information
        IDC_SERIAL = 1000,
        IDC_MODEL = 1013,
        IDC_ALIAS = 1002,
        IDC_ASSET_ID = 1003,
        IDC_DESCRIPTION = 1004,
        IDC_CB_REVISION = 1010,
        IDC_MB_REVISION = 1011,
        IDC_UB_REVISION = 1012,
        IDC_INFO_READ = 1006,
        IDC_INFO_SAVE = 1005,
        IDC_INFO_CLEAR = 1421,
        IDC_UPDATE = 1497,
        // Hidden commands
        ID_NOTHING = 33229,
        ID_CHECK_FILE_STATE = 33218,
        ID_DOWNLOAD_FLASH_DATA = 1914,
    };
    // The eight "Others" rows A to H: check box, "Browse..", path edit, version label (0: none).
    struct OthersRow {
        UINT check, browse, path, label;
    };
    static constexpr int kRows = 8;
    static constexpr OthersRow kRow[kRows] = {
        {1656, 1302, 1303, 1702}, {1657, 1314, 1315, 1706}, {1646, 1304, 1305, 1703},
        {1647, 1306, 1307, 1704}, {1651, 1316, 1317, 1707}, {1648, 1308, 1309, 0},
        {1650, 1312, 1313, 0},    {1649, 1310, 1311, 0},
    };
    enum Row { kRowA, kRowB, kRowC, kRowD, kRowE, kRowF, kRowG, kRowH };
    static constexpr int kModuleStyles = 9;
    static constexpr int kComPorts = 10;
    static constexpr int kIDs = 15;
    static constexpr UINT kProgressMessage = WM_USER + 4;
    // From the boot-loader job's worker: the port claimed (wParam 1) or not (0), and the job's end.
    static constexpr UINT kBootPortMessage = WM_USER + 0x60;
    static constexpr UINT kBootDoneMessage = WM_USER + 0x61;

    // standalone: 1 from Communication Modes, 0 attached to the current link and module.
    D_UpdataBIOS(CWnd* owner, int standalone);
    ~D_UpdataBIOS() override;

    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    // Settings handlers.
    void OnRadioIP();
    void OnRadioCOM();
    void OnSelchangeDelay();
    void OnSelchangeCBID();
    void OnSelchangeOthersID();
    void OnSelchangeStyle();
    void OnSelchangeModuleStyle();
    void OnFieldchangedOthersIP();
    void OnFieldchangedCBIP();
    LRESULT OnProgressMessage(WPARAM wParam, LPARAM lParam);
    void OnCheckFileState();
    // Maintenance commands: the flash data viewer and the module information list on the tools' link
    // (the current one when attached), and the answer of the "Others" address.
    void OnDownloadFlashData();
    void OnModuleInfoList();
    void OnPing();
    // The "Module.sys" edits: network addresses, the analog-clock bit, the COM A rate and mode.
    void OnChangeIPAddress();
    void OnUsingDigitalClock();
    void OnUsingAnalogClock();
    void OnCOMASetup();
    // Every file of the module's flash deleted, then burned.
    void OnClearAllFiles();
    // "Reset": the control board's ROM loader reset (CB settings: COM 1670, m_BaudRate).
    void OnReset();
    // "Reset EEPROM" of CB type 5: the chips found over the six rates, each reset at its own.
    void ResetEEPROM();
    void OnNothing() {}
    // Module information "Clear": the four edits emptied, the four combos without a selection.
    void OnClearModuleInfo();
    // "Read": the current module's record (attached, RUV-8004 form) into the fields.
    void OnReadModuleInfo();
    // "Save": the fields written into the current module's record (attached, RUV-8004 form).
    void OnSaveModuleInfo();
    // A record's texts into the edits and combos (the Ostrell form looks in the tables' first entries
    // only and says when everything is empty).
    void ShowModuleInfo(const ModuleInfoTexts& texts, ExDataForm form);
    void OnLButtonDown(UINT, CPoint) {}

    // The Update button: the CB type's loader, or the ticked "Others" steps in their order.
    void OnBiosupdate();
    // Board files over the module link: the attached link, a typed address or COM detection. True when
    // the file reached the module.
    virtual BOOL UpdateOSDFont();
    virtual BOOL UpdateBootLogo();
    virtual BOOL UpdateMBFPGA(std::string path, std::string name, std::string ext);
    virtual BOOL UpdateUBFPGA(std::string path, std::string name, std::string ext);
    virtual BOOL UpdateClockBackground();
    virtual BOOL UpdateScreenLogo();
    virtual BOOL UpdateCPLD(std::string path, std::string name, std::string ext);
    virtual BOOL UpdateOSDData();
    virtual BOOL UpdateMeterBackground();
    // The control-board, chip and network-chip loaders.
    virtual BOOL UpdateC20Java();
    virtual BOOL UpdateC20C();
    virtual BOOL C21();
    // The ROM loader's burn of a C20 or C21 HEX file, bank by bank; true when every bank's CRC matched
    // and the firmware was started.
    bool BurnCBSerial(std::string path, std::string name);
    // One bank: erase, select, load and CRC check, retried; `progress` advances by the bytes sent.
    bool BurnTbin(BYTE bank, int start, int length, const uint8_t* bytes, int& progress, float step,
                  CCOM& port);
    // One byte to the loader and its one-byte answer; the count of answer bytes.
    int SendLoaderByte(CCOM& port, char byte);
    virtual BOOL UpdateOstrellISP();
    // The ISP monitor's acknowledgement of the command `name` on `link` (03 0C F1, or 03 0B F2).
    BOOL ReadIspAck(CZOL_Net& link, const std::string& name);
    virtual BOOL Upload_8668();
    virtual BOOL UpdateMCU8051();
    virtual BOOL gm1601();
    virtual BOOL ST8028();
    virtual BOOL UpdateHYD2x2vUB1601();
    // Each ticked scaler chip told to program itself from the CB's file (RUV_ANY type 10); boards of
    // two chips untick chips 3 and 4. False at the first chip not acknowledged (its box shown).
    BOOL ProgramScalerChips(int link, int id, BOOL st8028);
    // The network chip's firmware with the PC as its boot server for one job: style 8 answers the
    // RS232 boot menu first, style 10 asks the module for its burn mode over TCP.
    virtual BOOL BurnAX11015CB_MainFuntion();
    virtual BOOL UpdateAX11015OverIP();
    // Mode 0 style 8, 1 style 10: 1 sent and acknowledged, 2 stopped for good, 0 another try may help.
    int UploadAX11015Firmware(int mode);
    // Chooses (recheck false) or confirms (true) the PC address m_NetJob.m_PCAddress.
    bool CheckPCAddress(bool recheck);
    // The version text of the style-8 or style-10 file into 1705.
    void ShowAX11015FileVersion();
    // True when the boot-loader job has started; it restores the owner when it ends.
    virtual BOOL UpdateAX11015BootLoader();
    // The boot-loader job's 500 ms timers (3 while it runs, 2 when its port did not open) and the
    // worker's two messages.
    void OnTimer(UINT_PTR id);
    LRESULT OnBootPort(WPARAM opened, LPARAM);
    LRESULT OnBootDone(WPARAM, LPARAM);

    // The Build buttons of the screen logo (1744), the boot logo (1753) and the clock (1752).
    void OnBuildScreenLogo();
    void OnBuildBootLogo();
    void OnBuildClock();
    // The logo chain: the picture rendered at the logo size, the 24-bit working BMP, its 256-colour
    // reduction into the 8-bit one. False when a step failed.
    bool RenderLogoPicture(int width, int height, const std::string& path, bool screen);
    bool SaveLogoBmp24(int width, int height, CDC* dc, bool screen);
    bool ReduceLogoColours(bool screen);

    // Control states by CB type and module style.
    void DisableAll();
    void UpdateControls();

    // The kinds' stored files, from section [Firmware], and the "Browse.." buttons that choose them.
    void LoadFirmwarePaths();
    void OnBrowseCB();
    void OnBrowseMBFPGA();
    void OnBrowseUBFPGA();
    void OnBrowseOSDFont();
    void OnBrowseBootLogo();
    void OnBrowseClockBackground();
    void OnBrowseScreenLogo();
    void OnBrowseMBAnalog();
    void OnBrowseOSDData();
    // A C20 or C21 file's bank image (".tbin" in the data folder) and its version into 1705.
    void ReadFileVersion(std::string path, std::string name);
    // A HEX file's ".bin" block image in the data folder and its version: mode 0 the gm1601 scaler
    // (1704), 1 the Ostrell 4x1v CB, 2 the Ostrell 4U1v main board, 3 the HYD2x2v upper board (1705).
    // False when the file cannot be read or is refused.
    bool HexToBin(std::string path, std::string name, int mode);
    // The ST8028 image as blocks appended to `buffer` (its length in m_nOutputLength), its version in
    // 1704 unless mode is 1; the RUV8668 image as the ".bin" file, its version in 1705 and its date in
    // m_FileDate (0 without a version). False when the HEX file cannot be read or is refused.
    bool HexToBankedBuffer(std::string path, std::string name, int mode, std::vector<uint8_t>& buffer);
    bool HexToBankedBin(std::string path, std::string name, int mode);
    void AppendToOutput(std::vector<uint8_t>& buffer, const std::vector<uint8_t>& bytes);
    // The version of the stored MCU file into 1705 ("Versioc : "), 1702 cleared.
    void ReadMCUFileVersion();
    // "Version : " and the 19 characters of the file's head into `label`; RUV-8004 main and upper
    // boards add their clock or board texts. A file that cannot be opened leaves the label alone.
    void ShowHeadVersion(UINT label, const std::string& path);
    void ShowRUVMBVersion(UINT label, const std::string& path);
    void ShowRUVUBVersion(UINT label, const std::string& path);
    // A row's stored file and how its version label reads it.
    enum class VersionForm { None, Head, ClockSuffix, UpperBoard };
    struct RowFile {
        Row row;
        FirmwareKind kind;
        VersionForm form;
    };
    // The files into their path edits, the dialog redrawn, then the versions read.
    void ShowFiles(const std::vector<RowFile>& files);

    // Settings (INI section [Firmware]).
    BYTE m_FirmwareType = 0;
    BYTE m_Delay = 1;
    BYTE m_BaudRate = 0;
    BYTE m_IsIP = 0;
    int m_SelType = 0;
    int m_SelFirmware = 0;
    BYTE m_IsStandalone = 0;

    FirmwareFiles m_Files;
    std::string m_strIni; // formats INI values
    D_Progress* m_pProgress = nullptr;
    // The logo reduction's image and palette, while one runs.
    struct LogoPalette {
        RGBQUAD entries[256] = {};
    };
    std::unique_ptr<CBmpImage> m_pLogoImage;
    std::unique_ptr<LogoPalette> m_pLogoPalette;
    DWORD m_FileDate = 0;    // RUV8668 firmware date of the last banked conversion (BCD)
    int m_nOutputLength = 0; // bytes of a banked conversion written into the caller's buffer
    BYTE m_isRestore = 0;
    BYTE m_isMin = 0;
    bool m_UpdateRan = false;    // an Update press started a job: the attached opener reports its outcome
    bool m_UpdateFailed = false; // a step of it failed: the opener reports no success, whatever came before
    std::unique_ptr<AX11015BootLoaderJob> m_pBootJob; // at most one; the dialog does not close while it runs
    NetworkChipJob m_NetJob;

    // Controls.
    CButton m_SelCB, m_SelOthers;
    CComboBox m_CBStyle, m_CBCom, m_CBID, m_Delays;
    CStatic m_CBComLabel, m_CBIPLabel, m_CBVersion;
    CIPAddressCtrl m_CBIP, m_OthersIP;
    CButton m_Rate57600, m_Rate115200, m_Reset, m_BrowseCB;
    std::array<CButton, 4> m_Chip;
    CEdit m_CBPath;
    CComboBox m_ModuleStyle, m_OthersCom, m_OthersID;
    CButton m_LinkCOM, m_LinkIP;
    CButton m_Ping, m_ClearAllFiles, m_ChangeIP, m_DigitalClock, m_AnalogClock, m_COMASetup, m_ModuleInfoList;
    std::array<CButton, kRows> m_RowCheck, m_RowBrowse;
    std::array<CEdit, kRows> m_RowPath;
    std::array<CStatic, 5> m_RowVersion; // rows A to E
    std::array<CButton, 4> m_GmChip;
    CButton m_Forces;
    CButton m_BuildBootLogo, m_BuildScreenLogo, m_BuildClock;
    CComboBox m_Model, m_CBRevision, m_MBRevision, m_UBRevision;
    CButton m_InfoRead, m_InfoSave, m_InfoClear, m_Update;
    // Module information texts.
    std::string m_strSerial, m_strAlias, m_strAssetID, m_strDescription;

  private:
    // The gm1601 file converted in the data folder, and its name in the CB.
    struct Gm1601Files {
        std::string converted, cbName;
    };
    // The RUV8001U 8668 loader's roads: a newer module on its open `link` (every ticked chip, selected
    // by command) and an old one (the rate scan, then chip 1).
    BOOL Upload8668New(CZOL_Net& link, const std::vector<uint8_t>& loader, JobProgress& progress, int com,
                       int id);
    BOOL Upload8668Old(JobProgress& progress, int com, int id);
    // Box 1647: the file into the CB (mode 1); then the chips programmed. `close` ends the road's link.
    BOOL Gm1601ThroughCB(int link, int id, const Gm1601Files& files, bool serial,
                         const std::function<void()>& close);
    // The ST8028 block image to `chip`, one block a packet; false when a packet failed.
    bool SendST8028Packets(int id, int chip, std::vector<uint8_t>& image);
    // Field 1498's module on the scratch link ("Connect Error..." when it does not answer); false also
    // for an empty address.
    bool ConnectOthersByNetwork(int* id);
    // Field 1498 as "%d.%d.%d.%d" (and as a host-order word).
    std::string OthersAddress(DWORD* address);
    BYTE ToolLinkKind() const;
    // The module of a maintenance command: standalone, reached on the scratch link (link 1); attached,
    // the current link and module, which stay open.
    struct ScratchModule {
        int link = 1;
        int id = 0;
        int style = 0;
        bool network = false;
        bool attached = false;
    };
    enum class Reach { Reached, Empty, Failed };
    Reach ReachScratchModule(bool tslDetection, JobProgress* progress, ScratchModule* module);
    void CloseScratch(const ScratchModule& module);
    bool DownloadModuleSys(const ScratchModule& module, std::vector<uint8_t>* file);
    // Upload and burn, the link closed, then the success text or the failed step's box.
    bool WriteModuleSys(const ScratchModule& module, std::vector<uint8_t> file, const char* success);
    enum class EditKind { ChangeIP, DigitalClock, AnalogClock, COMASetup };
    void RunModuleSysEdit(EditKind kind);
    struct UploadPlan;
    BOOL RunUpload(const UploadPlan& plan, const FirmwareFile& file);
    bool NameChecked(const UploadPlan& plan, const FirmwareFile& file);
    BOOL AttachedUpload(const FirmwareFile& file);
    BOOL NetworkUpload(const UploadPlan& plan, const FirmwareFile& file, JobProgress& progress);
    BOOL SerialUpload(const UploadPlan& plan, const FirmwareFile& file, JobProgress& progress);
    // The Brennic C-A EPF image burned bank by bank on scratch link 1; the link is closed when it
    // returns, and on a failure the progress window is gone before the box.
    BOOL BurnEPF(const std::string& path, int moduleId, JobProgress& progress);
    // The "Others" steps and the CB table of the Update button.
    bool RunOthersStep(int step, bool* done);
    void RunCBUpdate();
    void BringToFront();
    void EndBootProgress(UINT_PTR timer);
    void BuildLogo(const std::string& path, bool screen);
    void RestoreOwner();
    int Int(const char* key, int def) const;
    void WriteInt(const char* key, int value);
    void WriteAddress(const char* section, UINT field);
    void ReadAddress(const char* section, UINT field);
    void SelectStoredPort(UINT combo, const char* key);
    void ApplyStyleChecks(int style);
    void AttachedLinkControls();
    void FillModuleInfoCombos();
    // The module of the record commands: attached, the current one in the 8000-series form; standalone,
    // the one reached on the scratch link, its form by its style byte.
    struct ExDataModule {
        int link = 0, id = 0;
        ExDataForm form = ExDataForm::Series8000;
        bool scratch = false;
        ScratchModule reached;
    };
    // Reached and past the firmware gate (said so before 2005-11-30); a standalone link that fails
    // is closed. `saving`: a ZOL-8000 says it cannot be saved.
    bool ReachExDataModule(ExDataModule* module, bool saving);
    void CloseExDataModule(const ExDataModule& module);
    // The module's record in its form (at most the form's size), read as the module holds it.
    ExDataRead ReadExDataOf(const ExDataModule& module, std::vector<uint8_t>* record);
    bool PassExDataGate(const ExDataModule& module);
    void Enable(UINT id, bool on) { EnableDlgItem(static_cast<int>(id), on ? TRUE : FALSE); }
    void Check(UINT id, bool on) { CheckDlgButton(static_cast<int>(id), on ? BST_CHECKED : BST_UNCHECKED); }
    bool Checked(UINT id) const { return IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; }
    void SetText(UINT id, const std::string& text) { SetDlgItemText(static_cast<int>(id), text); }
    void ShowPath(UINT edit, FirmwareKind kind);
    void ChipRule(int chips, bool forces, bool checkFirst);
    void UpdateCBControls();
    void UpdateOthersControls();
    void AttachedRule();
    void StandaloneRule();
    void ClearOthersFields(int style);
    void ShowRUV8004Files();
    // The records of a HEX file through the 4096-byte window, as blocks into `buffer` or `file`.
    bool ConvertBanked(const std::string& path, std::vector<uint8_t>* buffer, std::ofstream* file);
    // A file chosen by the rule's dialog, tested and stored; its path shown in `shownIn` (0: none).
    void Browse(const FirmwareBrowseRule& rule, UINT shownIn, bool selectShown);

    HACCEL m_hAccel = nullptr;
};
