// The address control typed into key by key, as a user types: whole addresses with and without dots
// over an address already shown, and field values above 255.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/user_dialogs.h"

namespace ip_address_typing_tests {

namespace {

const char* kAddressDialog = R"(
dialog 9021
  size 120 40
  caption "Address"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 44 ipaddress "" 7 7 84 13 tabstop
  control 2 button "Cancel" 63 22 50 14
end
)";

class AddressDialog : public CDialog {
  public:
    AddressDialog() : CDialog(9021) {}
};

// The dialog open with `shown` in its control, the first field focused with its text selected, as a
// click into an address already there leaves it; the message boxes asked are recorded.
class IPAddressTyping : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        AddDialogTemplates(ParseDialogTemplates(kAddressDialog, &error));
        ASSERT_EQ(error, "");
        ASSERT_TRUE(d.Create(9021));
        d.ShowWindow(SW_SHOW);
        d.GetWidget()->activateWindow();
        guikit::ProcessEvents(20);
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            boxes.push_back(r.caption + ": " + r.text);
            return UserDialogAnswer{};
        });
    }
    void TearDown() override {
        SetUserDialogAnswerer({});
        d.DestroyWindow();
    }
    CIPAddressCtrl& Control() { return *d.Control<CIPAddressCtrl>(44); }
    // 0: a blank control.
    void Show(DWORD shown) {
        if (shown)
            Control().SetAddress(shown);
        else
            Control().ClearAddress();
        auto fields = Control().GetWidget()->findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 4);
        fields[0]->setFocus();
        fields[0]->selectAll();
    }
    // Each character to the field that has the keyboard focus at that moment.
    void Type(const std::string& keys) {
        for (const char c : keys) {
            QWidget* target = d.GetWidget()->focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, c);
            guikit::ProcessEvents();
        }
    }
    std::string Text() { return Control().GetWindowText(); }

    AddressDialog d;
    std::vector<std::string> boxes;
};

struct Typed {
    const char* name;
    DWORD shown;
    const char* keys;
    const char* result;
};

class WholeAddresses : public IPAddressTyping, public ::testing::WithParamInterface<Typed> {};

// A "." after three digits stays in the field they moved on to; after fewer digits it moves on. A
// field's old text, selected when it is reached, gives way to the first digit typed there.
TEST_P(WholeAddresses, ShowWhatWasTyped) {
    Show(GetParam().shown);
    Type(GetParam().keys);
    EXPECT_EQ(Text(), GetParam().result);
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    IPAddressTyping, WholeAddresses,
    ::testing::Values(Typed{"DottedOverAnOldAddress", 0x7F000002, "192.168.10.200", "192.168.10.200"},
                      Typed{"LoopbackOverAnOldAddress", 0xC0A80002, "127.0.0.2", "127.0.0.2"},
                      Typed{"DottedIntoABlankControl", 0, "10.1.22.3", "10.1.22.3"},
                      Typed{"ThreeDigitFieldsWithoutDots", 0x7F000002, "192168100200", "192.168.100.200"},
                      Typed{"ShortFieldsNeedTheirDots", 0x01020304, "1.2.3.4", "1.2.3.4"},
                      Typed{"ADotInAnEmptyFieldStays", 0, "..7", "7.0.0.0"}),
    [](const ::testing::TestParamInfo<Typed>& p) { return std::string(p.param.name); });

// A field above 255 is refused with the message and shows 255; the typing then goes on in the next
// field as after any full field ended by a ".".
TEST_F(IPAddressTyping, AValueAbove255IsRefusedAndBecomes255) {
    Show(0);
    Type("999");
    EXPECT_EQ(Text(), "255.0.0.0");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Error: 999 is not a valid entry. Please specify a value between 0 and 255 for this field.");
    Type(".10.256");
    EXPECT_EQ(Text(), "255.10.255.0");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1],
              "Error: 256 is not a valid entry. Please specify a value between 0 and 255 for this field.");
    DWORD a = 0;
    EXPECT_EQ(Control().GetAddress(a), 3);
    EXPECT_EQ(a, 0xFF0AFF00u);
}

} // namespace

} // namespace ip_address_typing_tests
