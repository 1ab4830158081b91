// The Set offset dialog's EEPROM commands (Load, Save, Default, Clear) and its closing.
#include <algorithm>

#include "adjust/computer_port.h"
#include "adjust/set_offset.h"
#include "controlwnd/group_walk.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"

namespace {

// Sends the EEPROM commands to the module and then reads the values back, so that the controls
// show what the module holds. Load, Save and Default all end in Reload, which refreshes m_Value,
// the block, the ranges and the restore point in m_Opening. m_IsSaved links the commands to
// closing: while it is set, OK asks nothing and Cancel writes nothing back in signal mode. Clear
// works separately, on one port or on whole modules, and does not reload.
constexpr UINT kBusyCursor = 186;
constexpr DWORD kSignalInfoDate = 0x20090825, kBlockDate = 0x20090812, kClearDate = 0x20091200;
// The values themselves travel as the action byte of SendEEPROM, which also tests for 2, so the
// order save 0, load 1, default 2 must stay.
enum { kSave, kLoad, kDefault };

} // namespace

// Values again from the module after a load, default or save; false when the block could not be read.
bool D_SetOffset::Reload() {
    // Older firmware is read register by register, with false so that the total comes from the
    // common register even for DVI. On the block path a failed read returns before ranges or
    // controls are touched.
    if (m_BiosDate < kBlockDate) {
        LoadFromRegisters(false);
    } else {
        if (!ReadSignalBlock()) return false;
        LoadFromBlock();
    }
    SetRanges();
    Trace();
    ShowValues();
    // Load and Save rely on these lines alone to keep the bars closed; OnDefault runs the full
    // enabling again afterwards.
    if (m_IsYPbPr) EnableDlgItem(int(kBar[kRowHTotal]), FALSE);
    if (m_IsDVI) {
        EnableDlgItem(IDC_GAIN_BAR, FALSE);
        EnableDlgItem(int(kBar[kRowHTotal]), FALSE);
    }
    return true;
}

void D_SetOffset::OnLoadFromEEPROM() {
    SetCursor(LoadAppCursor(kBusyCursor));
    std::fill(m_Value, m_Value + kHeight + 1, 0);
    // The module has to accept the load before anything is read, because Reload fetches the values
    // from the module and not from the EEPROM.
    if (!SendEEPROM(kLoad)) return;
    Reload();
}

void D_SetOffset::OnSaveToEEPROM() {
    if (MessageBox(this, "This action will save information to EEPROM!! \n Would you like to continue?",
                   "Warning", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    if (!SendEEPROM(kSave)) {
        MessageBox(this, "Unable to save to EEPROM!!", "WARNING", MB_OK);
        return;
    }
    // Reading the saved values back makes them the new restore point, so a later Cancel returns to
    // what was just saved.
    OnLoadFromEEPROM();
    m_IsSaved = 1;
    MessageBox(this, "Successful!!", "Save to EEPROM", MB_OK);
}

void D_SetOffset::OnDefault() {
    std::fill(m_Value, m_Value + kHeight + 1, 0);
    SetCursor(LoadAppCursor(kBusyCursor));
    // Cleared here because TakeSignalInfo can set the flag but does not clear it; a former YPbPr
    // signal would otherwise linger.
    m_IsYPbPr = 0;
    bool send = true;
    if (G_ProductMode == 3) {
        std::string text;
        int vTotal = 0, hTotal = 0, sWord = 0;
        if (ReadSignalText(&text, &vTotal, &hTotal, &sWord)) {
            std::string lower = text;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            // A lost signal does not count as a change, so only a different, present signal leads
            // to the question. The new text is stored before asking, so the same signal is not
            // asked about again on the next Default.
            const bool changed = text != m_SignalText && lower != "no sync";
            m_SignalText = text;
            send =
                !changed || MessageBox(this,
                                       "System has detected that the signal has been changed, do you wish to "
                                       "return to the default setting?",
                                       "Message", MB_OKCANCEL) == IDOK;
        }
    }
    // If the user declined, the command is skipped and the rest still refreshes the dialog. A
    // command that was sent and refused closes the controls and ends here.
    if (send && !SendEEPROM(kDefault)) {
        DisableAfterFailure();
        MessageBox(this, "Set Default Error, try again!", "Message", MB_OK);
        return;
    }
    Sleep(300);
    // Firmware before the signal information: the module's acknowledgement of the default stands for
    // a signal, as opening reads such a module without one.
    m_HasSignal = m_BiosDate < kSignalInfoDate && send ? 1 : 0;
    if (m_BiosDate >= kSignalInfoDate) {
        std::string text;
        int vTotal = 0, hTotal = 0, sWord = 0;
        // TakeSignalInfo may overwrite the total limits, so the old pair is kept. It is put back
        // for DVI, for YPbPr and where the port's position bit is off; only the remaining signals
        // take the new range.
        const int low = m_HTotalLow, high = m_HTotalHigh;
        if (ReadSignalText(&text, &vTotal, &hTotal, &sWord)) TakeSignalInfo(text, hTotal, sWord);
        const bool autoDetect = G_Module[m_Link][m_ID].B_DetectLockBits >> (2 * m_ComputerPort) & 1;
        if (m_IsDVI || m_IsYPbPr || !autoDetect) m_HTotalLow = low, m_HTotalHigh = high;
        Control<CScrollBar>(int(kBar[kRowWidth]))->SetScrollRange(100, IsCvbs() ? 720 : 4095);
    }
    if (G_ProductMode != 2 && G_ProductMode != 3) {
        const bool dvi = (ReadRegister(0x3150) & 7) == 3;
        m_IsDVI = dvi ? 1 : 0;
        if (!m_IsYPbPr) SetWindowText(dvi ? "DVI Adjustment" : "VGA Adjustment");
    }
    if (G_ProductMode != 3 && m_HasSignal) {
        EnableByAutoDetect();
        for (UINT id : {UINT(IDC_IMPORT), UINT(IDC_EXPORT), UINT(IDC_SAVE), UINT(IDC_LOAD)})
            EnableDlgItem(int(id), TRUE);
    }
    // The version is read again because the date decides whether Clear is offered and which path
    // Reload takes.
    unsigned long word = 0;
    G_ZOLNet[m_Link].GetBIOSver(m_ID, &word);
    m_BiosDate = DWORD(word);
    m_IsSaved = 1;
    SetDlgItemText(IDC_SCOPE_GROUP, "Visible Scope");
    // Only where opening filled the scope list (product modes 0 and 1).
    if ((G_ProductMode == 0 || G_ProductMode == 1) && m_BiosDate > kClearDate) {
        EnableDlgItem(IDC_CLEAR, TRUE);
        EnableDlgItem(IDC_CLEAR_SCOPE, TRUE);
    }
    // Runs after the signal information, since SetRanges uses the total limits and the stored text
    // settled above.
    Reload();
    // The values have been refreshed by now, but without a signal they are only displayed. Default
    // stays available for another try.
    if (!m_HasSignal) {
        DisableAfterFailure();
        MessageBox(this, "Detect signal failure, try again!", "Message", MB_OK);
        return;
    }
    if (G_ProductMode == 3) {
        EnableRowsByProbe();
        for (UINT id : {UINT(IDC_SAVE), UINT(IDC_LOAD), UINT(IDC_CLEAR), UINT(IDC_CLEAR_SCOPE)})
            EnableDlgItem(int(id), FALSE);
    }
    EnableBySignal();
}

// Every port of each member module, each on its own link.
void D_SetOffset::OnClearEEPROM() {
    if (MessageBox(this, "Clear EEPROM to default?", "WARNING", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    bool ok = true;
    auto clearModule = [&](int link, int id) {
        const int ports = ComputerPortCount(G_Module[link][id].B_SubType, true);
        // The call stands before "&& ok", so a failure on one port is remembered but does not keep
        // the remaining ports from being cleared.
        for (int p = 0; p < ports; ++p)
            ok = G_ZOLNet[link].RUV_SetEEPROM_SetDefault(id, p, 0) > 0 && ok;
    };
    // The index follows the order in which OnInitDialog added the entries.
    const int item = Control<CComboBox>(IDC_CLEAR_SCOPE)->GetCurSel();
    if (item == 0) {
        ok = G_ZOLNet[m_Link].RUV_SetEEPROM_SetDefault(m_ID, m_ComputerPort, 0) > 0;
    } else if (item == 1) {
        clearModule(m_Link, m_ID);
    } else if (item == 2 || item == 3) {
        const int own = G_Module[m_Link][m_ID].B_GroupIndex[std::clamp(G_V.G_nSID, 0, kOutputs - 1)];
        const int first = item == 2 ? own : 0;
        // For the whole system the groups run from 0 to the count less one: three groups give 0 to
        // 2, and a count of 0 gives -1, so the loop does not run. The limit kMaxGroups bounds a
        // count that is too large.
        const int last = item == 2 ? own : std::min<int>(G_GroupHeader.groupCount, kMaxGroups) - 1;
        for (int g = first; g <= last && g < kMaxGroups; ++g)
            ForEachGroupMember(g, [&](int link, int id, int) { clearModule(link, id); });
    }
    if (ok)
        MessageBox(this, "Successful!!", "Clear EEPROM", MB_OK);
    else
        MessageBox(this, "Unable to clear EEPROM!!", "WARNING", MB_OK);
}

void D_SetOffset::OnOK() {
    // The conditions are tested before the question, so it appears only for unsaved signal values
    // outside product mode 3. Whatever the answer, the dialog closes with IDOK.
    if (m_Mode == 1 && G_ProductMode != 3 && !m_IsSaved && m_HasSignal &&
        MessageBox(this, "Parameters had changed. Save it to EEPROM?", "WARNING",
                   MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        MessageBox(this, SendEEPROM(kSave) ? "Success!!" : "Failure!!", "Message", MB_OK);
    if (m_Mode == 0) SendLayoutOSD();
    EndDialog(IDOK);
}

void D_SetOffset::OnCancel() {
    SetCursor(LoadAppCursor(kBusyCursor));
    // Unsaved changes are undone in both m_Value and the shared block. The colour byte is restored
    // before WriteSignalBlock, so that the block is complete when it goes to the module.
    if (m_Mode == 1 && !m_IsSaved) {
        for (int f = 0; f < kSignalFields; ++f) {
            m_Value[f] = m_Opening[f];
            SetSignalValue(Block(), SignalField(f), m_Opening[f]);
        }
        Block().Bytes[kColourSpaceByte] = BYTE(m_Opening[kSignalFields]);
        WriteSignalBlock();
        Trace();
    }
    if (m_Mode == 0) CancelOffsets();
    EndDialog(IDCANCEL);
}
