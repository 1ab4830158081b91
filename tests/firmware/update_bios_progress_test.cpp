// The Update BIOS dialog's progress message (from the test, from the library's reboot wait on a
// pseudo-terminal and from an upload to the emulator while it blocks the dialog), its hidden keys and
// its activation bookkeeping.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/trace_viewer.h"
#include "common/emulator_link.h"
#include "common/serial_line.h"
#include "ctrl_zol/crc16.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/private_messages.h"
#include "engineering/check_file_state.h"
#include "engineering/download_flash_data.h"
#include "moduledb/preset/preset_work_areas.h"
#include "platform/console_hooks.h"
#include "startup/progress_window.h"
#include "update_bios_fixture.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"
#include "zolemu/serial_module.h"

namespace firmware_test::update_bios_progress_tests {

namespace {

using D = D_UpdataBIOS;

// The dialog with a progress window of its own (as a firmware job makes one) while it exists.
class WithProgress {
  public:
    // The window is created before the dialog gets the pointer, so a progress message never finds
    // a window object that has no controls yet.
    explicit WithProgress(D& d) : m_d(d), m_window(std::make_unique<D_Progress>(nullptr, 4)) {
        m_window->Create();
        d.m_pProgress = m_window.get();
    }
    // The dialog's pointer is cleared before the window goes, so a later message meets a null
    // pointer and not a destroyed window. The object itself is freed after this body, with the
    // unique_ptr.
    ~WithProgress() {
        m_d.m_pProgress = nullptr;
        m_window->DestroyWindow();
    }
    D_Progress& Window() { return *m_window; }
    int Pos() { return m_window->m_Progress->GetPos(); }
    int Upper() {
        int lower = 0, upper = 0;
        m_window->m_Progress->GetRange(lower, upper);
        return upper;
    }
    std::string Status() { return m_window->m_Status->GetWindowText(); }

  private:
    // Held by reference, so the dialog must outlive this object. The tests declare it inside the
    // script passed to Run, where the dialog still exists.
    D& m_d;
    std::unique_ptr<D_Progress> m_window;
};

class HostHooksInstalled {
  public:
    // The current hooks are copied before the console ones replace them, and the destructor puts
    // them back even when an assertion leaves the test early.
    HostHooksInstalled() : m_saved(ctrl_zol::GetHostHooks()) { ctrl_zol::SetHostHooks(ConsoleHostHooks()); }
    ~HostHooksInstalled() { ctrl_zol::SetHostHooks(m_saved); }

  private:
    ctrl_zol::HostHooks m_saved;
};

// LPARAM chooses the form of the message: 0 sets the upper end of the range and returns the bar to
// 0, 1 and 2 move the bar to WPARAM, and 3 takes WPARAM as a pointer to the status text. Each form
// answers 1, as does an unknown one.
TEST_F(UpdateBIOSTest, ProgressMessageMovesTheBarAndSetsTheStatus) {
    Run(1, [&](D& d) {
        const UINT msg = ctrl_zol::kMsgRebootText;
        EXPECT_EQ(d.SendMessage(msg, 40, 1), 1); // no progress window: nothing to move
        WithProgress p(d);
        EXPECT_EQ(p.Status(), "Update BIOS !!");
        EXPECT_EQ(d.SendMessage(msg, 120, 0), 1);
        EXPECT_EQ(p.Upper(), 120);
        EXPECT_EQ(p.Pos(), 0);
        EXPECT_EQ(d.SendMessage(msg, 45, 1), 1);
        EXPECT_EQ(p.Pos(), 45);
        EXPECT_EQ(d.SendMessage(msg, 80, 2), 1);
        EXPECT_EQ(p.Pos(), 80);
        const char text[] = "Reboot module...";
        // The text travels as a bare pointer, which works because SendMessage returns only after
        // the handler has run. A posted message could outlive the array.
        EXPECT_EQ(d.SendMessage(msg, reinterpret_cast<WPARAM>(text), 3), 1);
        EXPECT_EQ(p.Status(), "Reboot module...");
        // Form 9 carries the value 5, so a handler that treated it as a move would show 5 instead
        // of the 80 left by form 2.
        EXPECT_EQ(d.SendMessage(msg, 5, 9), 1); // any other form changes nothing
        EXPECT_EQ(p.Pos(), 80);
        EXPECT_EQ(d.SendMessage(msg, 0, 0), 1);
        EXPECT_EQ(p.Upper(), 0);
        guikit::SaveScreenshot(&p.Window(), "update_bios_progress_text");
    });
}

// The library's reboot wait on a serial line sends its texts to the dialog, which shows each at once
// although the wait blocks the user-interface thread.
TEST_F(UpdateBIOSTest, RebootTextsOfTheLibraryReachTheStatusLineWhileItWaits) {
    zolemu::SerialModule dev;
    constexpr int kCom = 6;
    ASSERT_TRUE(PlugSerialLine(dev, kCom));
    CZOL_Net net;
    ASSERT_TRUE(OpenSerialLine(net, kCom, 115200));
    HostHooksInstalled hooks;
    Run(1, [&](D& d) {
        WithProgress p(d);
        char buffer[4];
        // The third argument drives the countdown in the text: 1 shows 15 seconds and 11 shows 14.
        // The status is read straight after the call, with no event processing between, so the
        // text must have been delivered during the call.
        EXPECT_EQ(net.AX11015ReadDataEx_T(buffer, 4, 1, d.GetSafeHwnd()), 0);
        EXPECT_EQ(p.Status(), "Reboot Ostrell4U1v......Timeout 15 seconds"); // no event processed since
        EXPECT_EQ(net.AX11015ReadDataEx_T(buffer, 4, 11, d.GetSafeHwnd()), 0);
        EXPECT_EQ(p.Status(), "Reboot Ostrell4U1v......Timeout 14 seconds");
        guikit::SaveScreenshot(&p.Window(), "update_bios_reboot_text");
    });
    // The client closes its end of the line before the emulated module stops.
    net.m_hComm.Close();
    dev.Stop();
}

// Builds a file with a four-byte header: the total size in bytes 0 and 1, high byte first, then
// the CRC16 of everything after the header in bytes 2 and 3. For 6000 bytes, 0x1770, the file
// starts with 0x17 0x70 and the CRC covers 5996 bytes. The size must be at least 4 and fit in 16
// bits.
std::vector<uint8_t> ModuleFile(size_t size) {
    std::vector<uint8_t> f(size);
    for (size_t i = 0; i < size; ++i)
        f[i] = static_cast<uint8_t>(i * 13 + 7);
    f[0] = static_cast<uint8_t>(size >> 8);
    f[1] = static_cast<uint8_t>(size);
    const int crc = ctrl_zol::CRC16(f.data() + 4, static_cast<int>(size) - 4);
    f[2] = static_cast<uint8_t>(crc >> 8);
    f[3] = static_cast<uint8_t>(crc);
    return f;
}

// An upload to the emulator on the user-interface thread: the bar has moved to its end when the call
// returns, before any queued message could have run.
TEST_F(UpdateBIOSTest, UploadToTheEmulatorMovesTheBarWhileItBlocks) {
    zolemu::Emulator emu;
    // The model refers to the emulator and the store to both, so this order of declaration
    // matters: destruction runs in reverse and each object goes before the ones it uses.
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    ASSERT_TRUE(emu.Start());
    CZOL_Net net;
    ASSERT_TRUE(ConnectDataLink(net, emu, 3000));
    // The client's table and the emulator's store are given the same style for module 2, so both
    // ends treat it as the same kind of module.
    net.m_Style[2] = 17;
    net.m_BIOSver[2] = 0x20090101;
    store.SetStyle(2, 17);
    std::vector<uint8_t> data = ModuleFile(6000);
    // 6000 bytes in packets of 1280 make four full packets, 5120 bytes, and a last one of 880.
    // That is the five expected of the bar below.
    store.ExpectPackets(data.size(), 1280);
    HostHooksInstalled hooks;
    Run(1, [&](D& d) {
        WithProgress p(d);
        std::string name = "KV-ZOL8000-DATA.osd";
        // A failing ASSERT leaves only this lambda, so the disconnect and the emulator's stop
        // after Run still happen.
        ASSERT_EQ(net.PLOX_Upload_EPC1_Font(2, name.data(), reinterpret_cast<char*>(data.data()), data.size(),
                                            d.GetSafeHwnd(), 0, 1280),
                  1);
        EXPECT_EQ(p.Upper(), 5); // five packets
        EXPECT_EQ(p.Pos(), 5);
        guikit::SaveScreenshot(&p.Window(), "update_bios_upload_progress");
    });
    // Compares the whole file as the emulator stored it, header included, so a lost, repeated or
    // misplaced packet shows here even if the bar reached its end.
    EXPECT_EQ(store.File(2, "KV-ZOL8000-DATA.osd"), data);
    DisconnectDataLink(net);
    emu.Stop();
}

// Ctrl+Alt+Shift+F11 opens the check file state dialog, whose PRESET loads the chosen preset into
// G_PresetRUV8004; F12 records the flash data viewer's opener.
TEST_F(UpdateBIOSTest, HiddenKeysOpenTheirToolsAndCtrlShiftF10DoesNothing) {
    // Hides the fixture's directory of the same name, so the preset file stays apart from the INI.
    TempDir dir;
    const std::string preset = dir.file("Latest");
    {
        // The file is 4 leading bytes, a block of 135 and four records of 184, 875 bytes in all.
        // The block and each record start with their own length, high byte first, and 0x5A is a
        // marker to look for after loading.
        std::vector<char> bytes(4 + 135 + 4 * 184, 0);
        bytes[4] = 0, bytes[5] = char(135), bytes[6] = 0x5A; // the module block, then four records
        // The records start at offsets 139, 323, 507 and 691.
        for (int p = 0; p < 4; ++p)
            bytes[size_t(4 + 135 + 184 * p)] = 0, bytes[size_t(4 + 135 + 184 * p + 1)] = char(184);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a dialog reads it.
        std::ofstream(preset, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Zeroed first, so the lengths and the marker checked at the end can only come from the loaded
    // preset.
    std::memset(&G_PresetRUV8004, 0, sizeof G_PresetRUV8004);
    guikit::DialogAnswers answers;
    UserDialogAnswer chosen;
    chosen.path = preset;
    // Queued before the dialog opens: the file dialog that PRESET brings up takes this answer
    // instead of waiting for a user.
    answers.Push(chosen);
    std::vector<UINT> opened;
    Run(1, [&](D& d) {
        // Runs for each modal dialog opened from here on and closes it, as the key press would
        // otherwise wait on the nested dialog. The check file state dialog gets PRESET and OK;
        // others are only recorded and cancelled.
        CDialog::SetModalObserver([&](CDialog& e) {
            opened.push_back(e.GetTemplateId());
            if (e.GetTemplateId() != D_CheckFileState::IDD) return e.EndDialog(IDCANCEL);
            guikit::Click(&e, 2063);
            guikit::Click(&e, IDOK);
        });
        guikit::Click(&d, D::IDC_LINK_IP);
        QWidget* w = d.GetWidget();
        const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
        guikit::PressKey(w, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(d.IsWindowVisible());
        guikit::PressKey(w, Qt::Key_F11, all);
        EXPECT_EQ(opened, (std::vector<UINT>{427}));
        guikit::PressKey(w, Qt::Key_F12, all);
        EXPECT_EQ(opened, (std::vector<UINT>{427, D_DownloadFlashData::IDD}));
        guikit::PressKey(w, Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier); // Shift missing
        EXPECT_EQ(opened.size(), 2u);
        // The observer is static and captures a local vector by reference, so it has to be removed
        // before that vector goes out of scope.
        CDialog::SetModalObserver(nullptr);
    });
    EXPECT_EQ(G_PresetRUV8004.header[1], 135);
    EXPECT_EQ(G_PresetRUV8004.header[2], 0x5A);
    EXPECT_EQ(G_PresetRUV8004.window[3][1], 184);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::FileOpen);
}

TEST_F(UpdateBIOSTest, EnterEndsTheDialogWithOk) {
    EXPECT_EQ(Run(1,
                  [](D& d) {
                      guikit::PressKey(d.GetWidget(), Qt::Key_Return);
                      // Lets events queued by the key press run while the script is still active,
                      // so that Enter ends the dialog and not the cancel that follows a script
                      // which leaves it open.
                      guikit::ProcessEvents();
                  }),
              IDOK);
}

// The owner is restored only when m_isMin and m_isRestore are both set. The three activations
// cover m_isMin alone, both flags, and both cleared again, when a minimized owner stays minimized.
TEST_F(UpdateBIOSTest, ActivationRestoresTheOwnerOnceAfterAnUpdate) {
    TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    TraceViewer viewer;
    CWnd owner;
    ASSERT_TRUE(owner.Create("owner", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr));
    owner.ShowWindow(SW_SHOW);
    // Built directly and not through Run, which passes no owner, because the test watches what
    // happens to the owner window.
    D d(&owner, 1);
    guikit::RunModal(d, [&](CDialog&) {
        owner.ShowWindow(SW_SHOWMINIMIZED);
        d.m_isMin = 1;
        d.SendMessage(WM_ACTIVATEAPP, 1, 0);
        EXPECT_EQ(d.m_isMin, 1); // not yet restored by the update
        EXPECT_TRUE(owner.GetWidget()->isMinimized());
        d.m_isRestore = 1;
        d.SendMessage(WM_ACTIVATEAPP, 1, 0);
        EXPECT_EQ(d.m_isMin, 0);
        EXPECT_EQ(d.m_isRestore, 0);
        EXPECT_FALSE(owner.GetWidget()->isMinimized());
        owner.ShowWindow(SW_SHOWMINIMIZED);
        d.SendMessage(WM_ACTIVATEAPP, 1, 0); // once only
        EXPECT_TRUE(owner.GetWidget()->isMinimized());
    });
    owner.DestroyWindow();
    unsetenv("XDG_RUNTIME_DIR");
    std::vector<std::string> activations;
    // Keeps the lines that begin with the dialog's class name, since rfind with position 0 can
    // match only at the start.
    for (const auto& t : viewer.Lines())
        if (t.rfind("D_UpdataBIOS::", 0) == 0) activations.push_back(t);
    // The second line shows both flags as 0 although the message arrived with both at 1, so the
    // handler writes its trace after restoring the owner and clearing them. Moving the trace
    // earlier would change this text.
    EXPECT_EQ(activations,
              (std::vector<std::string>{"D_UpdataBIOS::WM_ACTIVATEAPP m_isMin 1 m_isRestore 0....",
                                        "D_UpdataBIOS::WM_ACTIVATEAPP m_isMin 0 m_isRestore 0....",
                                        "D_UpdataBIOS::WM_ACTIVATEAPP m_isMin 0 m_isRestore 0...."}));
}

} // namespace
} // namespace firmware_test::update_bios_progress_tests
