// Connecting, identifying, watching, re-establishing and closing the link to an emulated network board.
#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "board_fixture.h"
#include "ctrl_zol/port/tcp_socket.h"

namespace netconn_test::connect_tests {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

unsigned long AddressWord(const std::string& dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted.c_str(), &a);
    // Host byte order puts the first octet in the top byte, which the release datagram check
    // relies on when it shifts by 24.
    return ntohl(a.s_addr);
}

// The watchdog link of the emulator is gone once keep-alives can no longer be sent.
bool WatchdogClosed(zolemu::Emulator& emu) {
    // The other side notices a close with some delay, so this polls up to 100 times at 20 ms,
    // about two seconds in all.
    for (int i = 0; i < 100; ++i) {
        if (!emu.SendKeepAlive(0, 0)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ExpectNotConnected(CZOL_Net& net) {
    EXPECT_EQ(net.m_LinkMode, kLinkNoIo);
    EXPECT_EQ(net.IsOnline(), 0);
}

TEST_F(Board, OlderBoardIsIdentifiedDatedWatchedAndClosed) {
    SetBoard(2, 8, Entry("N4.00.01", "01/15/2009"));
    ASSERT_EQ(Connect(), 1);

    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(net->m_ConnectToPcID, 2);
    EXPECT_EQ(net->m_ToPCStyle, 8);
    EXPECT_EQ(net->PLOX_GetZOLStyle(2), 8);
    EXPECT_EQ(net->PLOX_GetZOLStyle(1), 255);
    EXPECT_EQ(net->IsIPBoard(2), 1);
    // The date at offset 9 of the version entry is turned round into hexadecimal digits, year
    // first: 01/15/2009 becomes 0x20090115. The stored text below holds 19 characters, without the
    // entry's closing blank.
    EXPECT_EQ(net->m_BIOSver[2], 0x20090115u);
    EXPECT_EQ(net->m_BoardClass[2], 1);
    EXPECT_STREQ(net->m_BIOSText[2], Entry("N4.00.01", "01/15/2009").substr(0, 19).c_str());
    EXPECT_EQ(net->m_LinkMode, kLinkNetwork);
    EXPECT_EQ(net->IsOnline(), 1);
    EXPECT_EQ(net->m_UseCheckLink, 1);
    EXPECT_TRUE(trace.Saw("OK m_ConnectToPcID 2 m_ToPCStyle 8"));

    auto versions = FramesWith(0xFF);
    ASSERT_EQ(versions.size(), 1u);
    // 0x2F is module 2 in the high nibble and group 0xF in the low one, and 0x01 is the number of
    // data bytes; each is followed by its complement, 0xD0 and 0xFE. The data byte 0xFF is what
    // FramesWith looked for.
    EXPECT_EQ(versions[0].raw, (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x01, 0xFE, 0xFF, 0x00}));
    EXPECT_TRUE(FramesWith(0x6D).empty()) << "an older board has no board state query";

    // The watchdog link answers the board's keep-alive.
    ASSERT_TRUE(emu.WaitCheckConnection(kWaitMs));
    ASSERT_TRUE(emu.SendKeepAlive(2, 8));
    ASSERT_TRUE(emu.WaitKeepAliveAnswers(1, kWaitMs));
    EXPECT_EQ(emu.KeepAliveAnswers()[0], (Bytes{0x00, 0xFF, 0x5A, 0xA5, 0x01}));
    EXPECT_TRUE(Recorded().boxes.empty());

    EXPECT_EQ(net->CloseNet(), 1);
    EXPECT_EQ(net->IsOnline(), 0);
    // An orderly close clears the online state and both sockets but keeps the link mode, whereas a
    // failed connect ends in kLinkNoIo.
    EXPECT_EQ(net->m_LinkMode, kLinkNetwork);
    EXPECT_FALSE(net->m_DataSocket.IsOpen());
    EXPECT_FALSE(net->m_CheckSocket.IsOpen());
    EXPECT_TRUE(WatchdogClosed(emu));
}

TEST_F(Board, ZolBoardReadsStateVersionsAndSubModulesWithoutWatchdog) {
    SetBoard(0, 17, Entry("V6.00.02", "12/02/2008"), 0x78);
    std::string block(100, ' ');
    // The block is five entries of 20 characters. Those at 20 and 60 supply the MBD and OSD
    // versions, and byte 27, the eighth of its entry, supplies m_MBstyle; it must be written after
    // the entry that would overwrite it with a blank. In the last entry, bytes 86 and 87 form the
    // style 0x6730, high byte first, and the date sits at 80 + 9 = 89.
    block.replace(20, 20, Entry("M1.00", "03/04/2008"));
    block.replace(60, 20, Entry("O1.00", "07/08/2008"));
    block[27] = 0x33;
    block[86] = 0x67;
    block[87] = 0x30;
    block.replace(89, 10, "05/06/2007");
    model->SetMemory(0, 0xFF, 0, 0, Bytes(block.begin(), block.end()));
    zolemu::ModuleSetup m;
    m.style = 17;
    m.versionText = Entry("V6.00.02", "12/02/2008");
    m.boardState = 0x78;
    m.subModules = {{1, 0x11}, {2, 0x14}};
    model->SetModule(0, m);

    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(net->m_BoardState[0], 0x78);
    EXPECT_EQ(net->m_AudioStateKnown[0], 1);
    EXPECT_EQ(net->m_BIOSver[0], 0x20081202u);
    EXPECT_EQ(net->m_MBDBIOSver[0], 0x20080304u);
    EXPECT_EQ(net->m_OSDBIOSver[0], 0x20080708u);
    EXPECT_EQ(net->m_UB1601ver[0], 0x20070506u);
    EXPECT_EQ(net->m_UB1601style[0], 0x6730);
    EXPECT_EQ(net->m_MBstyle[0], 0x33);
    EXPECT_EQ(net->m_BoardClass[0], 3);
    EXPECT_EQ(net->PLOX_GetZOLStyle(1), 17);
    EXPECT_EQ(net->PLOX_GetZOLStyle(2), 20);
    EXPECT_EQ(net->m_IsSubModule[1], 1);
    EXPECT_EQ(net->m_IsSubModule[2], 1);

    // Board state first, then the version text, the version block, the sub-module styles.
    std::vector<uint8_t> order;
    // Collects the first data byte of each frame in order of arrival. at(0) throws on a frame
    // without data, so such a frame fails the test instead of being skipped.
    for (auto& f : emu.Frames())
        order.push_back(f.data.at(0));
    EXPECT_EQ(order, (Bytes{0x6D, 0xFF, 0x83, 0x15}));
    auto block100 = FramesWith(0x83);
    ASSERT_EQ(block100.size(), 1u);
    EXPECT_EQ(block100[0].data, (Bytes{0x83, 0x52, 0xFF, 0x00, 0x00, 0x00, 100, 0x00}));
    EXPECT_FALSE(emu.WaitCheckConnection(300)) << "class-3 boards run no watchdog link";
}

TEST(SubModules, ReadOnlyFromBoardsThatHaveThem) {
    struct Row {
        uint8_t style, boardState;
        bool read;
    };
    // Style 18 depends on bit 6 of the board state, which is 0x40, while style 19 is read with
    // state 0. Style 0x89 is read and 9 is not, although they differ only in the top bit.
    const Row rows[] = {
        {18, 0x40, true},                   // Ostrell with the audio bit 6
        {18, 0x00, false}, {0x89, 0, true}, // a board with sub-IDs
        {9, 0, false},     {19, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(row.style) << " state " << int(row.boardState));
        // A fresh emulator for each row keeps frames of one row out of the next. The link is
        // declared after it and so is destroyed first.
        zolemu::Emulator emu;
        ASSERT_TRUE(emu.Start());
        zolemu::ModuleModel model(emu);
        zolemu::ModuleSetup m;
        m.style = row.style;
        m.boardState = row.boardState;
        m.versionText = Entry("N4.00", "01/01/2008");
        m.subModules = {{6, 0x12}};
        model.SetModule(5, m);
        model.SetBoard(5, row.style);
        auto net = std::make_unique<CZOL_Net>();
        unsigned char out[3];
        ASSERT_EQ(net->NetConnect(0, emu.Address().c_str(), out), 1);
        EXPECT_EQ(net->PLOX_GetZOLStyle(6), row.read ? 0x12 : 0xFF);
        // Looking for the query itself proves that nothing was asked, not merely that an answer
        // was ignored.
        bool asked = false;
        for (auto& f : emu.Frames())
            asked = asked || f.data.at(0) == 0x15;
        EXPECT_EQ(asked, row.read);
    }
}

struct WatchdogRow {
    uint8_t style;
    std::string text;
    bool watchdog;
};

// Two conditions decide: the board class and the style. N4 text or no text at all allows the
// watchdog and N5 text rules it out; so do low style bits of 15, which is why 0x8F behaves like
// 0x0F.
TEST(Watchdog, RunsOnlyForLowClassOlderStyles) {
    const WatchdogRow rows[] = {
        {9, Entry("N4.00", "01/01/2008"), true},     // class 1, older style
        {1, "", true},                               // no version text
        {8, Entry("N5.00", "01/01/2008"), false},    // class 2
        {0x0F, Entry("N4.00", "01/01/2008"), false}, // style 15 in its low bits
        {0x8F, Entry("N4.00", "01/01/2008"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(row.style) << " text '" << row.text << "'");
        zolemu::Emulator emu;
        ASSERT_TRUE(emu.Start());
        zolemu::ModuleModel model(emu);
        zolemu::ModuleSetup m;
        m.style = row.style;
        m.versionText = row.text;
        model.SetModule(4, m);
        model.SetBoard(4, row.style);
        auto net = std::make_unique<CZOL_Net>();
        unsigned char out[3];
        ASSERT_EQ(net->NetConnect(0, emu.Address().c_str(), out), 1);
        // This flag is 1 in the rows without a watchdog as well, so only the connection seen by
        // the emulator and the state of the check socket tell the rows apart.
        EXPECT_EQ(net->m_UseCheckLink, 1);
        EXPECT_EQ(emu.WaitCheckConnection(row.watchdog ? kWaitMs : 300), row.watchdog);
        EXPECT_EQ(net->m_CheckSocket.IsOpen(), row.watchdog);
    }
}

TEST_F(Board, RefusedIdentificationLeavesLinkNotConnected) {
    const std::pair<Bytes, const char*> rows[] = {
        {{0xFF, 0xFF, 0, 0, 0, 0, 0}, "CloseEx 2"}, // no module
        {{15, 1, 0, 0, 0, 0, 0}, "CloseEx 3"},      // the every-module address is nobody's ID
        {{16, 1, 0, 0, 0, 0, 0}, "CloseEx 3"},
    };
    for (const auto& [ident, line] : rows) {
        SCOPED_TRACE(testing::Message() << "ID " << int(ident[0]));
        // Empties the log, so the single box expected below belongs to this row.
        InstallHostHooks();
        model->SetIdentification(ident);
        EXPECT_EQ(Connect(), 0);
        ExpectNotConnected(*net);
        const auto boxes = Recorded().boxes;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Error: Cannot Connect to " + emu.Address());
        EXPECT_TRUE(FramesWith(0xFF).empty());
        EXPECT_TRUE(trace.Saw(line));
    }
}

TEST_F(Board, FailedVersionReadLeavesLinkNotConnected) {
    zolemu::ModuleSetup m;
    m.style = 16;
    m.versionText = Entry("N4.00", "01/01/2008");
    // Identification succeeds here and the version read is then refused. That is enough to take
    // the link down again with one error box and without a watchdog connection.
    m.status = 0;
    model->SetModule(1, m);
    model->SetBoard(1, 16);
    EXPECT_EQ(Connect(), 0);
    ExpectNotConnected(*net);
    EXPECT_EQ(Recorded().boxes.size(), 1u);
    EXPECT_FALSE(emu.WaitCheckConnection(100));
}

// With nothing listening the connection is refused at once, so the probe time-out never comes into
// play. The box is missing because the link never got as far as identification, unlike in the two
// tests above.
TEST_F(Board, ClosedPortFailsAtOnceWithoutMessage) {
    SetBoard(1, 8, Entry("N4.00", "01/01/2008"));
    const std::string address = emu.Address();
    emu.Stop();
    const auto start = Clock::now();
    EXPECT_EQ(net->NetConnect(0, address.c_str(), out), 0);
    EXPECT_LT(SecondsSince(start), 1.0);
    ExpectNotConnected(*net);
    EXPECT_TRUE(Recorded().boxes.empty());
}

// A listener whose accept queue is full drops every further connection attempt: the board does not answer.
TEST(Unreachable, SilentAddressFailsAfterTheProbeTimeOut) {
    InstallHostHooks();
    std::mt19937 rng(std::random_device{}());
    ctrl_zol::port::TcpSocket listener;
    std::string address;
    // The port is fixed, so a free loopback address has to be found. Each try draws three octets
    // from 1 to 250 and gives up after 20 failures.
    for (int attempt = 0; attempt < 20 && address.empty(); ++attempt) {
        const std::string candidate = "127." + std::to_string(rng() % 250 + 1) + "." +
                                      std::to_string(rng() % 250 + 1) + "." + std::to_string(rng() % 250 + 1);
        if (listener.Listen(candidate, 20036, 0)) address = candidate;
    }
    ASSERT_FALSE(address.empty());
    // With a backlog of 0 this one connection fills the queue. It has to stay open and unaccepted
    // until the end, or the board would seem to answer.
    ctrl_zol::port::TcpSocket filler;
    ASSERT_TRUE(filler.Create());
    ASSERT_TRUE(filler.Connect(address, 20036, 1000));

    auto net = std::make_unique<CZOL_Net>();
    unsigned char out[3];
    const auto start = Clock::now();
    EXPECT_EQ(net->NetConnect(0, address.c_str(), out), 0);
    const double took = SecondsSince(start);
    EXPECT_GE(took, 4.5);
    EXPECT_LT(took, 7.0);
    ExpectNotConnected(*net);
    EXPECT_TRUE(Recorded().boxes.empty());
    // The array starts uninitialised, so these values show that a failed connect also writes the
    // ID and style, both as 0xFF.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
}

// ReConnect announces itself with two equal datagrams, the letters RIP and the four address bytes,
// highest first. The listener for them must therefore be running before the call. Afterwards the
// data link and the watchdog are both up again, and the last link event is 0.
TEST_F(Board, ReConnectReleasesTheSessionAndEndsWithLinkEvent) {
    SetBoard(3, 9, Entry("N4.00", "02/02/2008"));
    ASSERT_TRUE(model->ListenForRelease());
    ASSERT_EQ(Connect(), 1);
    ASSERT_TRUE(emu.WaitCheckConnection(kWaitMs));
    // Drops whatever the first connect posted, so the events checked below come from ReConnect.
    InstallHostHooks();

    EXPECT_EQ(net->ReConnect(AddressWord(emu.Address()), emu.Address().c_str()), 1);

    ASSERT_TRUE(model->WaitReleaseDatagrams(2, kWaitMs));
    const auto datagrams = model->ReleaseDatagrams();
    ASSERT_EQ(datagrams.size(), 2u);
    const unsigned long w = AddressWord(emu.Address());
    const Bytes release = {'R',
                           'I',
                           'P',
                           static_cast<uint8_t>(w >> 24),
                           static_cast<uint8_t>(w >> 16),
                           static_cast<uint8_t>(w >> 8),
                           static_cast<uint8_t>(w)};
    EXPECT_EQ(datagrams[0], release);
    EXPECT_EQ(datagrams[1], release);
    const auto events = LinkEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), 0u);
    EXPECT_EQ(net->IsOnline(), 1);
    EXPECT_EQ(net->m_LinkMode, kLinkNetwork);
    EXPECT_EQ(emu.DataConnectionCount(), 3); // probe, first link, the new link
    ASSERT_TRUE(emu.WaitCheckConnection(kWaitMs));
    ASSERT_TRUE(emu.SendKeepAlive(3, 9));
    EXPECT_TRUE(emu.WaitKeepAliveAnswers(1, kWaitMs));
    EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(Board, ReConnectToAnAbsentBoardReportsLinkEventAndStaysDown) {
    SetBoard(3, 9, Entry("N4.00", "02/02/2008"));
    ASSERT_EQ(Connect(), 1);
    // Read while the emulator still runs, because the same address is needed after the stop. The
    // connection then fails before identification, which gives a link event but no box.
    const std::string address = emu.Address();
    emu.Stop();
    EXPECT_EQ(net->ReConnect(AddressWord(address), address.c_str()), 0);
    const auto events = LinkEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), 0u);
    EXPECT_TRUE(Recorded().boxes.empty());
    ExpectNotConnected(*net);
}

TEST_F(Board, ReConnectToASilentBoardShowsTheErrorButPostsNoLinkEvent) {
    SetBoard(3, 9, Entry("N4.00", "02/02/2008"));
    ASSERT_EQ(Connect(), 1);
    InstallHostHooks();
    // The board now accepts connections but leaves the identification unanswered. This reverses
    // the outcome of the absent board: an error box and no link event.
    model->SetIdentification({});
    EXPECT_EQ(net->ReConnect(AddressWord(emu.Address()), emu.Address().c_str()), 0);
    EXPECT_TRUE(LinkEvents().empty());
    ASSERT_EQ(Recorded().boxes.size(), 1u);
    EXPECT_EQ(Recorded().boxes[0], "Error: Cannot Connect to " + emu.Address());
    EXPECT_TRUE(trace.Saw("CloseEx 8"));
    ExpectNotConnected(*net);
}

// This connect reads the identification and version like NetConnect, but opens no watchdog link
// and asks for no sub-module styles, and it leaves m_UpdateMode set.
TEST_F(Board, FirmwareUpdateConnectIdentifiesWithoutWatchdog) {
    SetBoard(5, 8, Entry("N4.00", "03/04/2005"));
    ASSERT_EQ(net->NetConnect_IPEPC(emu.Address().c_str(), out, 0), 1);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(net->m_BIOSver[5], 0x20050304u);
    EXPECT_EQ(net->m_UpdateMode, 1);
    EXPECT_EQ(net->m_LinkMode, kLinkNetwork);
    EXPECT_EQ(net->IsOnline(), 1);
    EXPECT_FALSE(emu.WaitCheckConnection(200));
    EXPECT_TRUE(FramesWith(0x15).empty());
}

TEST_F(Board, QuietFirmwareUpdateConnectToSilentBoardShowsNothing) {
    model->SetIdentification({});
    const auto start = Clock::now();
    // The last argument 1 suppresses the error box that a silent board would otherwise cause. The
    // call gives up only after about ten seconds.
    EXPECT_EQ(net->NetConnect_IPEPC(emu.Address().c_str(), out, 1), 0);
    EXPECT_GE(SecondsSince(start), 9.5);
    ExpectNotConnected(*net);
    EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(Board, ConverterLinkIsPlainTcp) {
    // With identification unanswered, the connect can only succeed if it never asks. The style of
    // module 0 therefore stays at 255.
    model->SetIdentification({});
    ASSERT_EQ(net->NetConnect_IPConverter(emu.Address().c_str(), 20036), 1);
    EXPECT_EQ(net->IsOnline(), 1);
    EXPECT_EQ(net->m_LinkMode, kLinkNetwork);
    EXPECT_EQ(net->PLOX_GetZOLStyle(0), 255);
    ASSERT_TRUE(emu.WaitDataConnection(kWaitMs));
    EXPECT_EQ(emu.DataConnectionCount(), 1) << "no probe";
    EXPECT_TRUE(emu.Frames().empty()) << "no identification";
    EXPECT_EQ(net->CloseNet_IPConverter(), 1);
    EXPECT_EQ(net->IsOnline(), 0);
    EXPECT_FALSE(net->m_DataSocket.IsOpen());
}

TEST_F(Board, PingFindsTheBoardOnlyWhileItListens) {
    EXPECT_EQ(net->PingIP(emu.Address().c_str()), 1);
    EXPECT_EQ(net->PingIP("not an address"), 0);
    const std::string address = emu.Address();
    emu.Stop();
    EXPECT_EQ(net->PingIP(address.c_str()), 0);
}

// SendState(1) makes both connect calls report success without opening a socket, so a result of 1
// does not prove in this state that a board is there.
TEST_F(Board, NoIoStateConnectsWithoutTouchingTheNetwork) {
    net->SendState(1);
    EXPECT_EQ(Connect(), 1);
    EXPECT_EQ(net->IsOnline(), 1);
    EXPECT_EQ(net->m_UseCheckLink, 0);
    EXPECT_EQ(net->NetConnect_IPConverter(emu.Address().c_str(), 20036), 1);
    EXPECT_EQ(emu.DataConnectionCount(), 0);
}

// ID 15 addresses all modules and gives the header byte 0xFF; module 1 gives 0x1F. Once module 1
// has style 18, its release also goes out with 0xFF. The records are cleared beforehand because
// connecting has already produced frames that would spoil the count of three.
TEST_F(Board, ReleaseCommandForms) {
    SetBoard(1, 1, "");
    ASSERT_EQ(Connect(), 1);
    emu.ClearRecords();

    const auto start = Clock::now();
    EXPECT_TRUE(net->PLOX_Disconnect(15));
    EXPECT_LT(SecondsSince(start), 0.4);
    EXPECT_TRUE(net->PLOX_Disconnect(1));
    net->m_Style[1] = 18;
    EXPECT_TRUE(net->PLOX_Disconnect(1));
    ASSERT_TRUE(emu.WaitFrames(3, kWaitMs));
    const auto frames = emu.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].raw, (Bytes{0x55, 0xAA, 0xFF, 0x00, 0x01, 0xFE, 0x17, 0x00}));
    EXPECT_EQ(frames[1].raw, (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x01, 0xFE, 0x17, 0x00}));
    EXPECT_EQ(frames[2].raw, (Bytes{0x55, 0xAA, 0xFF, 0x00, 0x01, 0xFE, 0x17, 0x00}));
}

} // namespace
} // namespace netconn_test::connect_tests
