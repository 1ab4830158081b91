// The exit sequence on a serial link: the module chain told to let go, then the port closed.
#include <cstdlib>

#include "common/serial_line.h"
#include "control_wnd_fixture.h"
#include "startup/detection_state.h"
#include "zolemu/serial_module.h"

namespace controlwnd_test::exit_serial_wire_tests {
namespace {

TEST_F(ControlWndTest, ExitClosesTheSerialLinkAfterTheDisconnect) {
    zolemu::SerialModule dev;
    ASSERT_TRUE(PlugSerialLine(dev, 1));
    dev.SetBaud(9600);
    // Id 3 and style 17 are used alike for the emulated chain, the console's module table and the
    // link's own style entry, so both ends of the line describe one module.
    zolemu::ChainModule master;
    master.id = 3;
    master.style = 17;
    dev.AddModule(master);
    dev.SetMaster(3);
    Add(3, 17, 1, 1);
    G_ZOLNet[kLink].m_Style[3] = 17;
    Make();
    ASSERT_TRUE(OpenSerialLine(G_ZOLNet[kLink], 1, 9600));
    G_ZOLNet[kLink].m_ComPort = 1;
    G_ZOLNet[kLink].m_IsOnline = 1;
    G_CommMode = 0;
    G_pControlWnd->m_ExitAfterRestore = 1; // nothing asked, nothing written
    guikit::DialogAnswers answers;
    G_pControlWnd->SendMessage(WM_CLOSE);
    guikit::ProcessEvents(20);
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_TRUE(answers.Asked().empty());
    // The wait must come before back(), which is undefined on an empty list; a failed ASSERT
    // leaves the test first.
    ASSERT_TRUE(guikit::WaitFor([&] { return !dev.Frames().empty(); }));
    const zolemu::ReceivedFrame last = dev.Frames().back();
    EXPECT_TRUE(last.valid);
    EXPECT_EQ(last.data, std::vector<uint8_t>{0x17}) << "the disconnect comes last";
    // A closed port can send nothing, so the frame received above together with a closed handle
    // shows the order: disconnect first, then close.
    EXPECT_FALSE(G_ZOLNet[kLink].m_hComm.IsOpen());
    EXPECT_EQ(G_ZOLNet[kLink].IsOnline(), 0);
    G_CommMode = 1;
    // The environment belongs to the whole process, so the variable would otherwise still be set
    // for later tests.
    unsetenv("QUILLON_COM1");
}

} // namespace
} // namespace controlwnd_test::exit_serial_wire_tests
