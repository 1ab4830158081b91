// The SDI audio capture test against an emulated family-13 board answering a scripted series of state
// blocks, the one-second waits on the fake clock: the table file against one built with Python's
// printf-style formatting, the stable-sample rule, the FPGA writes and a module that stops answering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_capture_table.h"
#include "audio/sdi_status.h"
#include "check_audio_source_fixture.h"
#include "zolemu/status_answers.h"

namespace check_audio_source_test::sdi_status_tests {
namespace {

namespace fs = std::filesystem;

struct Sample {
    BYTE byte6, byte4;
};

std::vector<uint8_t> Block(Sample s, BYTE check = 0x5A) {
    std::vector<uint8_t> b(12, 0);
    b[4] = b[5] = s.byte4;
    b[6] = b[7] = s.byte6;
    b[8] = check;
    b[10] = static_cast<uint8_t>(~check);
    return b;
}

class SDIStatus : public CheckAudioSourceTest {
  public:
    void SetUp() override {
        CheckAudioSourceTest::SetUp();
        Open(13, 0x20080101);
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            if (auto r = status.Answer(f)) return r;
            return model.Answer(f);
        });
        folder = fs::temp_directory_path() / ("sdi_status_" + std::to_string(getpid()));
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(folder);
        CheckAudioSourceTest::TearDown();
    }
    // The state blocks of `samples` as a steady module answers them: an invalid block first, then
    // each sample until the dialog takes it (four reads when it differs from the one before, else three).
    void Script(const std::vector<Sample>& samples, bool silentAfter = false) {
        zolemu::StatusModule sm;
        sm.style = 13;
        for (size_t k = 0; k < samples.size(); ++k) {
            sm.states.push_back(Block(samples[k], 0x11)); // byte 10 not the complement of byte 8 is re-read
            sm.states.back()[10] = 0;
            const bool same =
                k > 0 && samples[k].byte6 == samples[k - 1].byte6 && samples[k].byte4 == samples[k - 1].byte4;
            for (int r = 0; r < (same ? 3 : 4); ++r)
                sm.states.push_back(Block(samples[k]));
        }
        if (!silentAfter) sm.state = Block(samples.back());
        status.SetModule(0, sm);
    }
    static std::vector<Sample> Samples(int n) {
        std::vector<Sample> out;
        for (int i = 0; i < n; ++i)
            out.push_back(i == 5 ? Sample{0xA6, 0x3C}
                                 : Sample{static_cast<BYTE>((i / 3) * 37), static_cast<BYTE>(i / 2)});
        return out;
    }
    // The file Python's printf-style formatting makes of the samples.
    static std::string PythonTable(const std::vector<Sample>& samples) {
        std::ostringstream data;
        for (const Sample& s : samples)
            data << "(" << int(s.byte6) << "," << int(s.byte4) << "),";
        const std::string script = "import sys\n"
                                   "h = \"GROUP CREATE DATA = DATA[9] DATA[8] DATA[7] DATA[6] DATA[5] "
                                   "DATA[4] DATA[3] DATA[2] DATA[1] "
                                   "DATA[0] ;\\r\\nINPUTS PAIR ERROR METER_OK GROUP PACKET HANC "
                                   "DATA;\\r\\nUNIT ns;\\r\\nPATTERN\\r\\n\"\n"
                                   "rows = [" +
                                   data.str() +
                                   "]\n"
                                   "for i, (b6, b4) in enumerate(rows):\n"
                                   "    h += \"%4.1f> %d %d %d %d %d %d %d%s\\r\\n\" % (20.0 * i, b6 >> 7 & "
                                   "1, b6 >> 6 & 1, b6 >> 5 & 1, "
                                   "b6 >> 4 & 1, b6 >> 3 & 1, b6 >> 2 & 1, b6 & 3, \"%02X\" % b4)\n"
                                   "sys.stdout.write(h + \";\")\n";
        const std::string cmd = std::string(DEBIAN_PYTHON) + " -c '" + script + "'";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
                out.append(buffer, n);
            pclose(p);
        }
        return out;
    }
    static std::string File(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    zolemu::StatusAnswers status;
    fs::path folder, previous;
};

// A full capture: the file byte for byte as Python writes it (the samples scripted so that each is
// taken at its fourth valid read when it differs from the one before, else at its third, as a steady
// signal gives them), the example row, the waits, the FPGA writes and the first commands; a second
// Start writes the next file.
TEST_F(SDIStatus, CaptureWritesTheTableFile) {
    const std::vector<Sample> samples = Samples(capture_table::kRows);
    Script(samples);
    D_SDIStatus d;
    std::string upper, lower;
    std::vector<std::vector<uint8_t>> frames;
    guikit::RunModal(d, [&](CDialog& s) {
        ClearWire();
        guikit::Click(&s, D_SDIStatus::IDC_START);
        upper = s.GetDlgItemText(D_SDIStatus::IDC_GROUP_LINE);
        lower = s.GetDlgItemText(D_SDIStatus::IDC_PROGRESS_LINE);
        guikit::SaveScreenshot(&s, "sdi_status_done");
        frames = Settled(emu, 50);
        Script(Samples(1), true);
        guikit::Click(&s, D_SDIStatus::IDC_START);
        guikit::Click(&s, IDOK);
    });
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(std::vector<std::vector<uint8_t>>(frames.begin(), frames.begin() + 2),
              FramesOf([](CZOL_Net& t) {
                  tmodule& m = G_Module[kLink][0];
                  t.Tessel_SelectVideoSource(0, 0, 0, 0);
                  t.RUV_AudioMonitor(0, 0, 0, meter::AudioSourceType(m), meter::AudioGroup(m),
                                     audiomon::CheckChannel(m), 0);
              }));
    std::vector<int> expected = {4, 5, 4}, writes;
    for (int i = 0; i < capture_table::kRows; ++i)
        expected.insert(expected.end(), {6, 4});
    for (const auto& f : frames)
        if (f.size() > 9 && f[6] == 0x77 && f[7] == 2) writes.push_back(f[8]);
    EXPECT_EQ(writes, expected);
    const std::string table = File("File G0_0.TBL");
    EXPECT_EQ(table, PythonTable(samples));
    EXPECT_EQ(File("File G0_1.TBL"), PythonTable(Samples(1)));
    EXPECT_NE(table.find("\r\n 0.0> "), std::string::npos);
    EXPECT_NE(table.find("\r\n100.0> 1 0 1 0 0 1 23C\r\n"), std::string::npos);
    EXPECT_NE(table.find("\r\n5780.0> "), std::string::npos);
    EXPECT_EQ(table.back(), ';');
    EXPECT_EQ(upper, "Image1 Group 1");
    EXPECT_EQ(lower, "File G0_0.TBL  Line 290/290 0Receive " +
                         capture_table::Data(samples.back().byte6, samples.back().byte4));
    int waits = 0;
    for (DWORD ms : clock->Sleeps())
        waits += ms == 1000;
    EXPECT_EQ(waits, capture_table::kRows + 2) << "one wait per sample";
}

// A module that stops answering alike: the capture stops after the rows written, ends the file with
// ";" and says so.
TEST_F(SDIStatus, SilentModuleEndsTheFile) {
    const std::vector<Sample> samples = Samples(3);
    Script(samples, true);
    D_SDIStatus d;
    std::string lower;
    guikit::RunModal(d, [&](CDialog& s) {
        guikit::Click(&s, D_SDIStatus::IDC_START);
        lower = s.GetDlgItemText(D_SDIStatus::IDC_PROGRESS_LINE);
        EXPECT_TRUE(s.GetDlgItem(D_SDIStatus::IDC_START)->IsWindowEnabled());
        guikit::SaveScreenshot(&s, "sdi_status_stopped");
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(File("File G0_0.TBL"), PythonTable(samples));
    EXPECT_EQ(lower, "File G0_0.TBL  Line 4/290 no stable answer: stopped");
}

TEST(CaptureTable, RowOfTheExampleSample) {
    EXPECT_EQ(capture_table::Row(5, 0xA6, 0x3C), "100.0> 1 0 1 0 0 1 23C\r\n");
    EXPECT_EQ(capture_table::Row(0, 0x03, 0x0F), " 0.0> 0 0 0 0 0 0 30F\r\n");
    EXPECT_EQ(capture_table::FileName(2), "File G0_2.TBL");
}

} // namespace
} // namespace check_audio_source_test::sdi_status_tests
