// The NTP  Properties dialog over a parent's NTP values and modules on an emulated link: the interval
// lists, the addresses, and the Module.sys uploads read back from the emulated flash.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "clock_dialog_fixture.h"
#include "moduledb/tables/module_sys.h"
#include "osd/clock_settings.h"
#include "osd/ntp_properties.h"

namespace clock_dialog::ntp_properties_tests {
namespace {

using N = D_NTPProperties;

// The values the Setting Clock dialog owns.
class Parent : public NTPPropertiesParent {
  public:
    CWnd* NTPParentWindow() override { return nullptr; }
    BYTE* NTPGateway() override { return gateway; }
    BYTE* NTPServer() override { return server; }
    WORD& NTPInterval() override { return interval; }
    int NTPGroupFlag() const override { return group; }
    int NTPSource() const override { return source; }

    BYTE gateway[4] = {1, 2, 3, 4}, server[4] = {5, 6, 7, 8};
    WORD interval = 0;
    int group = 0, source = kSourceNTP;
};

class NTP : public ClockDialog {
  protected:
    INT_PTR RunNTP(const std::function<void(N&)>& script) {
        link.emu->ClearRecords();
        for (int id = 0; id < kModuleIDs; ++id)
            link.store->ForgetFiles(id); // uploads of earlier tests
        N dialog(parent);
        return guikit::RunModal(dialog, [&](CDialog& d) {
            guikit::ProcessEvents(10);
            script(static_cast<N&>(d));
        });
    }
    static CComboBox* List(N& d, UINT id) { return d.Control<CComboBox>(int(id)); }
    static std::string Shown(N& d, UINT id) {
        const int k = List(d, id)->GetCurSel();
        return k < 0 ? "" : List(d, id)->GetLBText(k);
    }
    // The module's Module.sys as the emulated flash holds it, read by the independent reader.
    static std::map<std::string, std::string> Uploaded(int id, const std::string& layout) {
        std::map<std::string, std::string> out;
        const auto file = link.store->File(id, "Module.sys");
        if (!file) return out;
        const fs::path path = fs::temp_directory_path() / ("ntp_upload_" + std::to_string(::getpid()));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file->data()), std::streamsize(file->size()));
        const std::string cmd =
            std::string("/usr/bin/python3 ") + MODULE_FILE_READER + " " + path.string() + " " + layout;
        if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, p)) {
                std::string l(line);
                if (!l.empty() && l.back() == '\n') l.pop_back();
                const size_t sp = l.find(' ');
                if (sp != std::string::npos) out[l.substr(0, sp)] = l.substr(sp + 1);
            }
            ::pclose(p);
        }
        fs::remove(path);
        return out;
    }
    void Current(int id) { G_V = {kLink, id, 0}; }
    Parent parent;
};

struct OpenCase {
    const char* name;
    WORD interval;
    std::string day, hour, minute;
    int minuteItems, minuteIndex;
};

class Opening : public NTP, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(Opening, ShowsTheIntervalAsDayHourMinute) {
    const OpenCase& c = GetParam();
    Module(15, {0x20070613});
    Current(kId);
    parent.interval = c.interval;
    RunNTP([&](N& d) {
        EXPECT_EQ(Shown(d, N::IDC_DAY), c.day);
        EXPECT_EQ(Shown(d, N::IDC_HOUR), c.hour);
        EXPECT_EQ(Shown(d, N::IDC_MINUTE), c.minute);
        EXPECT_EQ(List(d, N::IDC_MINUTE)->GetCount(), c.minuteItems);
        EXPECT_EQ(List(d, N::IDC_MINUTE)->GetCurSel(), c.minuteIndex);
        EXPECT_EQ(d.GetDlgItemText(N::IDC_SERVER_TEXT), "NTP Server");
        EXPECT_EQ(d.GetDlgItemText(N::IDC_GATEWAY), "1.2.3.4");
        EXPECT_EQ(d.GetDlgItemText(N::IDC_SERVER), "5.6.7.8");
        guikit::Click(&d, IDCANCEL);
    });
}

INSTANTIATE_TEST_SUITE_P(Intervals, Opening,
                         ::testing::Values(OpenCase{"OneDayOneHour", 1500, "1", "1", "0", 60, 0},
                                           OpenCase{"FortyFiveMinutes", 45, "0", "0", "45", 59, 44}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Day 0 -> 1 with minute 10 shown switches to the 0-59 list and still shows 10; back to day 0 the 1-59
// list shows 10 again; OK stores the interval.
TEST_F(NTP, ChangingTheDayKeepsTheMinuteShown) {
    Module(15, {0x20070613});
    Current(kId);
    parent.interval = 10;
    RunNTP([&](N& d) {
        guikit::PickRow(&d, N::IDC_DAY, 1);
        EXPECT_EQ(List(d, N::IDC_MINUTE)->GetCount(), 60);
        EXPECT_EQ(Shown(d, N::IDC_MINUTE), "10");
        guikit::PickRow(&d, N::IDC_DAY, 0);
        EXPECT_EQ(List(d, N::IDC_MINUTE)->GetCount(), 59);
        EXPECT_EQ(Shown(d, N::IDC_MINUTE), "10");
        guikit::PickRow(&d, N::IDC_HOUR, 2);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(parent.interval, 2 * 60 + 10);
}

// With day and hour 0, choosing the minute again, or day 0 or hour 0 again, keeps the minute shown:
// interval 45 stays 45 and OK stores 45; the Module.sys uploaded carries 45.
TEST_F(NTP, RePickingWithDayAndHour0KeepsTheMinute) {
    Module(15, {0x20070613});
    Current(kId);
    parent.interval = 45;
    RunNTP([&](N& d) {
        guikit::PickRow(&d, N::IDC_MINUTE, 44);
        EXPECT_EQ(Shown(d, N::IDC_MINUTE), "45");
        guikit::PickRow(&d, N::IDC_MINUTE, 44);
        guikit::PickRow(&d, N::IDC_DAY, 0);
        guikit::PickRow(&d, N::IDC_HOUR, 0);
        EXPECT_EQ(List(d, N::IDC_MINUTE)->GetCount(), 59);
        EXPECT_EQ(Shown(d, N::IDC_MINUTE), "45");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(parent.interval, 45);
    const auto up = Uploaded(kId, "ntp-ruv");
    EXPECT_EQ(up.count("interval") ? up.at("interval") : "", "45");
}

TEST_F(NTP, DayAndHour0WithTheFirstMinuteStoreOneMinute) {
    Module(15, {0x20070613});
    Current(kId);
    parent.interval = 45;
    parent.source = 0;
    RunNTP([&](N& d) {
        guikit::PickRow(&d, N::IDC_MINUTE, 0);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(parent.interval, 1);
}

// The addresses go back first octet first, as Python's socket.inet_aton packs them; with a source other
// than NTP nothing is uploaded.
TEST_F(NTP, TheAddressesAreStoredAndNothingUploadedWithoutNTP) {
    tmodule& m = Module(15, {0x20070613});
    Current(kId);
    parent.source = 0;
    RunNTP([&](N& d) {
        d.GetDlgItem(N::IDC_SERVER)->SetWindowText("10.1.2.3");
        d.GetDlgItem(N::IDC_GATEWAY)->SetWindowText("192.168.7.254");
        guikit::Click(&d, IDOK);
    });
    std::string packed;
    if (std::FILE* p = ::popen("/usr/bin/python3 -c \"import socket,sys;sys.stdout.write((socket.inet_aton("
                               "'10.1.2.3')+socket.inet_aton('192.168.7.254')).hex())\"",
                               "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, p)) packed = buf;
        ::pclose(p);
    }
    char hex[20] = {};
    for (int k = 0; k < 4; ++k)
        std::snprintf(hex + 2 * k, 3, "%02x", parent.server[k]);
    for (int k = 0; k < 4; ++k)
        std::snprintf(hex + 8 + 2 * k, 3, "%02x", parent.gateway[k]);
    EXPECT_EQ(std::string(hex), packed);
    EXPECT_EQ(ModuleSysBurns(), 0);
    EXPECT_FALSE(link.store->File(kId, "Module.sys").has_value());
    EXPECT_EQ(m.B_NTP.interval, 0);
}

// Firmware that does not take the interval: the lists are off and the interval stays, the addresses
// are stored, nothing is uploaded.
TEST_F(NTP, FirmwareWithoutTheIntervalKeepsItAndUploadsNothing) {
    Module(15, {0x20070612});
    Current(kId);
    parent.interval = 77;
    RunNTP([&](N& d) {
        for (UINT id : {N::IDC_DAY, N::IDC_HOUR, N::IDC_MINUTE})
            EXPECT_FALSE(Enabled(d, int(id)));
        d.GetDlgItem(N::IDC_GATEWAY)->SetWindowText("9.9.9.9");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(parent.interval, 77);
    EXPECT_EQ(parent.gateway[0], 9);
    EXPECT_EQ(ModuleSysBurns(), 0);
}

// One module: its Module.sys carries the server typed, the gateway and the interval; the record keeps
// its earlier values.
TEST_F(NTP, AnNTPClockUploadsItsModuleSys) {
    tmodule& m = Module(15, {0x20070613});
    Current(kId);
    m.B_NTP = {{1, 1, 1, 1}, {2, 2, 2, 2}, 3};
    parent.interval = 1500;
    RunNTP([&](N& d) {
        d.GetDlgItem(N::IDC_SERVER)->SetWindowText("10.20.30.40");
        d.GetDlgItem(N::IDC_GATEWAY)->SetWindowText("172.16.0.9");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(ModuleSysBurns(), 1);
    const auto up = Uploaded(kId, "ntp-ruv");
    EXPECT_EQ(up.count("gateway") ? up.at("gateway") : "", "172.16.0.9");
    EXPECT_EQ(up.count("interval") ? up.at("interval") : "", "1500");
    EXPECT_EQ(up.count("server") ? up.at("server") : "", "10.20.30.40");
    EXPECT_EQ(std::vector<int>(m.B_NTP.server, m.B_NTP.server + 4), std::vector<int>(4, 1));
    EXPECT_EQ(std::vector<int>(m.B_NTP.gateway, m.B_NTP.gateway + 4), std::vector<int>(4, 2));
    EXPECT_EQ(m.B_NTP.interval, 3);
}

// Group mode: every member that takes NTP by its own firmware gets its own Module.sys with the values;
// the others none; every record keeps its values.
TEST_F(NTP, GroupModeUploadsEveryQualifyingMember) {
    constexpr int kOld = 6, kZ = 7, kOther = 8;
    tmodule& current = Module(15, {0x20070101}); // the current module's dates do not qualify
    tmodule& old = Module(15, {0x20060101}, kOld);
    tmodule& z = Module(17, {0x20080101, 0x20080101}, kZ);
    z.MBStyle = 'z';
    Module(13, {0x20120101}, kOther);
    for (int id : {kId, kOld, kZ, kOther})
        SetGroupMember(2, BYTE(id), 0, kLink);
    G_CurGroup.current = 2;
    Current(kId);
    current.B_NTP.interval = 11;
    z.B_NTP.interval = 12;
    old.B_NTP.interval = 13;
    parent.group = 1;
    parent.interval = 90;
    parent.source = kSourceNTP;
    RunNTP([&](N& d) {
        d.GetDlgItem(N::IDC_SERVER)->SetWindowText("192.168.7.1");
        d.GetDlgItem(N::IDC_GATEWAY)->SetWindowText("8.8.4.4");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(parent.interval, 90) << "the current module's lists are off";
    EXPECT_TRUE(link.store->File(kZ, "Module.sys").has_value());
    EXPECT_FALSE(link.store->File(kId, "Module.sys").has_value());
    EXPECT_FALSE(link.store->File(kOld, "Module.sys").has_value());
    EXPECT_FALSE(link.store->File(kOther, "Module.sys").has_value());
    const auto up = Uploaded(kZ, "ntp-zol8000");
    EXPECT_EQ(up.count("gateway") ? up.at("gateway") : "", "8.8.4.4");
    EXPECT_EQ(up.count("interval") ? up.at("interval") : "", "90");
    EXPECT_EQ(up.count("server") ? up.at("server") : "", "192.168.7.1");
    EXPECT_EQ(std::vector<int>({current.B_NTP.interval, z.B_NTP.interval, old.B_NTP.interval}),
              std::vector<int>({11, 12, 13}));
}

TEST_F(NTP, ScreenshotOfTheDialog) {
    Module(15, {0x20070613});
    Current(kId);
    parent.interval = 1500;
    RunNTP([&](N& d) {
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "ntp_properties").empty());
        guikit::Click(&d, IDCANCEL);
    });
}

} // namespace
} // namespace clock_dialog::ntp_properties_tests
