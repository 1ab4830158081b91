// The network chip's firmware over the network, with the PC as its boot server: the emulated chip's
// boot loader on the test namespace's loopback (the PC at 10.9.0.1, the chip at 10.9.0.77), the module
// on TCP 20036 for style 10, the RS232 boot menu on a pseudo-terminal for style 8.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "../controlwnd/trace_capture.h"
#include "common/dhcp_capture.h"
#include "ctrl_zol/port/serial_port.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "upload_fixture.h"
#include "zolemu/ax11015_chip.h"

namespace firmware_test::ax11015_over_ip_tests {
namespace {

using zolemu::AckAction;
using zolemu::Ax11015Chip;
using D = D_UpdataBIOS;

// Kept in host byte order: 0x0A, 0x09, 0x00, 0x01 read left to right give the dotted form. Free()
// converts with htonl, and the dialog's address field and m_PCAddress hold the same form.
constexpr DWORD kPc = 0x0A090001;   // 10.9.0.1
constexpr DWORD kChip = 0x0A09004D; // 10.9.0.77
// One-based COM number, as PlugSerialLine and OpenCom take it; Run subtracts 1 for the zero-based
// combo box entry.
constexpr int kCom = 4;
constexpr uint8_t kModuleId = 3;

// True only when the command exits with 0. Its error text is dropped, so TearDown can delete
// addresses and routes that a test never added without noise.
bool Ip(const std::string& args) {
    return std::system(("ip " + args + " 2>/dev/null").c_str()) == 0;
}

// A UDP port of the PC can be bound again: the job closed its socket.
bool Free(DWORD address, int port) {
    // No address reuse is set, so bind fails as long as another socket holds the port. With
    // INADDR_ANY it also fails when the port is held on one specific address. A failed socket()
    // gives -1, on which bind fails too, and the result is false.
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(address);
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Both variants are 105 characters before the padding, since "family bootloader" and "network
// processor" are 17 each, and 15 spaces bring them to 120. The two menus thus differ only in those
// words, and the job has to tell them apart by the text and not by the length.
std::string Menu(bool withBootloader) {
    std::string m = "\r\nAX11015 ";
    m += withBootloader ? "family bootloader" : "network processor";
    m += " v1.2\r\n 1) Run firmware\r\n 2) Update over RS232\r\n 3) Update over TFTP\r\nSelect: ";
    while (m.size() < 120)
        m += ' ';
    return m;
}

// The progress window shot once the boot menu's countdown shows in it.
class CountdownProbe : public ProbeDialog {
  public:
    explicit CountdownProbe(std::string shot) : ProbeDialog(1, ""), m_shot(std::move(shot)) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The base class handles the message first, so the status text examined below is the one
        // this message has just set.
        const LRESULT r = ProbeDialog::WindowProc(message, wParam, lParam);
        // "Timeout 1" is searched as a substring, so 10 to 19 match as well as 1. Clearing the
        // name after the shot keeps later messages from overwriting it, and an empty name from the
        // start turns the screenshot off.
        if (message == kProgressMessage && !m_shot.empty() && m_pProgress && m_pProgress->m_Status &&
            m_pProgress->m_Status->GetWindowText().find("Timeout 1") != std::string::npos) {
            guikit::SaveScreenshot(m_pProgress, m_shot);
            m_shot.clear();
        }
        return r;
    }

  private:
    std::string m_shot;
};

// Each test starts the emulators it needs, writes an image with Image() and runs one job through
// Run(). The dialog lives only inside Run(), so what a test checks afterwards is copied into the
// fixture's members before it goes.
class NetworkChip : public UpdateBIOSTest {
  protected:
    void SetUp() override {
        UpdateBIOSTest::SetUp();
        // The PC's address; the chip's two addresses are local routes, so the PC does not list them.
        ASSERT_TRUE(Ip("addr add 10.9.0.1/24 dev lo"));
        ASSERT_TRUE(Ip("route add local 10.9.0.77/32 dev lo"));
        ASSERT_TRUE(Ip("route add local 10.9.0.78/32 dev lo"));
    }
    // The model was built on a reference to the emulator, so it has to go first. The chip exists
    // only if the test started it. Deletions of addresses that are already gone fail harmlessly,
    // because their result is not looked at.
    void TearDown() override {
        if (chip) chip->Stop();
        line.Stop();
        model.reset();
        emu.reset();
        Ip("route del local 10.9.0.77/32 dev lo");
        Ip("route del local 10.9.0.78/32 dev lo");
        Ip("addr del 10.9.0.1/24 dev lo");
        // Only the test with two PC addresses adds this one. Left in place, it would make the
        // following tests ask which address to use.
        Ip("addr del 10.9.1.1/24 dev lo");
        UpdateBIOSTest::TearDown();
    }

    // An ASSERT in a helper leaves only the helper, so the test body goes on after a failed start,
    // with the reason from Why() in the log.
    void StartChip(zolemu::Ax11015ChipOptions options = {}) {
        chip = std::make_unique<Ax11015Chip>(options);
        ASSERT_TRUE(chip->Start()) << chip->Why();
    }
    // The module at the chip's address on TCP 20036, greeting with its ID.
    void StartModule() {
        zolemu::EmulatorOptions o;
        o.address = "10.9.0.77";
        o.onLoopbackDevice = true;
        emu = std::make_unique<zolemu::Emulator>(o);
        ASSERT_TRUE(emu->Start());
        model = std::make_unique<zolemu::ModuleModel>(*emu);
        model->SetBoard(kModuleId, 17);
    }
    // Writes the file and keeps the same bytes in `image`, which the tests compare with what the
    // chip received.
    std::string Image(size_t n, const std::string& name = "KV-Halvard-CB-V1.bin") {
        image = Bytes(n);
        // The i / 512 term makes blocks differ. i * 7 alone repeats every 256 bytes, so each
        // 512-byte block would be identical and a swapped or repeated one would pass unnoticed.
        // With the term, byte 512 is 3584 + 1, which is 1 modulo 256, where byte 0 is 0.
        for (size_t i = 0; i < n; ++i)
            image[i] = static_cast<uint8_t>(i * 7 + i / 512);
        const std::string path = dir.file(name);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the job opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        return path;
    }

    // Runs `job` in a standalone dialog set for CB style `style` with the image file, the chip's address
    // in 1499 and COM 4; the checks that every return leaves nothing behind follow.
    BOOL Run(int style, const std::string& path, const std::function<BOOL(D&)>& job, DWORD field = kChip) {
        BOOL result = FALSE;
        const HostHooksInstalled hooks;
        // The screenshot name is copied here, so a test has to set `shot` before it calls Run.
        CountdownProbe probe(shot);
        guikit::RunModal(probe, [&](CDialog&) {
            D& d = probe;
            d.m_SelType = 0;
            d.m_SelFirmware = style;
            // Style 8 takes its file from the kAX11015CB slot and style 10 from kHYD2x2vCB; a file
            // in the other slot would not be found by the job.
            d.m_Files[style == 8 ? kAX11015CB : kHYD2x2vCB] = {path, "KV-Halvard-CB-V1.bin", "bin"};
            d.m_CBIP.SetAddress(field);
            d.m_CBCom.SetCurSel(kCom - 1);
            // Shortened waits, so that the failure tests end quickly. A test that needs another
            // receive wait sets `receiveMs` before Run.
            d.m_NetJob.m_nReceiveTimeoutMs = receiveMs;
            d.m_NetJob.m_nAckTimeoutMs = 300;
            result = job(d);
            EXPECT_EQ(d.m_pProgress, nullptr) << "the progress window is gone";
            // The capacity is checked and not the size, because a cleared vector has size 0 but
            // still keeps its memory.
            EXPECT_EQ(d.m_NetJob.m_pImage.capacity(), 0u) << "the image buffer is freed";
            // Copied while the dialog is alive; `probe` is destroyed when Run returns.
            chipPort = d.m_NetJob.m_ChipPort;
            pcAddress = d.m_NetJob.m_PCAddress;
        });
        lines = probe.m_lines;
        EXPECT_TRUE(Free(INADDR_ANY, 67));
        EXPECT_TRUE(Free(kPc, 69));
        EXPECT_TRUE(Free(kPc, 1163));
        return result;
    }
    // Calls the job directly, without OnBiosupdate, so the tests see its own result and no error
    // box of the dispatcher is added to the ones they expect.
    BOOL Style10(const std::string& path, DWORD field = kChip) {
        const ctrl_zol::port::SkipSleepsOnThisThread quick; // the module check's 3 s pause
        return Run(
            10, path, [](D& d) { return d.UpdateAX11015OverIP(); }, field);
    }
    std::vector<std::string> Texts(const guikit::DialogAnswers& boxes) {
        std::vector<std::string> out;
        for (const auto& a : boxes.Asked())
            out.push_back(a.text);
        return out;
    }
    // Every block the chip got: from the PC's port 1163, opcode 3; their numbers and data sizes.
    void ExpectBlocks(const std::vector<std::pair<int, size_t>>& want) {
        // The whole sequence is compared, so a block sent again counts as a second entry and the
        // order matters.
        std::vector<std::pair<int, size_t>> seen;
        for (const auto& b : chip->Blocks()) {
            EXPECT_EQ(b.from, "10.9.0.1");
            EXPECT_EQ(b.fromPort, 1163);
            // Guards the four header bytes read below; a shorter datagram ends the check here.
            ASSERT_GE(b.bytes.size(), 4u);
            EXPECT_EQ(b.bytes[0], 0);
            EXPECT_EQ(b.bytes[1], 3);
            // The block number is big-endian: bytes 0x01, 0x02 give 258. The data size is what
            // remains after the four header bytes.
            seen.emplace_back(b.bytes[2] << 8 | b.bytes[3], b.bytes.size() - 4);
        }
        EXPECT_EQ(seen, want);
    }
    // The blocks of an undisturbed transfer: 1025 bytes give {1, 512}, {2, 512}, {3, 1}. A
    // multiple of 512 ends with its last full block: 1024 bytes give two entries and no empty
    // third one.
    static std::vector<std::pair<int, size_t>> Whole(size_t n) {
        std::vector<std::pair<int, size_t>> out;
        for (size_t at = 0, block = 1; at < n; at += 512, ++block)
            out.emplace_back(static_cast<int>(block), std::min<size_t>(512, n - at));
        return out;
    }

    std::unique_ptr<Ax11015Chip> chip;
    // Declared before `model`, which refers to it: members are destroyed in reverse order, so the
    // model goes first here as well.
    std::unique_ptr<zolemu::Emulator> emu;
    std::unique_ptr<zolemu::ModuleModel> model;
    zolemu::SerialModule line{zolemu::SerialModuleOptions{0, zolemu::LineRole::Ax11015BootMenu}};
    Bytes image;
    int receiveMs = 1500;
    int chipPort = 0;
    DWORD pcAddress = 0;
    std::string shot;
    std::vector<std::string> lines;
};

// ---- the whole exchange ----

struct ExchangeCase {
    const char* label;
    const char* name; // what the chip asks for
    size_t size;
};

// Each case runs the full path: the module is put into burn mode, the boot request answered, the
// file request accepted and the image sent.
class Exchange : public NetworkChip, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(Exchange, Style10BurnModeReplyRequestAndBlocks) {
    const ExchangeCase& c = GetParam();
    StartModule();
    zolemu::Ax11015ChipOptions o;
    o.fileName = c.name;
    StartChip(o);
    const std::string path = Image(c.size);
    guikit::DialogAnswers boxes;
    TraceCapture trace;
    ASSERT_TRUE(Style10(path));
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Reboot module...!!"});
    EXPECT_TRUE(trace.Has("Burn Mode OK"));
    EXPECT_TRUE(trace.Has("HYD2x2v"));

    // The burn-mode command after the greeting: A = ID x 16 + 15.
    const uint8_t a = kModuleId * 16 + 15;
    // For ID 3, `a` is 3 * 16 + 15 = 63, or 0x3F, and the byte after it is its complement, 0xC0.
    // The pair 0x03, 0xFC adds up to 0xFF in the same way.
    const Bytes burn{0x55, 0xAA, a, static_cast<uint8_t>(0xFF - a), 0x03, 0xFC, 0x82, 0x21, 0x01, 0x00};
    const auto frames = emu->Frames();
    // Exactly one command may reach the module; the assertion also protects the index below.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].raw, burn);

    // The reply as tshark decodes it.
    const auto replies = chip->Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].fromPort, 67);
    ASSERT_TRUE(dhcp_capture::HaveTshark()) << "tshark is not installed (cmake/debian-packages.txt)";
    const std::string pcap = dir.file("reply.pcap");
    dhcp_capture::WritePcap(pcap, kPc, replies[0].bytes);
    auto f = dhcp_capture::Dissect(
        pcap, {"dhcp.type", "dhcp.id", "dhcp.ip.your", "dhcp.ip.server", "dhcp.hw.mac_addr", "dhcp.file"});
    // 2 is a BOOTP reply; a request would be 1.
    EXPECT_EQ(f["dhcp.type"], "2");
    EXPECT_EQ(f["dhcp.id"], "0x4158110f");
    EXPECT_EQ(f["dhcp.ip.your"], "10.9.0.77");
    EXPECT_EQ(f["dhcp.ip.server"], "10.9.0.1");
    EXPECT_EQ(f["dhcp.hw.mac_addr"], "00:0e:c6:11:01:5a");
    // The same name in all four cases: the reply offers this file whatever name the chip then asks
    // for.
    EXPECT_EQ(f["dhcp.file"], "KV-Ostrell4x1v-CB.bin");

    // The blocks to the request's port; the chip holds the file.
    EXPECT_EQ(chipPort, chip->RequestPort());
    ExpectBlocks(Whole(c.size));
    EXPECT_EQ(chip->Image(), image);
}

// The sizes sit around the block limit: 1024 fills two blocks exactly, 1025 leaves one byte for a
// third, 700 splits into 512 and 188, and 1 is a single short block. The names also cover a
// different letter case.
INSTANTIATE_TEST_SUITE_P(NamesAndSizes, Exchange,
                         ::testing::Values(ExchangeCase{"Ostrell1024TwoFullBlocks", "KV-Ostrell4x1v-CB.bin",
                                                        1024},
                                           ExchangeCase{"Pin128In1025ThreeBlocks", "128-pin.bin", 1025},
                                           ExchangeCase{"HYD2x2vLowerCase", "kv-hyd2x2v-cb.BIN", 700},
                                           ExchangeCase{"HalvardOneByte", "KV-Halvard-CB.bin", 1}),
                         [](const auto& i) { return std::string(i.param.label); });

TEST_F(NetworkChip, Style8AnswersTheBootMenuWaitsForTheNetworkAndSendsTheFile) {
    ASSERT_TRUE(PlugSerialLine(line, kCom));
    StartChip();
    const std::string path = Image(1500);
    FakeClock clock;
    int rechecks = 0;
    // The hook recognises the job's steps by the length of their sleeps: 4000 ms comes before the
    // menu is read, 1500 ms between two checks of the PC's address.
    clock.OnSleep([&](DWORD ms) {
        // The operator restarts the module: old output first, the menu later (well after the read's
        // countdown shows, which takes eleven of its polls however slow they are); the PC's link
        // goes down meanwhile and is back at the third re-check.
        if (ms == 4000) {
            line.SendBootMenu(Bytes(300, 'x'), Menu(true), 6000);
            Ip("addr del 10.9.0.1/24 dev lo");
        }
        // The first check finds no address and sleeps, the second does the same, and the address
        // returns during that second sleep. The third check succeeds, which is why `rechecks` ends
        // at 2.
        if (ms == 1500 && ++rechecks == 2) Ip("addr add 10.9.0.1/24 dev lo");
    });
    guikit::DialogAnswers boxes;
    TraceCapture trace;
    // Has to precede Run, which hands the name to the dialog it creates.
    shot = "ax11015_style8_boot_menu_countdown";
    // The beep just before "Reboot module!!": the port is let go by then.
    std::optional<bool> freeAtTheBox;
    SetBeepHook([&](DWORD, DWORD) {
        ctrl_zol::port::SerialPort port;
        freeAtTheBox = port.OpenCom(kCom);
    });
    // The result is stored and asserted only after the hook is removed: the hook refers to a local
    // of this test, and a failed ASSERT would return with it still installed.
    const BOOL burned = Run(8, path, [](D& d) { return d.BurnAX11015CB_MainFuntion(); });
    SetBeepHook(nullptr);
    ASSERT_TRUE(burned);
    EXPECT_EQ(freeAtTheBox, std::optional<bool>(true));
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Reboot module!!"});
    // The bytes cross a pseudo-terminal and may arrive after the job has returned, so they are
    // waited for before they are compared.
    ASSERT_TRUE(line.WaitBytes(2, 2000));
    EXPECT_TRUE(trace.Has("Clear Buffer len 300"));
    EXPECT_TRUE(trace.Has("Check available IP address again OK .... 10.9.0.1"));
    EXPECT_TRUE(trace.Has("BurnAX11015CB_MainFuntion Count 1"));
    EXPECT_FALSE(trace.Has("BurnAX11015CB_MainFuntion Count 2"));
    EXPECT_EQ(rechecks, 2);
    // The menu choice, and nothing else, went to the boot loader.
    EXPECT_EQ(line.Received(), (Bytes{0x33, 0x0D}));
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Reboot Ostrell4U1v......Timeout ", 0) == 0;
    })) << "the countdown in the progress window";
    ExpectBlocks(Whole(1500));
    EXPECT_EQ(chip->Image(), image);
}

// A real TFTP client fetches the file once the chip has its address.
TEST_F(NetworkChip, CurlFetchesTheImageByteForByte) {
    zolemu::Ax11015ChipOptions o;
    // The chip asks only for its address and leaves the file request to curl. The image of 3707
    // bytes makes seven full blocks and one of 123.
    o.sendFileRequest = false;
    StartChip(o);
    const std::string path = Image(512 * 7 + 123);
    const std::string out = dir.file("fetched.bin");
    // Leaves the job waiting long enough for curl to start after the reply.
    receiveMs = 8000;
    // Stays -1 when no boot reply arrives and curl is never started, so the check for 0 fails then
    // too.
    std::atomic<int> curl{-1};
    std::thread client([&] {
        if (!chip->WaitReply(10000)) return;
        // curl binds to the chip's address, because the job serves only requests that come from
        // there.
        curl = std::system(
            ("curl -s --interface 10.9.0.77 --tftp-no-options tftp://10.9.0.1/KV-Ostrell4x1v-CB.bin "
             "-o '" +
             out + "'")
                .c_str());
    });
    guikit::DialogAnswers boxes;
    ASSERT_TRUE(Style10(path, kChip));
    client.join();
    EXPECT_EQ(curl, 0);
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), image);
}

// ---- failure paths ----

struct FailureCase {
    const char* label;
    size_t size;
    // Block number and what the chip does at each arrival of that block, in order. Arrivals beyond
    // the list are acknowledged normally: with a single Skip on block 2, its second copy is
    // accepted and block 3 follows.
    std::vector<std::pair<int, std::vector<AckAction>>> actions;
    bool sent;
    const char* trace; // a line the job traces ("": none asked)
    std::vector<std::pair<int, size_t>> blocks;
};

class Acknowledgements : public NetworkChip, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Acknowledgements, ResendOnceThenStop) {
    const FailureCase& c = GetParam();
    // No module is started in these cases, so the job passes over the burn-mode step and goes
    // straight to the boot exchange.
    StartChip();
    for (const auto& [block, actions] : c.actions)
        chip->SetAckActions(block, actions);
    const std::string path = Image(c.size);
    guikit::DialogAnswers boxes;
    TraceCapture trace;
    EXPECT_EQ(Style10(path), c.sent ? TRUE : FALSE);
    if (*c.trace) {
        EXPECT_TRUE(trace.Has(c.trace)) << c.trace;
    }
    // A block is sent at most twice; after the second missing acknowledgement no further block may
    // appear.
    ExpectBlocks(c.blocks);
    if (c.sent) {
        EXPECT_EQ(chip->Image(), image);
    }
}

// 1100 bytes are 512 + 512 + 76, so block 3 is the short last one. A full block left
// unacknowledged twice ends with error 4, the short last block with error 3. A lower number or
// another sender's answer counts as no acknowledgement, while a stale number followed by the right
// one costs no resend.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Acknowledgements,
    ::testing::Values(FailureCase{"LostOnceResent",
                                  1100,
                                  {{2, {AckAction::Skip}}},
                                  true,
                                  "",
                                  {{1, 512}, {2, 512}, {2, 512}, {3, 76}}},
                      FailureCase{"FullBlockTwiceError4",
                                  1100,
                                  {{2, {AckAction::Skip, AckAction::Skip}}},
                                  false,
                                  "error 4 ",
                                  {{1, 512}, {2, 512}, {2, 512}}},
                      FailureCase{"LastBlockTwiceError3",
                                  1100,
                                  {{3, {AckAction::Skip, AckAction::Skip}}},
                                  false,
                                  "error 3 ",
                                  {{1, 512}, {2, 512}, {3, 76}, {3, 76}}},
                      FailureCase{"LowerNumberIsNoAcknowledgement",
                                  1100,
                                  {{2, {AckAction::Lower, AckAction::Lower}}},
                                  false,
                                  "error 4 ",
                                  {{1, 512}, {2, 512}, {2, 512}}},
                      FailureCase{"StaleNumberDroppedTheRightOneCounts",
                                  1100,
                                  {{2, {AckAction::StaleThenAck}}},
                                  true,
                                  "",
                                  {{1, 512}, {2, 512}, {3, 76}}},
                      FailureCase{"AnotherSenderIsIgnored",
                                  1100,
                                  {{1, {AckAction::OtherAddress, AckAction::OtherAddress}}},
                                  false,
                                  "error 4 ",
                                  {{1, 512}, {1, 512}}},
                      FailureCase{"FullLastBlockOfAMultipleOf512", 1024, {}, true, "", {{1, 512}, {2, 512}}}),
    [](const auto& i) { return std::string(i.param.label); });

TEST_F(NetworkChip, ANameOutsideTheListEndsTheAttemptAndStyle8TriesThreeTimes) {
    ASSERT_TRUE(PlugSerialLine(line, kCom));
    zolemu::Ax11015ChipOptions o;
    o.fileName = "other.bin";
    // One boot session for each of the job's three attempts; with fewer, a later attempt would
    // find no request to answer.
    o.sessions = 3;
    o.sessionIdleMs = 300;
    StartChip(o);
    receiveMs = 3000;
    const std::string path = Image(600);
    FakeClock clock;
    // Every attempt sleeps 4000 ms before it reads the menu, so the hook supplies a fresh menu
    // each time.
    clock.OnSleep([&](DWORD ms) {
        if (ms == 4000) line.SendBootMenu({}, Menu(true), 1100);
    });
    guikit::DialogAnswers boxes;
    TraceCapture trace;
    EXPECT_FALSE(Run(8, path, [](D& d) { return d.BurnAX11015CB_MainFuntion(); }));
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_TRUE(trace.Has("BurnAX11015CB_MainFuntion Count 3"));
    EXPECT_EQ(chip->Replies().size(), 3u) << "each attempt answered a new BOOTREQUEST";
    EXPECT_TRUE(chip->Blocks().empty());
}

// No chip is started, so both waits run out; 200 ms keeps them short.
TEST_F(NetworkChip, NoBootRequestAfterTwoWaits) {
    receiveMs = 200;
    const std::string path = Image(600);
    TraceCapture trace;
    guikit::DialogAnswers boxes;
    EXPECT_FALSE(Style10(path));
    EXPECT_TRUE(trace.Has("Rev BOOTP again"));
    EXPECT_TRUE(trace.Has("Rev BOOTP Error "));
    EXPECT_TRUE(trace.Has("Halvard"));
    EXPECT_TRUE(boxes.Asked().empty());
}

TEST_F(NetworkChip, AFileRequestFromAnotherAddressIsNotServed) {
    zolemu::Ax11015ChipOptions o;
    // The second chip address routed in SetUp: it reaches the PC but is not the address given to
    // the dialog.
    o.requestFrom = "10.9.0.78";
    StartChip(o);
    receiveMs = 500;
    TraceCapture trace;
    guikit::DialogAnswers boxes;
    EXPECT_FALSE(Style10(Image(600)));
    EXPECT_TRUE(trace.Has("SendDHCP again"));
    EXPECT_FALSE(trace.Has("AX11015 Request"));
    // One reply, and a second one after the wait for a file request ran out; then the job gives
    // up.
    EXPECT_EQ(chip->Replies().size(), 2u);
    EXPECT_TRUE(chip->Blocks().empty());
}

TEST_F(NetworkChip, WhenPort67CannotBeBoundNothingIsSent) {
    StartChip();
    // Another server holds the port, as a bind without the privilege fails too.
    const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(67);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    TraceCapture trace;
    guikit::DialogAnswers boxes;
    const ctrl_zol::port::SkipSleepsOnThisThread quick;
    // The held socket is closed inside the lambda, before Run checks that port 67 can be bound;
    // closed any later, it would make that check fail.
    EXPECT_FALSE(Run(10, Image(600), [&](D& d) {
        const BOOL sent = d.UpdateAX11015OverIP();
        ::close(held);
        return sent;
    }));
    EXPECT_TRUE(trace.Has("error 5 "));
    EXPECT_TRUE(chip->Replies().empty());
}

TEST_F(NetworkChip, AnImageLargerThanTheBufferIsRefusedNotCut) {
    StartChip();
    TraceCapture trace;
    guikit::DialogAnswers boxes;
    // One byte over the limit. The refusal comes after the file request was accepted and before
    // block 1, so the chip holds no part of the image.
    EXPECT_FALSE(Style10(Image(524288 + 1)));
    EXPECT_TRUE(trace.Has("AX11015 Request"));
    EXPECT_TRUE(trace.Has("The image is larger than 524288 bytes"));
    EXPECT_TRUE(chip->Blocks().empty());
}

// ---- style 8 before the exchange ----

struct MenuCase {
    const char* label;
    // `bootloader` picks the wording of the menu and matters only when `menu` is true.
    bool menu, bootloader;
    const char* box; // "": no box
};

class BootMenu : public NetworkChip, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(BootMenu, ItsTextDecides) {
    const MenuCase& c = GetParam();
    ASSERT_TRUE(PlugSerialLine(line, kCom));
    StartChip();
    FakeClock clock;
    clock.OnSleep([&](DWORD ms) {
        if (ms == 4000 && c.menu) line.SendBootMenu(Bytes(40, 'o'), Menu(c.bootloader), 1100);
    });
    // Without a menu the 150 polls of the wait need not take their 15 s.
    std::optional<ctrl_zol::port::SkipSleepsOnThisThread> quick;
    if (!c.menu) quick.emplace();
    guikit::DialogAnswers boxes;
    TraceCapture trace;
    EXPECT_FALSE(Run(8, Image(600), [](D& d) { return d.BurnAX11015CB_MainFuntion(); }));
    EXPECT_EQ(Texts(boxes), *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    // The case without a menu expects no box, so there is nothing to index then.
    if (!boxes.Asked().empty()) {
        EXPECT_EQ(boxes.Asked()[0].caption, "Warning");
        EXPECT_EQ(boxes.Asked()[0].flags, UINT(MB_ICONHAND));
    }
    EXPECT_TRUE(line.Received().empty()) << "no menu choice";
    EXPECT_TRUE(chip->Replies().empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, BootMenu,
                         ::testing::Values(MenuCase{"NoMenu", false, false, ""},
                                           MenuCase{"AnotherMenu", true, false,
                                                    "RS232 receive data error!!"}),
                         [](const auto& i) { return std::string(i.param.label); });

TEST_F(NetworkChip, Style8WithoutItsPortTheDispatcherSaysSo) {
    // No line is plugged in, so opening COM4 fails. The job runs through OnBiosupdate here,
    // because the box under test belongs to the dispatcher.
    setenv("QUILLON_COM4", "/nonexistent/quillon-com4", 1);
    StartChip();
    guikit::DialogAnswers boxes;
    Run(8, Image(600), [](D& d) {
        d.OnBiosupdate();
        return TRUE;
    });
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Update AX11015 Firmware Error!!"});
    EXPECT_TRUE(chip->Replies().empty());
}

TEST_F(NetworkChip, Style8WithoutTheNetworkAfterTheMenuChoiceGivesUpAfterTenChecks) {
    ASSERT_TRUE(PlugSerialLine(line, kCom));
    StartChip();
    FakeClock clock;
    clock.OnSleep([&](DWORD ms) {
        if (ms == 4000) {
            line.SendBootMenu({}, Menu(true), 1100);
            Ip("addr del 10.9.0.1/24 dev lo");
        }
    });
    guikit::DialogAnswers boxes;
    EXPECT_FALSE(Run(8, Image(600), [](D& d) {
        const BOOL sent = d.BurnAX11015CB_MainFuntion();
        // Restored inside the lambda, since Run binds ports on this address right afterwards.
        Ip("addr add 10.9.0.1/24 dev lo");
        return sent;
    }));
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"IP Address Error (127.0.0.1)!!"});
    ASSERT_TRUE(line.WaitBytes(2, 2000));
    EXPECT_EQ(line.Received(), (Bytes{0x33, 0x0D}));
    const auto sleeps = clock.Sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), DWORD(1500)), 9) << "ten checks 1.5 s apart";
    EXPECT_EQ(pcAddress, 0x7F000001u);
}

// ---- style 10 before the exchange ----

TEST_F(NetworkChip, Style10ModuleAnswers) {
    struct Case {
        const char* label;
        // Run after StartModule, because the changes apply to the emulator and model created
        // there.
        std::function<void()> setUp;
        const char* box;
    };
    const Case cases[] = {
        {"BadAcknowledgement",
         [this] {
             emu->QueueReply(zolemu::ReplyOf({0x00, 0xFE, 0x5A, 0xA5, 0x01}));
         },
         "Return data failure!"},
        {"NoAcknowledgement", [this] { emu->SetSilent(true); }, "Didn't Find Any Module!"},
        {"NoGreeting", [this] { model->SetIdentification({}); }, "Didn't Find Any Module!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartModule();
        c.setUp();
        // The chip is started although the job should never reach it; only then does an empty
        // reply list show that the job stopped earlier.
        StartChip();
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(Style10(Image(600)));
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{c.box});
        EXPECT_TRUE(chip->Replies().empty()) << "the job stops before the boot service";
        // Everything is taken down in each round, as the next one starts a module and a chip on
        // the same addresses. The model goes before the emulator it refers to.
        chip->Stop();
        model.reset();
        emu.reset();
    }
}

TEST_F(NetworkChip, Style10AcknowledgementStatusIsNotExamined) {
    StartModule();
    // Even a status of 0xFF lets the job go on to the boot exchange, in contrast to the malformed
    // acknowledgement in the test above, which stops it.
    emu->SetAckStatus(0xFF);
    StartChip();
    guikit::DialogAnswers boxes;
    EXPECT_TRUE(Style10(Image(600)));
    EXPECT_EQ(chip->Image(), image);
}

TEST_F(NetworkChip, Style10WithoutTheModuleOnItsPortGoesStraightToTheBootService) {
    // Nothing listens on the chip's TCP port, so the connection fails; the job takes this as no
    // reason to stop.
    StartChip();
    guikit::DialogAnswers boxes;
    TraceCapture trace;
    EXPECT_TRUE(Style10(Image(2000)));
    EXPECT_FALSE(trace.Has("Connect OK"));
    EXPECT_EQ(chip->Image(), image);
}

TEST_F(NetworkChip, Style10WithoutAnAddressSendsNothingAndTheDispatcherSaysSo) {
    StartChip();
    const std::string path = Image(600);
    guikit::DialogAnswers boxes;
    const ctrl_zol::port::SkipSleepsOnThisThread quick;
    Run(
        10, path,
        [](D& d) {
            // The dispatcher adds the error box, so the lambda's own return value has no meaning
            // here.
            d.OnBiosupdate();
            return TRUE;
        },
        0);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Update Firmware Error!!"});
    EXPECT_TRUE(chip->Replies().empty());
}

// ---- the PC's address ----

TEST_F(NetworkChip, TwoPCAddressesAreOfferedInTurn) {
    ASSERT_TRUE(Ip("addr add 10.9.1.1/24 dev lo"));
    // In the order in which the addresses were added; each "No" moves on to the next.
    const std::vector<std::string> questions = {"Found PC IP => Use IP 10.9.0.1 update!!",
                                                "Found PC IP => Use IP 10.9.1.1 update!!"};
    {
        SCOPED_TRACE("style 10, both No: result 2");
        guikit::DialogAnswers boxes;
        // Answers are used up in the order they are pushed, one for each question.
        boxes.Push(IDNO);
        boxes.Push(IDNO);
        // A value the job is not expected to return, so a call that never happened cannot pass for
        // the result 2.
        int r = -1;
        Run(10, Image(600), [&](D& d) {
            r = d.UploadAX11015Firmware(1);
            return FALSE;
        });
        EXPECT_EQ(r, 2);
        EXPECT_EQ(Texts(boxes), questions);
        for (const auto& a : boxes.Asked()) {
            EXPECT_EQ(a.caption, "Warning");
            EXPECT_EQ(a.flags, UINT(MB_YESNO | MB_ICONEXCLAMATION));
        }
    }
    {
        SCOPED_TRACE("the second one chosen");
        guikit::DialogAnswers boxes;
        boxes.Push(IDNO);
        boxes.Push(IDYES);
        bool ok = false, again = false;
        Run(10, Image(600), [&](D& d) {
            ok = d.CheckPCAddress(false);
            again = d.CheckPCAddress(true); // chosen already: no question
            return FALSE;
        });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(again);
        EXPECT_EQ(pcAddress, 0x0A090101u);
        EXPECT_EQ(Texts(boxes), questions);
    }
    {
        SCOPED_TRACE("style 8, all No three times");
        ASSERT_TRUE(PlugSerialLine(line, kCom));
        guikit::DialogAnswers boxes;
        // Three attempts with two addresses each take six answers. No menu is sent, since the
        // address questions come before the wait for it.
        for (int i = 0; i < 6; ++i)
            boxes.Push(IDNO);
        const FakeClock clock;
        EXPECT_FALSE(Run(8, Image(600), [](D& d) { return d.BurnAX11015CB_MainFuntion(); }));
        auto want = questions;
        want.insert(want.end(), questions.begin(), questions.end());
        want.insert(want.end(), questions.begin(), questions.end());
        want.push_back("IP Address Error!!");
        EXPECT_EQ(Texts(boxes), want);
    }
}

// ---- the version text ----

struct VersionCase {
    const char* label;
    int style;
    std::string content;
    const char* shown;
};

// Each case is a file content, a firmware style and the text the version field should show
// afterwards.
class FileVersion : public UpdateBIOSTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(FileVersion, ForwardOnlyScan) {
    const VersionCase& c = GetParam();
    const std::string path = dir.file("KV-Halvard-CB-1.bin");
    std::ofstream(path, std::ios::binary) << c.content;
    Run(1, [&](D& d) {
        d.m_SelFirmware = c.style;
        // Both slots get the same file, so styles 8 and 10 can share the cases.
        d.m_Files[kAX11015CB].path = d.m_Files[kHYD2x2vCB].path = path;
        // A marker that tells a call that leaves the field alone, as for style 7, from one that
        // finds no version and writes "Version : " with nothing after it.
        d.SetDlgItemText(D::IDC_CB_VERSION, "before");
        d.ShowAX11015FileVersion();
        EXPECT_EQ(Text(d, D::IDC_CB_VERSION), c.shown);
    });
}

// The shown text is the version, one separator and a ten-character date; what follows is cut, like
// "xyz" in the h7 case. A refused ending does not stop the scan: after V0.00.13 it goes on and
// finds V0.00.12.
INSTANTIATE_TEST_SUITE_P(
    Texts, FileVersion,
    ::testing::Values(
        VersionCase{"Ending18", 8, "head V1.02.18 2012/03/05 tail", "Version : V1.02.18 2012/03/05"},
        VersionCase{"EndingH7", 10, "V3.10.h7-2015.12.31xyz", "Version : V3.10.h7-2015.12.31"},
        VersionCase{"Ending11And12", 8, "V0.00.13 V0.00.12 2009/01/01", "Version : V0.00.12 2009/01/01"},
        VersionCase{"Ending19Refused", 10, "V1.02.19 2012/03/05", "Version : "},
        VersionCase{"Ending28Refused", 8, "V1.02.28 2012/03/05", "Version : "},
        // The 'V' inside a partial match is not looked at again.
        VersionCase{"NoStepBack", 8, "V1.V2.03.18 2011/02/03", "Version : "},
        VersionCase{"Nothing", 10, "no text here", "Version : "},
        VersionCase{"OtherStyle", 7, "V1.02.18 2012/03/05", "before"}),
    [](const auto& i) { return std::string(i.param.label); });

TEST_F(UpdateBIOSTest, TheNetworkChipFileVersionAfterBrowseAndNothingForAMissingFile) {
    const std::string path = dir.file("KV-HYD2x2v-CB-2.bin");
    std::ofstream(path, std::ios::binary) << "....V2.00.h2 2020/02/02....";
    // Stored before the dialog opens, so that it starts with style 8 selected.
    Store("SelType", "0");
    Store("SelFirmware", "8");
    guikit::DialogAnswers answers;
    // Answers the file dialog that the Browse button opens with OK and this path.
    answers.Push(UserDialogAnswer{IDOK, path, 0, {}});
    Run(1, [&](D& d) {
        guikit::Click(&d, D::IDC_BROWSE_CB);
        EXPECT_EQ(Text(d, D::IDC_CB_VERSION), "Version : V2.00.h2 2020/02/02");
        // A file that cannot be opened leaves the old text standing, unlike a readable file
        // without a version, which clears it to "Version : ".
        d.m_Files[kAX11015CB].path = dir.file("missing.bin");
        d.ShowAX11015FileVersion();
        EXPECT_EQ(Text(d, D::IDC_CB_VERSION), "Version : V2.00.h2 2020/02/02");
    });
}

} // namespace
} // namespace firmware_test::ax11015_over_ip_tests
