/*
 * Drives the address dialog in the mode where the caller supplies the addresses. A test fills
 * m_Address with twelve bytes, four each for address, mask and gateway, runs the dialog with a
 * script that types and clicks, and then compares the same array. OK carries the boxes back into
 * it, while Cancel leaves it alone.
 */
#include <gtest/gtest.h>

#include "guikit/gui_kit.h"
#include "startup/set_ip_address.h"

namespace set_ip_address_tests {

TEST(SetIPAddress, EditsTheThreeAddressesItIsGiven) {
    D_SetIPAddress d(nullptr, 1);
    const BYTE in[12] = {192, 168, 0, 100, 255, 255, 255, 0, 192, 168, 0, 1};
    std::copy(in, in + 12, d.m_Address);
    // Has to be set before the dialog runs; otherwise the gateway box is disabled and the last
    // four bytes come back as zero.
    d.m_bGatewayEnabled = 1;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   EXPECT_EQ(dlg.GetWindowText(), "New");
                                   EXPECT_EQ(dlg.GetDlgItemText(1471), "192.168.0.100");
                                   EXPECT_EQ(dlg.GetDlgItemText(1472), "255.255.255.0");
                                   EXPECT_EQ(dlg.GetDlgItemText(1473), "192.168.0.1");
                                   guikit::TypeText(&dlg, 1471, "10.0.0.7");
                                   guikit::SaveScreenshot(&dlg, "set_ip_address");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    const BYTE out[12] = {10, 0, 0, 7, 255, 255, 255, 0, 192, 168, 0, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d.m_Address[i], out[i]) << i;
}

TEST(SetIPAddress, WithoutTheGatewayFlagTheGatewayIsDisabledAndComesBackZero) {
    D_SetIPAddress d(nullptr, 1);
    // The gateway is deliberately not zero, so the zeros found afterwards must come from the
    // dialog.
    const BYTE in[12] = {10, 1, 2, 3, 255, 0, 0, 0, 9, 9, 9, 9};
    std::copy(in, in + 12, d.m_Address);
    guikit::RunModal(d, [](CDialog& dlg) {
        EXPECT_FALSE(dlg.GetDlgItem(1473)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(1938)->IsWindowEnabled());
        EXPECT_EQ(dlg.GetDlgItemText(1473), "");
        guikit::Click(&dlg, IDOK);
    });
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(d.m_Address[i], 0) << i;
    EXPECT_EQ(d.m_Address[1], 1);
}

TEST(SetIPAddress, CancelKeepsTheAddresses) {
    D_SetIPAddress d(nullptr, 1);
    // The typed address starts with 1, so finding 172 afterwards shows that the typing was
    // dropped.
    d.m_Address[0] = 172;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   guikit::TypeText(&dlg, 1471, "1.2.3.4");
                                   guikit::Click(&dlg, IDCANCEL);
                               }),
              IDCANCEL);
    EXPECT_EQ(d.m_Address[0], 172);
}

} // namespace set_ip_address_tests
