// "Y Delay" over an emulated family-13 module: the groups its images' signal types name, the text
// padded as Python's "%15s", each change sent at once, Default, Default All and Cancel.
#include <cstdio>
#include <string>
#include <vector>

#include "crop_dialog_fixture.h"
#include "output/y_delay.h"

namespace output_dialogs::y_delay_tests {
namespace {

using D = D_YDelay;
using Bytes = std::vector<uint8_t>;
constexpr int kID = 2;

class YDelay : public OutputDialogs {
  protected:
    // The family-13 module with `count` images reporting these signal types; delays NTSC, PAL, HD.
    tmodule& WithSignals(std::vector<uint8_t> types, int count = 4, std::vector<int> delays = {10, 30, 20}) {
        tmodule& m = Module({13, 0, 0x20080101}, kID);
        m.B_ImageCount[0] = count;
        for (int g = 0; g < 3; ++g)
            m.B_YDelay[g] = static_cast<BYTE>(delays[g]);
        G_V.G_nID = kID;
        AnswerSignalTypes(kID, 13, std::move(types));
        return m;
    }
    INT_PTR Open(const std::function<void(D&)>& script) {
        D dialog;
        return Run<D>(dialog, script);
    }
    // 55 AA A ~A 03 FC 7E group value 00.
    static Bytes Wire(int group, int value) {
        const uint8_t a = kID << 4 | 0x0F;
        return {0x55, 0xAA, a, uint8_t(~a), 0x03, 0xFC, 0x7E, uint8_t(group), uint8_t(value), 0x00};
    }
    static std::vector<Bytes> DelayFrames() { return FramesOf({0x7E}, 3); }
    static std::vector<std::string> Listed(D& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_Group.GetCount(); ++i)
            out.push_back(d.m_Group.GetLBText(i));
        return out;
    }
    // Python's "Image1:%15s\n..." of the four names.
    static std::string PythonText(const std::vector<std::string>& names) {
        std::string args;
        for (const auto& n : names)
            args += "'" + n + "',";
        const std::string cmd = std::string(DEBIAN_PYTHON) +
                                " -c \"import sys; sys.stdout.write('\\n'.join('Image%d:%15s' % (i + 1, n) "
                                "for i, n in enumerate([" +
                                args + "])))\"";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[256];
            while (size_t n = fread(buf, 1, sizeof buf, p))
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }
    static bool Enabled(D& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
};

// 1, 64, 4, 0: "NTSC/SDI" then "HD"; each change goes out at once; the HD bar moved to 10 sends 10.
TEST_F(YDelay, ListsTheImagesGroupsAndSendsEachChange) {
    tmodule& m = WithSignals({1, 64, 4, 0});
    Open([&](D& d) {
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"NTSC/SDI", "HD"}));
        const std::string text =
            PythonText({"SD_SDI_NTSC", "Composite_NTSC", "1080i_60Hz/59.94Hz", "No_Signal"});
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SIGNALS), text);
        EXPECT_EQ(d.m_Bar.GetScrollPos(), 10);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE), "10");
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "y_delay");

        guikit::PickRow(&d, D::IDC_GROUP, 1);
        EXPECT_EQ(d.m_Bar.GetScrollPos(), 20);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE), "20");
        EXPECT_TRUE(DelayFrames().empty()) << "a group change sends nothing";
        DropThumb(d, D::IDC_BAR, 10); // the drag's track positions go out too
        ASSERT_FALSE(DelayFrames().empty());
        EXPECT_EQ(DelayFrames().back(), Wire(2, 10));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE), "10");
        EXPECT_EQ(m.B_YDelay[2], 10);
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_BAR, QStyle::SC_ScrollBarAddPage);
        ClickScrollBar(d, D::IDC_BAR, QStyle::SC_ScrollBarSubLine);
        EXPECT_EQ(DelayFrames(), (std::vector<Bytes>{Wire(2, 14), Wire(2, 13)}));
        link.emu->ClearRecords();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.B_YDelay[0], 10);
    EXPECT_EQ(m.B_YDelay[2], 13);
    EXPECT_TRUE(DelayFrames().empty()) << "OK sends nothing more";
}

// Home and End on the bar keep the delay and send nothing.
TEST_F(YDelay, EdgeCodesKeepThePosition) {
    WithSignals({1, 64, 4, 0});
    Open([&](D& d) {
        ExpectEdgesKeepThePosition(d, {D::IDC_BAR}, *link.emu);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE), "10");
        guikit::Click(&d, IDCANCEL);
    });
}

// 48 and 129 are 1035i without a group; an image beyond the output's count shows "Null".
TEST_F(YDelay, SignalsWithoutAGroupAndUnreportedImages) {
    WithSignals({48, 129, 2, 8}, 3);
    Open([&](D& d) {
        EXPECT_EQ(Listed(d), std::vector<std::string>{"PAL/SDI"});
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SIGNALS),
                  PythonText({"1035i_60Hz", "1035i_60Hz", "SD_SDI_PAL", "Null"}));
        EXPECT_EQ(d.m_Bar.GetScrollPos(), 30);
        guikit::Click(&d, IDOK);
    });
}

// Default: 5 for the selected group; Default All: 5 for groups 0-2, listed or not.
TEST_F(YDelay, DefaultAndDefaultAll) {
    tmodule& m = WithSignals({4, 4, 4, 4});
    Open([&](D& d) {
        EXPECT_EQ(Listed(d), std::vector<std::string>{"HD"});
        guikit::Click(&d, D::IDC_DEFAULT);
        EXPECT_EQ(DelayFrames(), std::vector<Bytes>{Wire(2, 5)});
        EXPECT_EQ(d.m_Bar.GetScrollPos(), 5);
        DropThumb(d, D::IDC_BAR, 40);
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_DEFAULT_ALL);
        EXPECT_EQ(DelayFrames(), (std::vector<Bytes>{Wire(0, 5), Wire(1, 5), Wire(2, 5)}));
        EXPECT_EQ(d.m_Bar.GetScrollPos(), 5);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE), "5");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(std::vector<int>(m.B_YDelay, m.B_YDelay + 3), (std::vector<int>{5, 5, 5}));
}

// Cancel puts back the opening table and re-sends every group sent since: the listed HD first, then
// the two that only "Default All" reached, so the module does not keep their 5.
TEST_F(YDelay, CancelAfterDefaultAllResendsEveryGroupItSent) {
    tmodule& m = WithSignals({4, 0, 0, 0});
    Open([&](D& d) {
        guikit::Click(&d, D::IDC_DEFAULT_ALL);
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(DelayFrames(), (std::vector<Bytes>{Wire(2, 20), Wire(0, 10), Wire(1, 30)}));
    EXPECT_EQ(std::vector<int>(m.B_YDelay, m.B_YDelay + 3), (std::vector<int>{10, 30, 20}));

    // Without "Default All" only the listed groups go back.
    Open([&](D& d) {
        DropThumb(d, D::IDC_BAR, 60);
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(DelayFrames(), std::vector<Bytes>{Wire(2, 20)});
    EXPECT_EQ(m.B_YDelay[2], 20);
}

// A reply the module garbles: nothing listed, the controls but OK and "Default All" disabled, and
// "Default All" still sets all three groups.
TEST_F(YDelay, UnreadableSignalTypesDisableTheControls) {
    tmodule& m = WithSignals({1, 1, 1, 1});
    link.emu->SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (!f.data.empty() && f.data[0] == 0x7C) {
            zolemu::Reply garbled;
            garbled.bytes = Bytes(12, 0);
            return garbled;
        }
        return link.model->Answer(f);
    });
    Open([&](D& d) {
        EXPECT_EQ(d.m_Group.GetCount(), 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SIGNALS), "");
        for (int id :
             {int(D::IDC_BAR), int(D::IDC_VALUE), int(D::IDC_GROUP), int(IDCANCEL), int(D::IDC_DEFAULT)})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, IDOK));
        EXPECT_TRUE(Enabled(d, D::IDC_DEFAULT_ALL));
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "y_delay_unreadable");
        guikit::Click(&d, D::IDC_DEFAULT_ALL);
        EXPECT_EQ(DelayFrames(), (std::vector<Bytes>{Wire(0, 5), Wire(1, 5), Wire(2, 5)}));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(std::vector<int>(m.B_YDelay, m.B_YDelay + 3), (std::vector<int>{5, 5, 5}));
}

} // namespace
} // namespace output_dialogs::y_delay_tests
