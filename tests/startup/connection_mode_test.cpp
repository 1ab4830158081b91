/*
 * Drives the Communication Modes, Set IP and Select IP dialogs through simulated clicks and keys,
 * then checks what each one leaves in the global settings and in the ini file. The fixture points
 * the ini path into a temporary directory and zeroes the shared globals, so a test starts from
 * values it sets itself. A test seeds the ini or the globals, passes guikit::RunModal a callback
 * that works the open dialog, and looks at the results once the dialog has closed. Expectations
 * inside the callback concern controls; those after it concern what OK stored or Cancel left
 * alone.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/trace_viewer.h"
#include "common/temp_dir.h"
#include "firmware/update_bios.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "startup/connection_mode.h"
#include "startup/startup_trace.h"

namespace connection_mode_tests {

namespace {

// The settings are process-wide globals that outlive a dialog and a test, so they are reset for
// each test here. Tests that replace other globals, such as the broadcast search function, have to
// put them back themselves.
class ConnectionDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the path is set; no file is created. A test that stores nothing therefore runs the
        // dialog without an ini, which the defaults and Cancel tests depend on.
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        G_CommMode = 0;
        // Slots 0 to 14 are cleared. The dialogs' addresses are checked from slot 1 upwards, and a
        // leftover in a higher slot would show up as an extra row in Select IP.
        for (int i = 0; i < 15; ++i)
            G_LinkIP[i] = 0;
        G_SerialOptions = 0;
        G_UseFastDetect = 0;
        G_UserCOM = 0;
    }
    // The path leads into this fixture's own directory, so it must not stay behind in the global
    // for code that runs after the test.
    void TearDown() override { G_InitialDataIni.clear(); }
    // Writes straight to the ini and leaves the globals untouched, so a value that then appears in
    // a dialog must have been read from the file.
    void Store(const char* key, const char* value) {
        WritePrivateProfileString("AllDVI", key, value, G_InitialDataIni.c_str());
    }
    // The section is spelled in another case than in Store, so these tests also need section names
    // to match without regard to case. The "<absent>" fallback tells a key that was never written
    // from one stored as "0" or as empty text.
    std::string Stored(const char* key) {
        return GetProfileText(G_InitialDataIni, "alldvi", key, "<absent>");
    }
    TempDir dir;
};

// The control is dereferenced without a check, so the id must exist in the dialog passed in.
bool Enabled(CDialog& d, int id) {
    return d.GetDlgItem(id)->IsWindowEnabled();
}
// Returns the text of the selected row, not its index. The two differ by one: row 4 reads "5". A
// row must be selected when this is called.
std::string ShownCom(CDialog& d) {
    auto* list = d.Control<CComboBox>(2006);
    return list->GetLBText(list->GetCurSel());
}

// The four fields of an address control, in order.
QList<QLineEdit*> Fields(CDialog& d, int id) {
    // Callers index the result as octets from left to right, so this relies on the edits being
    // found in the order they were created. They check for four entries before indexing.
    return d.GetDlgItem(id)->GetWidget()->findChildren<QLineEdit*>();
}

// Keys typed into a field as the keyboard sends them; the field's validator sees each one.
void TypeKeys(QLineEdit* field, const std::string& keys) {
    for (const char c : keys) {
        const QString text(QChar::fromLatin1(c));
        // Qt numbers letter keys by their upper-case character, so 'a' is sent as key 0x41 while
        // the text still carries "a". Digits, '.' and '-' have no upper case and pass through
        // unchanged.
        const auto key = static_cast<Qt::Key>(QChar::fromLatin1(c).toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        // sendEvent delivers before it returns, so the events can live on the stack and the field
        // already holds its new text when the next key is built.
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

// Empties a field with the keyboard: everything selected, then Backspace.
void ClearField(QLineEdit* field) {
    field->selectAll();
    guikit::PressKey(field, Qt::Key_Backspace);
}

} // namespace

// Radio ids do not follow the mode numbers: stored mode 3 checks button 1295, while 1293 stands
// for mode 0. The COM value is a row index counted from zero, so "4" in the ini is shown as "5"
// and goes back as "4".
TEST_F(ConnectionDialogs, StoredSerialUserDefineComesBackAndOkStoresIt) {
    Store("S_Use_nCommMode", "3");
    Store("S_Use_nCOM", "4");
    D_SetCommMode2 d;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   EXPECT_EQ(dlg.GetCheckedRadioButton(1293, 1302), 1295);
                                   EXPECT_EQ(ShownCom(dlg), "5");
                                   // In this mode the Fast box is disabled but the COM list stays
                                   // usable, unlike mode 0, where both are enabled.
                                   EXPECT_FALSE(Enabled(dlg, 1628));
                                   EXPECT_TRUE(Enabled(dlg, 2006));
                                   EXPECT_EQ(dlg.Control<CComboBox>(2006)->GetCount(), 10);
                                   guikit::SaveScreenshot(&dlg, "communication_modes");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(G_CommMode, 3);
    EXPECT_EQ(G_UserCOM, 4);
    EXPECT_EQ(G_UseFastDetect, 0);
    EXPECT_EQ(Stored("S_Use_nCommMode"), "3");
    EXPECT_EQ(Stored("S_Use_nCOM"), "4");
    // The ini keeps the Fast preference, which is 1 when the key was absent, although
    // G_UseFastDetect is 0 for this mode. The two must not be merged, or passing through mode 3
    // would wipe the user's preference.
    EXPECT_EQ(Stored("S_Use_Fast"), "1");
    EXPECT_EQ(Stored("S_Use_Ostrell"), "0");
}

// G_CommMode is preset to 2, yet the dialog opens on button 1293, so the initial choice comes from
// the ini or its default and not from the global. After Cancel the 2 must still be there.
TEST_F(ConnectionDialogs, DefaultsWithoutAnIniAndCancelWritesNothing) {
    G_CommMode = 2;
    D_SetCommMode2 d;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   EXPECT_EQ(dlg.GetCheckedRadioButton(1293, 1302), 1293);
                                   EXPECT_FALSE(Enabled(dlg, 2006));
                                   EXPECT_TRUE(Enabled(dlg, 1628));
                                   EXPECT_EQ(dlg.IsDlgButtonChecked(1628), 1u);
                                   EXPECT_EQ(ShownCom(dlg), "1");
                                   guikit::Click(&dlg, IDCANCEL);
                               }),
              IDCANCEL);
    EXPECT_EQ(G_CommMode, 2);
    // Checks for the file itself, not for single keys: even writing the defaults while the dialog
    // opens would create it and fail here.
    EXPECT_FALSE(std::filesystem::exists(G_InitialDataIni));
}

// G_SerialOptions holds one choice at a time: 1 for box 1493 and 0x81 for box 1494. It follows
// each click while the dialog is still open, before OK. With an option set, Fast is unchecked and
// disabled; clearing the option in mode 0 restores it from the preference.
TEST_F(ConnectionDialogs, SerialOptionsExcludeEachOtherAndRuleFast) {
    D_SetCommMode2 d;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   guikit::Click(&dlg, 1494); // RUV8001 first
                                   guikit::Click(&dlg, 1493); // then Ostrell
                                   EXPECT_EQ(dlg.IsDlgButtonChecked(1494), 0u);
                                   EXPECT_EQ(dlg.IsDlgButtonChecked(1628), 0u);
                                   EXPECT_FALSE(Enabled(dlg, 1628));
                                   EXPECT_EQ(G_SerialOptions, 1);
                                   guikit::Click(&dlg, 1493); // unchecked in mode 0: Fast back
                                   EXPECT_EQ(G_SerialOptions, 0);
                                   EXPECT_EQ(dlg.IsDlgButtonChecked(1628), 1u);
                                   EXPECT_TRUE(Enabled(dlg, 1628));
                                   guikit::Click(&dlg, 1494);
                                   // The value replaces the earlier one as a whole. It is stored
                                   // in decimal, so 0x81 becomes 8 * 16 + 1 = "129" under
                                   // S_Use_Ostrell.
                                   EXPECT_EQ(G_SerialOptions, 0x81);
                                   EXPECT_FALSE(Enabled(dlg, 1628));
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(Stored("S_Use_Ostrell"), "129");
    EXPECT_EQ(G_UseFastDetect, 1); // the preference is kept; detection ignores it while an option is set

    D_SetCommMode2 again; // the stored option comes back
    guikit::RunModal(again, [](CDialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(1494), 1u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(1493), 0u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(1628), 0u);
        EXPECT_FALSE(Enabled(dlg, 1628));
        guikit::Click(&dlg, IDCANCEL);
    });
}

// Walks through the radio buttons in one session to show that disabling a control does not lose
// its value: the COM row picked under 1295 and the Fast preference of 0 both survive the detour
// through 1302 and are stored by OK.
TEST_F(ConnectionDialogs, ModesSwitchTheSerialControls) {
    Store("S_Use_Fast", "0");
    D_SetCommMode2 d;
    guikit::RunModal(d, [](CDialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(1628), 0u);
        // With 1294 chosen, all the serial controls go grey together. With 1295 the COM list and
        // the option boxes return, but Fast does not; it takes 1293 to enable it.
        guikit::Click(&dlg, 1294);
        for (int id : {2006, 1493, 1494, 1628})
            EXPECT_FALSE(Enabled(dlg, id)) << id;
        guikit::Click(&dlg, 1295);
        EXPECT_EQ(dlg.GetCheckedRadioButton(1293, 1302), 1295);
        EXPECT_TRUE(Enabled(dlg, 2006));
        EXPECT_TRUE(Enabled(dlg, 1493));
        EXPECT_FALSE(Enabled(dlg, 1628));
        // Row 6 is the entry reading "7"; the index is what reaches the ini as "6".
        guikit::PickRow(&dlg, 2006, 6);
        guikit::Click(&dlg, 1302);
        EXPECT_FALSE(Enabled(dlg, 2006));
        guikit::Click(&dlg, 1293);
        EXPECT_TRUE(Enabled(dlg, 1628));
        EXPECT_EQ(dlg.IsDlgButtonChecked(1628), 0u); // preference 0 stays unchecked
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(G_CommMode, 0);
    EXPECT_EQ(Stored("S_Use_nCOM"), "6");
    EXPECT_EQ(Stored("S_Use_Fast"), "0");
}

// "Others" runs the Update BIOS dialog standalone, owned by Communication Modes, which stays open.
TEST_F(ConnectionDialogs, UnknownStoredModeChecksNoRadioAndOthersOpensTheFirmwareUpdate) {
    Store("S_Use_nCommMode", "7");
    TempDir runtime;
    // The runtime directory is set before the viewer is constructed, so the viewer and the traces
    // sent during the test work with the same temporary location.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    TraceViewer viewer;
    D_SetCommMode2 d;
    int opened = 0;
    guikit::RunModal(d, [&](CDialog& dlg) {
        // GetCheckedRadioButton returns 0 when no button in the range is checked. The unknown mode
        // 7 is thus left visible as no choice instead of falling back to mode 0.
        EXPECT_EQ(dlg.GetCheckedRadioButton(1293, 1302), 0);
        // The observer is installed while Communication Modes is already open, so the next modal
        // dialog to reach it is the one that button 1472 opens. It takes itself out on entry and
        // so handles a single dialog.
        CDialog::SetModalObserver([&](CDialog& update) {
            CDialog::SetModalObserver(nullptr);
            auto* bios = dynamic_cast<D_UpdataBIOS*>(&update);
            ASSERT_NE(bios, nullptr);
            ++opened;
            EXPECT_EQ(bios->m_IsStandalone, 1);
            EXPECT_TRUE(dlg.IsWindowVisible());
            guikit::SaveScreenshot(&update, "update_bios_from_communication_modes");
            guikit::Click(&update, IDCANCEL);
        });
        // The click returns after the nested modal dialog has ended, so the next line sees the
        // state after Update BIOS was cancelled.
        guikit::Click(&dlg, 1472);
        EXPECT_TRUE(dlg.IsWindowVisible()); // stays open
        guikit::Click(&dlg, IDCANCEL);
    });
    unsetenv("XDG_RUNTIME_DIR");
    // The expectations inside the observer count only if it ran. Without this check the test could
    // pass with no dialog opened at all.
    EXPECT_EQ(opened, 1);
    std::vector<std::string> lines;
    // rfind with position 0 is a prefix test. It keeps this dialog's own lines, so traces from
    // other code do not disturb the exact comparison, which also fixes the order: OnCancel is
    // logged before DoModal returns.
    for (const auto& t : viewer.Lines())
        if (t.rfind("D_UpdataBIOS", 0) == 0) lines.push_back(t);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"D_UpdataBIOS::OnCancel()....", "D_UpdataBIOS.DoModal() OK...."}));
}

// With no stored address, IP 1 offers a default while IP 2 stays blank, and a blank IP 2 is stored
// as 0. The globals hold the same address as unsigned host-order numbers, the first octet in the
// top byte.
TEST_F(ConnectionDialogs, SetIpShowsTheDefaultAndStoresSignedDecimals) {
    D_SetIP d;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   EXPECT_EQ(dlg.GetDlgItemText(1288), "192.168.0.100");
                                   EXPECT_EQ(dlg.GetDlgItemText(1278), "");
                                   EXPECT_TRUE(Enabled(dlg, 1278))
                                       << "the second board's address is typed here";
                                   guikit::TypeText(&dlg, 1288, "192.168.1.20");
                                   guikit::SaveScreenshot(&dlg, "set_ip");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(Stored("S_Use_IP1"), "-1062731500"); // 0xC0A80114 as a signed 32-bit value
    EXPECT_EQ(Stored("S_Use_IP2"), "0");
    EXPECT_EQ(G_LinkIP[1], 0xC0A80114u);
    EXPECT_EQ(G_LinkIP[2], 0u);

    Store("S_Use_IP2", "167772162"); // 10.0.0.2
    D_SetIP again;
    EXPECT_EQ(guikit::RunModal(again,
                               [](CDialog& dlg) {
                                   EXPECT_EQ(dlg.GetDlgItemText(1288), "192.168.1.20");
                                   EXPECT_EQ(dlg.GetDlgItemText(1278), "10.0.0.2");
                                   guikit::TypeText(&dlg, 1288, "10.9.9.9");
                                   guikit::Click(&dlg, IDCANCEL);
                               }),
              IDCANCEL);
    EXPECT_EQ(Stored("S_Use_IP1"), "-1062731500");
    EXPECT_EQ(G_LinkIP[1], 0xC0A80114u);
}

// The second board's address is typed in IP 2; IP 1 changed to the address IP 2 holds leaves one link
// to that board, never the same board as two links.
TEST_F(ConnectionDialogs, SetIpTakesTheSecondBoardAndKeepsOneBoardOnOneLink) {
    // Addresses with a first octet below 128 fit a positive int, so their signed and unsigned
    // decimals are equal and std::to_string gives the stored form directly.
    Store("S_Use_IP1", std::to_string(0x7F000002).c_str()); // 127.0.0.2
    Store("S_Use_IP2", std::to_string(0x7F000003).c_str()); // 127.0.0.3
    D_SetIP d;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   EXPECT_TRUE(Enabled(dlg, 1278));
                                   guikit::TypeText(&dlg, 1278, "127.0.0.4");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(G_LinkIP[1], 0x7F000002u);
    EXPECT_EQ(G_LinkIP[2], 0x7F000004u);
    EXPECT_EQ(Stored("S_Use_IP2"), std::to_string(0x7F000004));

    D_SetIP same;
    EXPECT_EQ(guikit::RunModal(same,
                               [](CDialog& dlg) {
                                   EXPECT_EQ(dlg.GetDlgItemText(1278), "127.0.0.4");
                                   guikit::TypeText(&dlg, 1288, "127.0.0.4");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(G_LinkIP[1], 0x7F000004u);
    EXPECT_EQ(G_LinkIP[2], 0u);
    EXPECT_EQ(Stored("S_Use_IP1"), std::to_string(0x7F000004));
    EXPECT_EQ(Stored("S_Use_IP2"), "0");
}

TEST_F(ConnectionDialogs, SelectIpListsInDiscoveryOrderAndKeepsTheChoice) {
    G_CommMode = 2;
    G_LinkIP[1] = 0xC0A80001;
    G_LinkIP[2] = 0xC0A80002;
    G_LinkIP[3] = 0x0A000003;
    D_SelectIP d;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   auto* list = dlg.Control<CListBox>(1668);
                                   ASSERT_EQ(list->GetCount(), 3);
                                   EXPECT_EQ(list->GetText(0), "192.168.0.1");
                                   EXPECT_EQ(list->GetText(2), "10.0.0.3");
                                   guikit::PickRow(&dlg, 1668, 2);
                                   guikit::SaveScreenshot(&dlg, "select_ip");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(G_LinkIP[1], 0x0A000003u);
    for (int i = 2; i < 15; ++i)
        EXPECT_EQ(G_LinkIP[i], 0u) << i;
    EXPECT_EQ(Stored("S_Use_IP1"), "167772163");
}

TEST_F(ConnectionDialogs, SelectIpWithoutAChoiceLeavesNoAddressAndRefreshSearchesAgain) {
    G_CommMode = 2;
    G_LinkIP[1] = 0xC0A80001;
    // The search is called through a global function pointer that the fixture does not reset, so
    // the original is kept here and put back after the dialog closes.
    const BroadcastSearchRunner saved = G_RunBroadcastSearch;
    G_RunBroadcastSearch = [] {
        G_LinkIP[1] = 0x0A000001;
        G_LinkIP[2] = 0x0A000002;
    };
    D_SelectIP d;
    guikit::RunModal(d, [](CDialog& dlg) {
        guikit::Click(&dlg, 1032);
        auto* list = dlg.Control<CListBox>(1668);
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetText(1), "10.0.0.2");
        // The refreshed list opens on its first row; Ctrl+click on it takes the choice away.
        ASSERT_EQ(list->GetCurSel(), 0);
        auto* view = qobject_cast<QAbstractItemView*>(list->GetWidget());
        ASSERT_NE(view, nullptr);
        const QRect row = view->visualRect(view->model()->index(0, 0));
        // The item view receives mouse input on its viewport, and visualRect gives viewport
        // coordinates, so the event is built and sent there. Ctrl is what turns a click on a
        // selected row into a deselection.
        QMouseEvent press(QEvent::MouseButtonPress, row.center(), view->viewport()->mapToGlobal(row.center()),
                          Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, row.center(),
                            view->viewport()->mapToGlobal(row.center()), Qt::LeftButton, Qt::NoButton,
                            Qt::ControlModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QApplication::sendEvent(view->viewport(), &release);
        EXPECT_EQ(list->GetCurSel(), LB_ERR);
        guikit::Click(&dlg, IDOK);
    });
    G_RunBroadcastSearch = saved;
    // OK without a selection clears slot 1 but writes no address to the ini, so an earlier stored
    // address is not replaced by 0.
    EXPECT_EQ(G_LinkIP[1], 0u);
    EXPECT_EQ(Stored("S_Use_IP1"), "<absent>");

    G_CommMode = 0; // serial modes list nothing
    G_LinkIP[1] = 0xC0A80001;
    D_SelectIP serial;
    guikit::RunModal(serial, [](CDialog& dlg) {
        EXPECT_EQ(dlg.Control<CListBox>(1668)->GetCount(), 0);
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(G_LinkIP[1], 0xC0A80001u);
}

// The first row opens highlighted and selected at once: OK without a click takes that address.
TEST_F(ConnectionDialogs, SelectIpOkTakesTheHighlightedFirstRow) {
    G_CommMode = 2;
    G_LinkIP[1] = 0x7F000002;
    G_LinkIP[2] = 0x7F000003;
    D_SelectIP d;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   auto* list = dlg.Control<CListBox>(1668);
                                   EXPECT_EQ(list->GetCurSel(), 0);
                                   guikit::SaveScreenshot(&dlg, "select_ip_opened");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(G_LinkIP[1], 0x7F000002u);
    EXPECT_EQ(G_LinkIP[2], 0u);
    EXPECT_EQ(Stored("S_Use_IP1"), std::to_string(0x7F000002));
}

// An octet above 255 is refused with the Windows address control's message and becomes 255; what
// stays is what OK stores, never a value cut to a byte or to its first digits.
TEST_F(ConnectionDialogs, SetIpRefusesOctetsAbove255AsTyped) {
    struct Case {
        const char* keys;
        const char* shown;
        const char* refused; // the value the message names, none when the field takes the keys
    } cases[] = {{"999", "255", "999"},    {"256", "255", "256"},  {"255", "255", nullptr},
                 {"300", "255", "300"},    {"2a5", "25", nullptr}, {"0", "0", nullptr},
                 {"1234", "123", nullptr}, {"-1", "1", nullptr}};
    // Created before the dialog so that it records and answers the message boxes; a refused octet
    // raises one in the middle of typing.
    guikit::DialogAnswers answers;
    D_SetIP d;
    EXPECT_EQ(guikit::RunModal(d,
                               [&](CDialog& dlg) {
                                   const QList<QLineEdit*> fields = Fields(dlg, 1288);
                                   ASSERT_EQ(fields.size(), 4);
                                   for (const Case& c : cases) {
                                       // Messages pile up over the whole table, so each case
                                       // compares with the count taken just before it: one more
                                       // for a refused value, none otherwise.
                                       const size_t before = answers.Asked().size();
                                       ClearField(fields[0]);
                                       // Keys go to the first field directly, wherever the focus
                                       // has moved. A full field passes the focus on, yet the
                                       // fourth key of "1234" still arrives here and is seen to be
                                       // dropped.
                                       TypeKeys(fields[0], c.keys);
                                       EXPECT_EQ(fields[0]->text().toStdString(), c.shown) << c.keys;
                                       if (!c.refused) {
                                           EXPECT_EQ(answers.Asked().size(), before) << c.keys;
                                           continue;
                                       }
                                       ASSERT_EQ(answers.Asked().size(), before + 1) << c.keys;
                                       EXPECT_EQ(answers.Asked().back().caption, "Error");
                                       EXPECT_EQ(answers.Asked().back().text,
                                                 std::string(c.refused) +
                                                     " is not a valid entry. Please specify a value "
                                                     "between 0 and 255 for this field.");
                                   }
                                   ClearField(fields[0]);
                                   TypeKeys(fields[0], "999");
                                   for (int i = 1; i < 4; ++i) {
                                       ClearField(fields[i]);
                                       TypeKeys(fields[i], std::to_string(i));
                                   }
                                   EXPECT_EQ(dlg.GetDlgItemText(1288), "255.1.2.3");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(G_LinkIP[1], 0xFF010203u);
    // 0xFF010203 has its top bit set, so as a signed value it is negative: -16711165.
    EXPECT_EQ(Stored("S_Use_IP1"), std::to_string(static_cast<int>(0xFF010203u)));
}

// A whole address typed into a cleared control, each key where the keyboard focus is: '.' moves on
// from a field with digits, a full field moves on by itself and the '.' typed after it is swallowed.
TEST_F(ConnectionDialogs, SetIpTakesATypedAddressFieldByField) {
    D_SetIP d;
    EXPECT_EQ(guikit::RunModal(d,
                               [&](CDialog& dlg) {
                                   const QList<QLineEdit*> fields = Fields(dlg, 1288);
                                   ASSERT_EQ(fields.size(), 4);
                                   for (const std::string typed : {"127.0.0.4", "10.200.3.40"}) {
                                       for (QLineEdit* f : fields)
                                           ClearField(f);
                                       fields[0]->setFocus();
                                       for (const char c : typed) {
                                           // The dialog's focus widget: where its keys go once it is active.
                                           auto* focused = qobject_cast<QLineEdit*>(
                                               dlg.GetWidget()->window()->focusWidget());
                                           ASSERT_TRUE(fields.contains(focused)) << typed;
                                           // One character at a time, because any key may move the
                                           // focus and the next one has to go to the new field.
                                           TypeKeys(focused, std::string(1, c));
                                       }
                                       EXPECT_EQ(dlg.GetDlgItemText(1288), typed);
                                   }
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(G_LinkIP[1], 0x0AC80328u);
}

// IP 1 blank or with a blank part is refused with a message and the dialog stays; nothing is stored
// until the address is whole.
TEST_F(ConnectionDialogs, SetIpRefusesAnIncompleteAddressWithAMessage) {
    guikit::DialogAnswers answers;
    D_SetIP d;
    std::vector<std::string> refused;
    EXPECT_EQ(guikit::RunModal(d,
                               [&](CDialog& dlg) {
                                   const QList<QLineEdit*> ip1 = Fields(dlg, 1288);
                                   ASSERT_EQ(ip1.size(), 4);
                                   // A press counts as refused when it raised a message and left
                                   // the dialog visible. The accepted press does neither, so
                                   // "whole" must be missing from the list.
                                   const auto ok = [&](const std::string& what) {
                                       const size_t before = answers.Asked().size();
                                       guikit::Click(&dlg, IDOK);
                                       if (answers.Asked().size() > before && dlg.IsWindowVisible())
                                           refused.push_back(what);
                                   };
                                   for (QLineEdit* f : ip1)
                                       ClearField(f);
                                   ok("blank");
                                   guikit::SaveScreenshot(&dlg, "set_ip_blank");
                                   TypeKeys(ip1[0], "10");
                                   TypeKeys(ip1[1], "1");
                                   ok("two parts");
                                   TypeKeys(ip1[2], "2");
                                   TypeKeys(ip1[3], "3");
                                   ok("whole");
                               }),
              IDOK);
    EXPECT_EQ(refused, (std::vector<std::string>{"blank", "two parts"}));
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].caption + ": " + answers.Asked()[0].text,
              "Quillon-G: IP address error!! Check again!!");
    EXPECT_EQ(G_LinkIP[1], 0x0A010203u);
    // A blank IP 2 is accepted and means no second link; the completeness rule applies to IP 1.
    EXPECT_EQ(G_LinkIP[2], 0u);
    EXPECT_EQ(Stored("S_Use_IP1"), std::to_string(0x0A010203));
}

} // namespace connection_mode_tests
