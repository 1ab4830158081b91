// The Background Picture dialog: opening, the directory, Enable, the list, Delete, Load, OK and Cancel.
#include "params/background_picture.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "platform/notify.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kEnable = 1991, kList = 1448, kFileNameStatic = -1, kResolution = 2209, kSize = 2210;
constexpr int kDeleteButton = 1033, kLoadButton = 3, kSaveButton = 1349;
constexpr UINT kIcon = 458, kBusyCursor = 186;
// One bit of the m_Options word; the other bits must survive when it is switched.
constexpr WORD kPictureOn = 0x200;
constexpr int kDirectoryLength = 707;

tmodule& Module(BYTE id) {
    return G_Module[G_V.G_nCom][id];
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

D_BackgroundPicture::D_BackgroundPicture(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_BackgroundPicture::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_BackgroundPicture::OnEnable>(kEnable),
                                    OnCommand<&D_BackgroundPicture::OnSave>(kSaveButton),
                                    OnCommand<&D_BackgroundPicture::OnDelete>(kDeleteButton),
                                    OnNotify<&D_BackgroundPicture::OnClickFileList>(kList, NM_CLICK),
                                    OnCommand<&D_BackgroundPicture::OnLoad>(kLoadButton),
                                }};
    return &map;
}

void D_BackgroundPicture::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kSize, m_Size);
    DDX_Control(pDX, kResolution, m_Resolution);
    DDX_Control(pDX, kFileNameStatic, m_FileName);
    DDX_Control(pDX, kDeleteButton, m_Delete);
    DDX_Control(pDX, kList, m_FileList);
}

// A name may fill its array without a terminator, so the length is bounded by the array.
std::string D_BackgroundPicture::EntryName(const BackgroundFileEntry& e) {
    return std::string(e.name, strnlen(e.name, sizeof e.name));
}

BOOL D_BackgroundPicture::OnInitDialog() {
    CDialog::OnInitDialog();
    m_BiosDate = G_ZOLNet[G_V.G_nCom].m_BIOSver[m_ID];
    m_ImageList.Create(32, 32, ILC_COLOR16, 0, 1);
    m_ImageList.Add(LoadIcon(kIcon));
    m_FileList.SetImageList(&m_ImageList, LVSIL_NORMAL);
    // Everything starts disabled, and the steps below unlock what the options and the firmware
    // allow.
    EnableListControls(false);
    for (int id : {kDeleteButton, kSaveButton, kLoadButton})
        EnableDlgItem(id, FALSE);
    // m_Options must hold the module's setting before the dialog opens, since it is read here but
    // not loaded.
    if (m_Options & kPictureOn) {
        EnableDlgItem(kSaveButton, TRUE);
        CheckDlgButton(kEnable, BST_CHECKED);
        if (ListFirmware()) EnableListControls(true);
    }
    // Comes after Save was enabled above, because a full directory disables it again.
    RefreshFileList();
    // Three states: 0xFF means no picture picked yet, 0 one picked but not loaded, and 1 a load
    // tried. OnOK acts on the 0.
    m_Loaded = 0xFF;
    m_Changed = 0;
    return TRUE;
}

void D_BackgroundPicture::EnableListControls(bool on) {
    m_FileList.EnableWindow(on);
    m_FileName.EnableWindow(on);
    m_Resolution.EnableWindow(on);
    m_Size.EnableWindow(on);
}

void D_BackgroundPicture::RefreshFileList() {
    // Without the list firmware the table, the count and the shown list stay untouched.
    if (!ListFirmware()) return;
    m_FileList.DeleteAllItems();
    char buffer[1024] = {};
    G_ZOLNet[G_V.G_nCom].RUV_8000_Parameter(m_ID, 255, 1, char(0x81), 0, kDirectoryLength, buffer, 0);
    // Cleared so that no entry of an earlier, longer directory remains behind the new ones.
    std::memset(m_FileTable, 0, sizeof m_FileTable);
    m_nfile = static_cast<BYTE>(buffer[0]);
    // The module's block has room for 16 entries; a larger count is cut to those.
    const int entries = std::min<int>(m_nfile, kEntries);
    // The reply is a count byte followed by the entries, so BackgroundFileEntry must keep the
    // module's exact byte layout.
    std::memcpy(m_FileTable, buffer + 1, std::size_t(entries) * sizeof(BackgroundFileEntry));
    TraceDataEx(0, ("m_nfile " + std::to_string(m_nfile)).c_str(), 0, nullptr, 0);
    for (int i = 0; i < entries; ++i)
        TraceDataEx(0, EntryName(m_FileTable[i]).c_str(), 0, nullptr, 0);
    // Entry 0 is left out of the list. An insert position past the end appends, so up to nine
    // items keep the directory order.
    for (int i = 1; i < entries; ++i)
        m_FileList.InsertItem(9, EntryName(m_FileTable[i]), 0);
    // Three entries, counting the unlisted first one, block saving; OnDelete and OnEnable allow it
    // again below three.
    if (m_nfile == 3) EnableDlgItem(kSaveButton, FALSE);
}

// The record is updated first because the bytes sent are taken from it.
void D_BackgroundPicture::SendSetting(WORD word) {
    tmodule& m = Module(m_ID);
    m.SetExtOutputWord(word);
    G_ZOLNet[G_V.G_nCom].RUV_ANY(G_V.G_nID, 24, m.B_ExtOutput, 0);
}

void D_BackgroundPicture::ClearAttributes() {
    m_FileName.SetWindowText("File Name :");
    m_Resolution.SetWindowText("Resolution :");
    m_Size.SetWindowText("Size :");
}

void D_BackgroundPicture::OnEnable() {
    const bool on = IsDlgButtonChecked(kEnable) == BST_CHECKED;
    // Only the picture bit changes: 0x0101 becomes 0x0301 when on and goes back when off.
    m_Options = static_cast<WORD>(on ? m_Options | kPictureOn : m_Options & ~kPictureOn);
    if (on && ListFirmware()) {
        if (m_nfile < 3) EnableDlgItem(kSaveButton, TRUE);
        EnableListControls(true);
        SendSetting(m_Options);
    } else if (on) {
        // Without the list firmware only Save is offered, and the setting is not sent until the
        // dialog closes.
        EnableDlgItem(kSaveButton, TRUE);
    } else {
        // Dropping the name also keeps OnOK from loading a picture that was picked before the
        // switch-off.
        m_SelectedName.clear();
        ClearAttributes();
        EnableListControls(false);
        for (int id : {kSaveButton, kLoadButton, kDeleteButton})
            EnableDlgItem(id, FALSE);
        SendSetting(m_Options);
    }
    // Makes OnCancel send the saved setting, whichever path was taken above.
    m_Changed = 1;
}

void D_BackgroundPicture::OnClickFileList(NMHDR*, LRESULT* result) {
    // Gives -1 when the click hit no item, which leads to the clearing branch.
    const int item = m_FileList.GetNextItem(-1, LVNI_SELECTED);
    const std::string text = item >= 0 ? m_FileList.GetItemText(item, 0) : std::string();
    if (!text.empty()) {
        // A first version from the list text; a match in the table replaces it and adds the
        // resolution and size.
        m_FileName.SetWindowText("File Name :" + text);
        m_SelectedName = text;
        m_Delete.EnableWindow(TRUE);
        for (int i = 0; i < std::min<int>(m_nfile, kEntries); ++i) {
            const BackgroundFileEntry& e = m_FileTable[i];
            // Compares without regard to case, and the name is then shown as the table spells it.
            if (!EqualsNoCase(EntryName(e), text)) continue;
            m_FileName.SetWindowText("File Name :" + EntryName(e));
            m_Resolution.SetWindowText("Resolution :" + std::to_string(e.width) + " x " +
                                       std::to_string(e.height));
            // Computed as three bytes for each pixel, not read from the module: 640 x 480 shows
            // 921600 Bytes.
            m_Size.SetWindowText("Size :" + std::to_string(int(e.width) * int(e.height) * 3) + " Bytes");
            // Marks the picture as pending, so OnOK loads it if the Load button is not used.
            m_Loaded = 0;
            EnableDlgItem(kLoadButton, TRUE);
            m_Delete.EnableWindow(TRUE);
            break;
        }
    } else {
        m_SelectedName.clear();
        ClearAttributes();
        m_Delete.EnableWindow(FALSE);
        EnableDlgItem(kLoadButton, FALSE);
    }
    *result = 0;
}

void D_BackgroundPicture::OnDelete() {
    if (m_SelectedName.empty()) return;
    if (MessageBox(this, "Are you sure delete '" + m_SelectedName + "'?", "Delete File",
                   MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    // The call takes a writable buffer, so it gets a copy and the selected name stays intact for
    // the message.
    std::string name = m_SelectedName;
    if (G_ZOLNet[G_V.G_nCom].PLOX_ReadWriteFile(m_ID, 12, name.data(), nullptr, nullptr, 0)) {
        // The directory is read again first, since the new count decides whether Save is allowed.
        RefreshFileList();
        if (m_nfile < 3) EnableDlgItem(kSaveButton, TRUE);
        m_SelectedName.clear();
        ClearAttributes();
        m_Delete.EnableWindow(FALSE);
        EnableDlgItem(kLoadButton, FALSE);
        MessageBox(this, "Delete File Successful!!", "", MB_OK);
    } else {
        // After a failure the selection and its buttons stay, so the user can try again.
        MessageBox(this, m_SelectedName + " file delete failure", "Error", MB_OK | MB_ICONHAND);
    }
}

void D_BackgroundPicture::OnLoad() {
    if (m_SelectedName.empty()) return;
    const tmodule& m = Module(m_ID);
    // Starts at 1 like the visible list. One dimension beyond output 0 is enough to refuse: a 1920
    // x 600 picture does not fit an output of 1280 x 720.
    for (int i = 1; i < std::min<int>(m_nfile, kEntries); ++i) {
        const BackgroundFileEntry& e = m_FileTable[i];
        if (EntryName(e) == m_SelectedName &&
            (e.width > m.B_OutputSize[0].width || e.height > m.B_OutputSize[0].height)) {
            MessageBox(
                this,
                "The system has detected that the size of the picture (pixel) you have selected is greater "
                "than the Halvard's output resolution. The system is unable to display the background "
                "picture.",
                "WARNING", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    SetCursor(LoadAppCursor(kBusyCursor));
    std::string name = m_SelectedName;
    if (G_ZOLNet[G_V.G_nCom].PLOX_ReadWriteFile(m_ID, 11, name.data(), nullptr, nullptr, 0))
        MessageBox(this, "Load File Successful!!", "", MB_OK);
    else
        MessageBox(this, "Load file failure", "Error", MB_OK | MB_ICONHAND);
    // Set after a failed load as well, so OnOK does not repeat the attempt.
    m_Loaded = 1;
}

void D_BackgroundPicture::OnOK() {
    SetCursor(LoadAppCursor(kBusyCursor));
    tmodule& m = Module(m_ID);
    m.SetExtOutputWord(m_Options);
    // Either a pending picture is loaded or the setting is sent. A failed load is reported, but
    // the dialog closes all the same.
    if (!m_SelectedName.empty() && m_Loaded == 0) {
        std::string name = m_SelectedName;
        if (!G_ZOLNet[G_V.G_nCom].PLOX_ReadWriteFile(m_ID, 11, name.data(), nullptr, nullptr, 0))
            MessageBox(this, "Load file failure", "Error", MB_OK | MB_ICONHAND);
        m_Loaded = 1;
    } else {
        G_ZOLNet[G_V.G_nCom].RUV_ANY(G_V.G_nID, 24, m.B_ExtOutput, 0);
    }
    CDialog::OnOK();
}

void D_BackgroundPicture::OnCancel() {
    // Sent only if Enable was clicked. Pictures already loaded or deleted are not brought back.
    if (m_Changed == 1) {
        SetCursor(LoadAppCursor(kBusyCursor));
        SendSetting(m_SavedOptions);
    }
    CDialog::OnCancel();
}
