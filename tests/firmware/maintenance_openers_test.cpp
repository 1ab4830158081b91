// "Module Info List", the flash data viewer and "Ping" of the Update BIOS dialog: the tools open on the
// dialog's link settings (the current link when attached); Ping answers from a module on the wire.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "engineering/download_flash_data.h"
#include "engineering/module_info_list.h"
#include "update_bios_fixture.h"
#include "zolemu/emulator.h"

namespace firmware_test {
namespace maintenance_openers_tests {

namespace {

using D = D_UpdataBIOS;

// What a tool dialog held at the moment it opened, copied out because the dialog is closed before
// the checks run.
struct ToolLink {
    UINT dialog;
    BYTE kind;
    std::string ip;
    BYTE com;
};

// The dialog's class decides where the link is read from. A dialog that is neither tool still
// yields an entry, with its own template id and kind 0, so an unexpected one fails the comparison
// instead of passing unseen.
ToolLink LinkOf(CDialog& e) {
    if (auto* v = dynamic_cast<D_DownloadFlashData*>(&e))
        return {D_DownloadFlashData::IDD, v->m_LinkKind, v->m_strIP, v->m_nCOM};
    if (auto* l = dynamic_cast<D_ModuleInfoList*>(&e))
        return {D_ModuleInfoList::IDD, l->m_LinkKind, l->m_strIP, l->m_nCOM};
    return {e.GetTemplateId(), 0, {}, 0};
}

void SetOthersAddress(D& d, const std::string& text) {
    in_addr a{};
    ASSERT_EQ(inet_pton(AF_INET, text.c_str(), &a), 1);
    d.m_OthersIP.SetAddress(ntohl(a.s_addr));
}

} // namespace

using MaintenanceOpeners = UpdateBIOSTest;

TEST_F(MaintenanceOpeners, ToolsOpenOnTheOthersLinkStandaloneAndOnTheCurrentLinkAttached) {
    // Both runs append here, so the order matters: entries 0 and 1 come from the standalone
    // dialog, 2 and 3 from the attached one.
    std::vector<ToolLink> seen;
    auto observe = [&] {
        CDialog::SetModalObserver([&](CDialog& e) {
            seen.push_back(LinkOf(e));
            // Closing the tool at once lets the click or key press that opened it return, so the
            // script goes on.
            e.EndDialog(IDCANCEL);
        });
    };
    // F12 with all three modifiers is what brings up the flash data viewer, the second entry of
    // each run.
    const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    Run(1, [&](D& d) {
        observe();
        guikit::Click(&d, D::IDC_LINK_IP);
        SetOthersAddress(d, "127.0.0.9"); // nothing listens: the viewer's check fails at once
        d.m_ModuleInfoList.EnableWindow(TRUE);
        guikit::Click(&d, D::IDC_MODULE_INFO_LIST);
        guikit::PressKey(d.GetWidget(), Qt::Key_F12, all);
        CDialog::SetModalObserver(nullptr);
    });
    Run(0, [&](D& d) {
        observe();
        // Rows count from 0, so row 2 is COM 3, the port expected in the last two entries.
        guikit::PickRow(&d, D::IDC_OTHERS_COM, 2);
        SetOthersAddress(d, "10.1.2.3");
        d.m_ModuleInfoList.EnableWindow(TRUE);
        guikit::Click(&d, D::IDC_MODULE_INFO_LIST);
        guikit::PressKey(d.GetWidget(), Qt::Key_F12, all);
        CDialog::SetModalObserver(nullptr);
    });
    ASSERT_EQ(seen.size(), 4u);
    const ToolLink expected[] = {{D_ModuleInfoList::IDD, 1, "127.0.0.9", 0},
                                 {D_DownloadFlashData::IDD, 1, "127.0.0.9", 0},
                                 {D_ModuleInfoList::IDD, 2, "10.1.2.3", 3},
                                 {D_DownloadFlashData::IDD, 2, "10.1.2.3", 3}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].dialog, expected[i].dialog) << i;
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].ip, expected[i].ip) << i;
        // The port is compared for the attached runs alone; the 0 in the first two rows is only a
        // filler, as those tools open on the IP link.
        if (i >= 2) {
            EXPECT_EQ(seen[i].com, expected[i].com) << i;
        }
    }
}

TEST_F(MaintenanceOpeners, PingAnswersFromTheAddressField) {
    zolemu::Emulator emu;
    ASSERT_TRUE(emu.Start());
    struct {
        std::string address;
        const char* text;
        const char* caption;
    } cases[] = {
        {"0.0.0.0", "IP Address is empty...", "WARNING"},
        {emu.Address(), "Test is OK!!", "Ping IP Address"},
        {"127.0.0.9", "IP doesn't exist or not Administrator level!!", "WARNING"},
    };
    for (const auto& c : cases) {
        // New for each case, so the count of boxes below belongs to this address alone.
        guikit::DialogAnswers answers;
        answers.Push(IDOK);
        Run(1, [&](D& d) {
            guikit::Click(&d, D::IDC_LINK_IP);
            SetOthersAddress(d, c.address);
            d.m_Ping.EnableWindow(TRUE);
            guikit::Click(&d, D::IDC_PING);
        });
        ASSERT_EQ(answers.Asked().size(), 1u) << c.address;
        EXPECT_EQ(answers.Asked()[0].text, c.text) << c.address;
        EXPECT_EQ(answers.Asked()[0].caption, c.caption) << c.address;
    }
    emu.Stop();
}

} // namespace maintenance_openers_tests
} // namespace firmware_test
