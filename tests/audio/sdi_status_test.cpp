// The SDI capture dialog against an emulated module whose state blocks follow a script: the table file
// byte for byte against a Python reference, the frames and waits of a capture, the counter of the
// file names, the bounded re-reads of a module that stops answering, and Cancel during a capture.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sdi_status.h"
#include "common/twin_link.h"
#include "ctrl_zol/port/clock.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/clock.h"
#include "zolemu/check_state_answers.h"

namespace sdi_status_tests {

namespace {

using Frames = std::vector<std::vector<uint8_t>>;
using D = D_SDIStatus;

constexpr int kId = 2;

// Bytes 6 and 4 of one sample.
struct Sample {
    uint8_t bits, data;
};

// A valid state block of the sample (its copies and the complementary check byte in place).
std::vector<uint8_t> Block(Sample s, uint8_t check = 0x5C) {
    return {1, 2, 3, 4, s.data, s.data, s.bits, s.bits, check, 0x77, uint8_t(~check), 0x99};
}

// 290 samples, each differing from the one before; row 5 is 0xA6, 0x3C.
std::vector<Sample> Samples() {
    std::vector<Sample> out;
    for (int i = 0; i < 290; ++i)
        out.push_back({uint8_t(0xA6 + 37 * (i - 5)), uint8_t(0x3C + 11 * (i - 5))});
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The table the capture should write, made by Python's printf-style formatting.
std::string PythonTable(const std::vector<Sample>& samples, const std::string& dir) {
    const std::string script = dir + "/table.py", out = dir + "/reference.TBL";
    {
        std::ofstream py(script);
        py << "import sys\nrows = [";
        for (const Sample& s : samples)
            py << "(" << int(s.bits) << "," << int(s.data) << "),";
        py << "]\n"
              "head = ['GROUP CREATE DATA = DATA[9] DATA[8] DATA[7] DATA[6] DATA[5] DATA[4] DATA[3] DATA[2] "
              "DATA[1] DATA[0] ;', 'INPUTS PAIR ERROR METER_OK GROUP PACKET HANC DATA;', 'UNIT ns;', "
              "'PATTERN']\n"
              "text = ''.join(h + '\\r\\n' for h in head)\n"
              "for i, (b6, b4) in enumerate(rows):\n"
              "    bits = [(b6 >> n) & 1 for n in (7, 6, 5, 4, 3, 2)]\n"
              "    text += '%4.1f> %d %d %d %d %d %d %d%s' % tuple([20.0 * i] + bits + [b6 & 3, '%02X' % b4])"
              " + '\\r\\n'\n"
              "text += ';'\n"
              "open(sys.argv[1], 'wb').write(text.encode('ascii'))\n";
    }
    EXPECT_EQ(std::system((std::string(DEBIAN_PYTHON) + " " + script + " " + out).c_str()), 0);
    return ReadAll(out);
}

class SDIStatus : public ::testing::Test, public TwinLinks {
  protected:
    void SetUp() override {
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[1], 3000));
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) { return answers.Answer(f); });
        twinEmu.SetHandler([this](const zolemu::ReceivedFrame& f) { return twinAnswers.Answer(f); });
        G_V = {1, kId, 0};
        G_ZOLNet[1].m_Style[kId] = twin.m_Style[kId] = 13;
        G_Module[1][kId] = tmodule{};
        G_Module[1][kId].I_Style = 13;
        G_Module[1][kId].B_Image[0][0].I_Source = 3;
        tmodule& m = G_Module[1][kId];
        m.B_AudioSource[12] = 5; // the checked source
        audiomon::CheckAudio(m) = 1;
        std::memcpy(meter::AudioSourceType(m), "\x01\x00\x01\x01\x00\x00", 6);
        std::memcpy(meter::AudioGroup(m), "\x02\x01\x03\x00\x01\x02", 6);
        std::memcpy(audiomon::CheckChannel(m), "\x01\x01\x00\x01\x00\x01", 6);
        ASSERT_TRUE(dir.isValid());
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir.path().toStdString());
    }
    void TearDown() override {
        std::filesystem::current_path(old);
        CloseTwinLinks(G_ZOLNet[1]);
        G_Module[1][kId] = tmodule{};
        G_V = {};
    }
    void Script(std::vector<std::vector<uint8_t>> blocks, bool holdLast = true) {
        zolemu::StateSeries series;
        series.style = 13;
        series.blocks = std::move(blocks);
        series.holdLast = holdLast;
        answers.SetSeries(kId, series);
    }
    // The frame one library call sends.
    std::vector<uint8_t> One(const std::function<void(CZOL_Net&)>& call) {
        const Frames f = FramesOf(call, 20);
        EXPECT_EQ(f.size(), 1u);
        return f.empty() ? std::vector<uint8_t>{} : f[0];
    }
    std::vector<uint8_t> Fpga(char value) {
        return One([&](CZOL_Net& t) { t.RUV_OSD_TopBoard_FPGA(kId, 2, value, 0); });
    }
    static std::string File(int n) { return ReadAll("File G0_" + std::to_string(n) + ".TBL"); }
    static std::vector<std::string> Rows(const std::string& table) {
        std::vector<std::string> rows;
        std::stringstream s(table);
        for (std::string line; std::getline(s, line);)
            rows.push_back(line);
        return rows;
    }

    zolemu::CheckStateAnswers answers, twinAnswers;
    QTemporaryDir dir;
    std::filesystem::path old;
    FakeClock clock;
    ctrl_zol::port::SkipSleepsOnThisThread fast; // the library's pause after each reply
};

// Each sample read past noise: the first at its fourth valid read (the start reference matches no valid
// block), sample 1 past a mismatch that does not reset its hits, the others at their fourth read since
// each differs from the one before. A second Start on a steady signal takes its first sample at the
// fourth read and the later ones at the third, into "File G0_1.TBL".
TEST_F(SDIStatus, CaptureWritesTheTableOfThePythonReferenceAndCountsItsFiles) {
    const auto samples = Samples();
    const std::vector<uint8_t> badCopy = {0, 0, 0, 0, 0x3C, 0x3D, 0xA6, 0xA6, 0x5C, 0, 0xA3, 0};
    const std::vector<uint8_t> badCheck = {0, 0, 0, 0, 0x3C, 0x3C, 0xA6, 0xA6, 0x5C, 0, 0xA4, 0};
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<int> reads; // state queries per sample
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto b = Block(samples[i]);
        if (i == 0)
            blocks.insert(blocks.end(), {badCopy, b, {}, b, badCheck, b, b});
        else if (i == 1)
            blocks.insert(blocks.end(), {b, b, Block(samples[0], 0x11), b, b, b});
        else
            blocks.insert(blocks.end(), {b, b, b, b});
        reads.push_back(i == 0 ? 7 : i == 1 ? 6 : 4);
    }
    Script(blocks);
    tmodule& m = G_Module[1][kId];
    D d;
    guikit::RunModal(d, [&](CDialog&) {
        guikit::Click(&d, D::IDC_START);
        guikit::SaveScreenshot(&d, "sdi_status_capture");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_GROUP_LINE), "Image1 Group 1");
        char last[64];
        std::snprintf(last, sizeof last, "File G0_0.TBL  Line 290/290 0Receive %d%02X", samples[289].bits & 3,
                      samples[289].data);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_PROGRESS_LINE), last);
        const std::string table = File(0);
        EXPECT_EQ(table, PythonTable(samples, dir.path().toStdString()));
        const auto rows = Rows(table);
        ASSERT_EQ(rows.size(), 4u + 290u + 1u);
        EXPECT_EQ(rows[4 + 5], "100.0> 1 0 1 0 0 1 23C\r");
        EXPECT_EQ(rows[4].substr(0, 5), " 0.0>");
        EXPECT_EQ(rows[4 + 289].substr(0, 7), "5780.0>");
        EXPECT_EQ(rows.back(), ";");
        EXPECT_EQ(m.B_Image[0][0].I_Source, 0);
        EXPECT_EQ(meter::AudioGroup(m)[0], 0);
        EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>(290, 1000));

        // On the wire: input 0 in image 1, the monitor on group 1, the arming, then per sample the
        // trigger and its reads.
        const Frames sent = Raw(emu);
        Frames expected = FramesOf([&](CZOL_Net& t) {
            t.Tessel_SelectVideoSource(kId, 0, 0, 0);
            t.RUV_AudioMonitor(kId, 5, 1, meter::AudioSourceType(m), meter::AudioGroup(m),
                               audiomon::CheckChannel(m), 0);
        });
        ASSERT_EQ(expected.size(), 2u);
        for (char v : {4, 5, 4})
            expected.push_back(Fpga(v));
        const auto six = Fpga(6), four = Fpga(4);
        const auto query = One([](CZOL_Net& t) {
            unsigned char b[40];
            t.RUV_CheckState(kId, b, 0);
        });
        for (int n : reads) {
            expected.push_back(six);
            expected.push_back(four);
            expected.insert(expected.end(), size_t(n), query);
        }
        EXPECT_EQ(sent, expected);

        // The second Start of the dialog, on a steady signal.
        Script({Block({0x81, 0x7E})});
        guikit::Click(&d, D::IDC_START);
        EXPECT_EQ(answers.Queries(kId), 4 + 3 * 289);
        const auto second = Rows(File(1));
        ASSERT_EQ(second.size(), 295u);
        EXPECT_EQ(second[4], " 0.0> 1 0 0 0 0 0 17E\r");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(d.m_nCapture, 2);
}

struct Silence {
    const char* name;
    DWORD msPerRead; // the layer clock's advance at each query: the library's reply wait
    int reads;       // queries of the sample that gives up
};

void PrintTo(const Silence& s, std::ostream* os) {
    *os << s.name;
}

class SDIStatusSilence : public SDIStatus, public ::testing::WithParamInterface<Silence> {};

// Three samples, then broken answers: the fourth sample gives up after its read bound (answers at once)
// or its time bound (each read costs its wait); the file ends with ";" after the three rows and the
// status line says why. Start and OK are back, the dialog stays open.
TEST_P(SDIStatusSilence, AModuleThatStopsAnsweringEndsTheFileAfterTheRowsWritten) {
    const auto samples = Samples();
    std::vector<std::vector<uint8_t>> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.insert(blocks.end(), 4, Block(samples[size_t(i)]));
    Script(blocks, false);
    emu.SetHandler([this](const zolemu::ReceivedFrame& f) {
        if (f.data.size() == 1 && f.data[0] == 0x69 && answers.Queries(kId) >= 12)
            clock.Advance(GetParam().msPerRead);
        return answers.Answer(f);
    });
    D d;
    bool leftOpen = false;
    guikit::RunModal(
        d,
        [&](CDialog&) {
            guikit::Click(&d, D::IDC_START);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_PROGRESS_LINE),
                      "File G0_0.TBL  Line 4 no stable sample: capture stopped");
            EXPECT_TRUE(d.GetDlgItem(D::IDC_START)->IsWindowEnabled());
            EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        },
        &leftOpen);
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(answers.Queries(kId), 12 + GetParam().reads);
    const auto rows = Rows(File(0));
    ASSERT_EQ(rows.size(), 4u + 3u + 1u);
    EXPECT_EQ(rows.back(), ";");
    EXPECT_EQ(clock.Sleeps().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Bounds, SDIStatusSilence,
                         ::testing::Values(Silence{"ReadBound", 0, 50}, Silence{"TimeBound", 2000, 3}),
                         [](const auto& param) { return std::string(param.param.name); });

// While it runs, Start and OK are off and a click on OK does nothing; a click on Cancel that comes
// during the third wait stops the capture before that sample is read: two rows and ";", no further
// trigger, and the dialog closes.
TEST_F(SDIStatus, CancelDuringTheCaptureStopsAtTheNextSampleAndCloses) {
    Script({Block({0x81, 0x7E})});
    D d;
    std::string states;
    clock.OnSleep([&](DWORD) {
        states += std::to_string(d.GetDlgItem(D::IDC_START)->IsWindowEnabled()) +
                  std::to_string(d.GetDlgItem(IDOK)->IsWindowEnabled());
        guikit::Click(&d, IDOK);
        if (clock.Sleeps().size() == 2) guikit::SaveScreenshot(&d, "sdi_status_running");
        if (clock.Sleeps().size() == 3) guikit::PostClick(d.GetDlgItem(IDCANCEL)->GetWidget());
    });
    bool leftOpen = false;
    const INT_PTR result = guikit::RunModal(
        d, [&](CDialog&) { guikit::Click(&d, D::IDC_START); }, &leftOpen);
    clock.OnSleep(nullptr);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(states, "000000");
    EXPECT_EQ(clock.Sleeps().size(), 3u);
    const auto rows = Rows(File(0));
    ASSERT_EQ(rows.size(), 4u + 2u + 1u);
    EXPECT_EQ(rows.back(), ";");
    EXPECT_EQ(answers.Queries(kId), 4 + 3);
}

// A table file that cannot be created ends Start after the monitor commands, and the next Start takes
// the next number.
TEST_F(SDIStatus, AFileThatCannotBeCreatedEndsStartAndTheCounterMovesOn) {
    Script({Block({0x81, 0x7E})});
    std::filesystem::create_directory("File G0_0.TBL");
    D d;
    guikit::RunModal(d, [&](CDialog&) {
        guikit::Click(&d, D::IDC_START);
        EXPECT_EQ(Settled(emu, 20).size(), 2u); // the video source and the monitor only
        EXPECT_TRUE(clock.Sleeps().empty());
        guikit::Click(&d, D::IDC_START);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Rows(File(1)).size(), 295u);
}

} // namespace

} // namespace sdi_status_tests
