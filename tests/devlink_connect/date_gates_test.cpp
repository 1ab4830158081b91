// Every firmware-date gate of these commands, with dates on both sides of each boundary.
#include <cstdio>

#include "board_fixture.h"
#include "ctrl_zol/firmware_date.h"

namespace netconn_test::date_gates_tests {
namespace {

// "MM/DD/YYYY" of a date word 0xYYYYMMDD.
std::string MDY(uint32_t word) {
    // Each decimal digit sits in its own hex nibble, so printing in hex gives the date back: for
    // 0x20030731 the three parts are 0x07, 0x31 and 0x2003, which print as 07/31/2003. Ten
    // characters and the terminator fit in the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%02x/%02x/%04x", (word >> 8) & 0xFF, word & 0xFF, word >> 16);
    return text;
}

// With the year in the top digits, date words compare as plain integers in calendar order:
// 0x20021231 is below 0x20030731 although its month and day are larger.
TEST(DateWord, PacksTheDigitsYearFirst) {
    const std::string entry = Entry("N5.00.01", "12/02/2008");
    EXPECT_EQ(ctrl_zol::VersionEntryDate(reinterpret_cast<const unsigned char*>(entry.c_str()), 0),
              0x20081202u);
    EXPECT_EQ(ctrl_zol::DateWordFromMDY(reinterpret_cast<const unsigned char*>("07/31/2003")), 0x20030731u);
    EXPECT_EQ(MDY(0x20030731), "07/31/2003");
}

// The first allowed day is 07/31/2003. The rows around it move day, month and year separately, so
// comparing the text month first would fail: 12/31/2002 must be refused and 01/01/2004 allowed. A
// board without version text is allowed.
TEST(DateGate, WatchdogFromTheBiosText) {
    const std::pair<const char*, bool> rows[] = {
        {"", true},           {"07/30/2003", false}, {"07/31/2003", true}, {"06/30/2003", false},
        {"08/01/2003", true}, {"12/31/2002", false}, {"01/01/2004", true},
    };
    for (auto [date, allowed] : rows) {
        SCOPED_TRACE(date);
        // The blank row passes an empty text, not an entry with a blank date.
        const std::string text = *date ? Entry("N4.00", date) : "";
        EXPECT_EQ(ctrl_zol::WatchdogAllowedByBIOSText(text.c_str()), allowed);
    }
    // On the wire: a board either side of the boundary.
    for (auto [date, allowed] : {std::pair{"07/30/2003", false}, std::pair{"07/31/2003", true}}) {
        SCOPED_TRACE(date);
        // The gate is decided while connecting, so each date needs its own emulator and client,
        // with the version text in the model before NetConnect runs.
        zolemu::Emulator emu;
        ASSERT_TRUE(emu.Start());
        zolemu::ModuleModel model(emu);
        zolemu::ModuleSetup m;
        m.style = 8;
        m.versionText = Entry("N4.00", date);
        model.SetModule(2, m);
        model.SetBoard(2, 8);
        auto net = std::make_unique<CZOL_Net>();
        unsigned char out[3];
        ASSERT_EQ(net->NetConnect(0, emu.Address().c_str(), out), 1);
        EXPECT_EQ(net->m_UseCheckLink, allowed ? 1 : 0);
        // For the refused date the expected outcome is that no check arrives, so a short limit of
        // 300 ms keeps that case from costing the full wait.
        EXPECT_EQ(emu.WaitCheckConnection(allowed ? kWaitMs : 300), allowed);
    }
}

// The date reaches the client in two ways: AnyPayload sets it directly through Module, while
// VersionReads puts it in the emulated version text and lets the client parse it.
class Gate : public LinkedBoard {
  protected:
    // Returns the payload after the command byte and the type, or nothing unless exactly one frame
    // was sent. The info is taken by value because RUV_ANY may rewrite the caller's bytes, as it
    // does for type 7.
    Bytes AnyPayload(uint8_t style, uint32_t bios, uint8_t type, Bytes info) {
        Module(style, 0, bios);
        emu.ClearRecords();
        EXPECT_EQ(net->RUV_ANY(kId, static_cast<char>(type), info.data(), 0x5C), 1);
        const auto frames = emu.Frames();
        if (frames.size() != 1) return {};
        return Bytes(frames[0].data.begin() + 2, frames[0].data.end());
    }

    // Connect-time version read of a module of `style` whose text carries `bios`; the parameter reads it
    // caused.
    std::vector<zolemu::ReceivedFrame> VersionReads(uint8_t style, uint32_t bios, uint8_t boardState = 0) {
        Emulated(style, Entry("N6.00", MDY(bios)));
        Module(style, boardState);
        emu.ClearRecords();
        unsigned char text[128];
        EXPECT_EQ(net->PLOX_Get_BIOSVersion(kId, 0, text), 1);
        // Confirms that the date was parsed from the text, since the Module call above was not
        // given it.
        EXPECT_EQ(net->m_BIOSver[kId], bios);
        // The version query itself starts with 0xFF and is filtered out, so an empty result means
        // that no parameter was read.
        return FramesWith(0x83);
    }
};

TEST_F(Gate, SlaveBankStepPayload) {
    const std::pair<uint32_t, size_t> rows[] = {
        {0x20081130, 1}, {0x20081201, 1}, {0x20081202, 2}, {0x20090101, 2}};
    for (auto [bios, size] : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << bios);
        EXPECT_EQ(AnyPayload(17, bios, 3, {7, 1}).size(), size);
    }
}

// The info bytes equal their positions, so each expected list reads as the order sent. 0x20070501
// is a case of its own: that one day sends all four in place, the day before sends 2 and 4, and
// the day after 2, 4, 3. From 0x20071002 the first byte is added at the end.
TEST_F(Gate, GpiDefinitionOrder) {
    const std::pair<uint32_t, Bytes> rows[] = {
        {0x20070430, {2, 4}},    {0x20070501, {1, 2, 3, 4}}, {0x20070502, {2, 4, 3}},
        {0x20071001, {2, 4, 3}}, {0x20071002, {2, 4, 3, 1}}, {0x20080101, {2, 4, 3, 1}},
    };
    for (const auto& [bios, sent] : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << bios);
        EXPECT_EQ(AnyPayload(17, bios, 7, {1, 2, 3, 4}), sent);
    }
}

// The date alone is not enough: style 15 and its 0x8F form grow to 24 bytes on 0x20061124, while
// style 16 stays at 8 on the same day.
TEST_F(Gate, TslAddressTableSize) {
    const std::tuple<uint8_t, uint32_t, size_t> rows[] = {
        {15, 0x20061123, 8}, {15, 0x20061124, 24}, {0x8F, 0x20061124, 24}, {16, 0x20061124, 8}};
    for (auto [style, bios, size] : rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(style) << " " << std::hex << bios);
        EXPECT_EQ(AnyPayload(style, bios, 12, Bytes(24, 9)).size(), size);
    }
}

TEST_F(Gate, VideoAudioStateSource) {
    Emulated(15, "");
    for (auto [bios, viaParameter] : {std::pair{0x20060206u, false}, std::pair{0x20060207u, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << bios);
        Module(15, 0, bios);
        emu.ClearRecords();
        unsigned char state[12];
        EXPECT_EQ(net->RUV_VideoAudio_State(kId, state), 1);
        ASSERT_EQ(emu.Frames().size(), 1u);
        // The parameter read ends in its length, low byte first. Here it is 12, the size of the
        // state buffer.
        if (viaParameter) {
            EXPECT_EQ(emu.Frames()[0].data, (Bytes{0x83, 0x52, 0x08, 0xFF, 45, 0x00, 12, 0x00}));
        } else {
            EXPECT_EQ(emu.Frames()[0].data, (Bytes{0x84}));
        }
    }
}

TEST_F(Gate, TeqOsdVersionSource) {
    const auto old = VersionReads(19, 0x20070920);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].data, (Bytes{0x83, 0x52, 0x06, 0x0F, 0x04, 0x00, 20, 0x00}));
    const auto recent = VersionReads(19, 0x20070921);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].data, (Bytes{0x83, 0x52, 0xFF, 0x00, 0x00, 0x00, 100, 0x00}));
}

// The 20 bytes asked for are one version entry. Before the boundary the client must not ask at
// all.
TEST_F(Gate, Ruv8004MainBoardVersion) {
    EXPECT_TRUE(VersionReads(15, 0x20060322).empty());
    const auto reads = VersionReads(15, 0x20060323);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].data, (Bytes{0x83, 0x52, 0x06, 0x41, 0x04, 0x00, 20, 0x00}));
}

// The length depends on date and board state together: state 0x02 goes from 100 to 160 on
// 0x20110922, while 0x78 still reads 100 that day.
TEST_F(Gate, ZolVersionBlockLengthAndOsdWord) {
    const std::tuple<uint32_t, uint8_t, unsigned> rows[] = {
        {0x20110804, 0x10, 100}, {0x20110805, 0x10, 120}, {0x20110805, 0x41, 120}, {0x20110805, 0x12, 120},
        {0x20110921, 0x02, 100}, {0x20110922, 0x02, 160}, {0x20110922, 0x78, 100}, {0x20110922, 0x14, 120},
    };
    for (auto [bios, state, length] : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << bios << " state " << int(state));
        const auto reads = VersionReads(17, bios, state);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].data[6] | (reads[0].data[7] << 8), static_cast<int>(length));
    }

    // Entries are 20 bytes long, so offset 60 is the fourth slot. The rest is blank, and a date
    // found anywhere else would not match.
    std::string block(100, ' ');
    block.replace(60, 20, Entry("O1.00", "09/09/2009"));
    model->SetMemory(kId, 0xFF, 0, 0, Bytes(block.begin(), block.end()));
    for (auto [bios, osd] : {std::pair{0x20070812u, false}, std::pair{0x20070813u, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << bios);
        // Cleared so that a word left by an earlier read cannot pass for this one.
        net->m_OSDBIOSver[kId] = 0;
        VersionReads(17, bios);
        EXPECT_EQ(net->m_OSDBIOSver[kId], osd ? 0x20090909u : 0u);
    }
}

} // namespace
} // namespace netconn_test::date_gates_tests
