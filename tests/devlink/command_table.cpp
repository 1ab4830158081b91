/*
 * Plays one table row against two links and compares the bytes that arrive with the row's frames.
 * Run goes over TCP first, with the row's answers queued in the emulator before the call. If
 * SameOnSerial allows it, the row is repeated over the serial line, where SerialAnswer takes the
 * answers one by one from a queue guarded by a mutex. Apply must fill the link's tables before the
 * call, and the records are cleared so that only this row's frames are compared.
 */
#include "command_table.h"

#include "common/serial_line.h"

#include <algorithm>
#include <sstream>

namespace devlink_test {

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<CommandCase>& p) {
    return p.param.name;
}

Bytes Hex(const char* text) {
    Bytes out;
    std::istringstream in(text);
    std::string item;
    while (in >> item)
        out.push_back(static_cast<uint8_t>(std::stoul(item, nullptr, 16)));
    return out;
}

Bytes F(int id, int group, const Bytes& data, uint8_t trailing) {
    // Only the low four bits of the ID survive, so 255 and 15 give the same address byte: group 1
    // gives F1 for both.
    const auto a = static_cast<uint8_t>(((id & 0x0F) << 4) | (group & 0x0F));
    const auto n = static_cast<uint8_t>(data.size());
    // Seven bytes surround the data: two sync bytes, address and length each with its complement,
    // and the trailing byte.
    Bytes f(data.size() + 7);
    f[0] = 0x55;
    f[1] = 0xAA;
    f[2] = a;
    f[3] = static_cast<uint8_t>(~a);
    f[4] = n;
    f[5] = static_cast<uint8_t>(~n);
    std::copy(data.begin(), data.end(), f.begin() + 6);
    f.back() = trailing;
    return f;
}

Bytes FSum(int id, int group, const Bytes& data) {
    uint8_t sum = 0;
    for (uint8_t b : data)
        sum = static_cast<uint8_t>(sum + b);
    return F(id, group, data, sum);
}

namespace {

constexpr int kTableCom = 8;
constexpr int kTableBaud = 115200;
constexpr uint8_t kNoise = 0x33;

bool SixByteAck(uint8_t style) {
    return (style & 0x80) || style == 17 || style == 19;
}

} // namespace

bool SameOnSerial(const CommandCase& c) {
    const uint8_t s = c.board.style;
    const bool statusStyle = (s & 0x80) || (s >= 17 && s <= 20);
    // A row without answers passes, since all_of is true for an empty list. A row answered with
    // 0xFF fails for every style.
    return std::all_of(c.answers.begin(), c.answers.end(),
                       [&](int a) { return a == 1 || a == kSilent || (a == 0 && statusStyle); });
}

void CommandTable::SetUp() {
    NetLink::SetUp();
    emu.SetHandler([this](const zolemu::ReceivedFrame& f) { return status.Answer(f); });
    net.SetTrace_m_hWnd(kTraceWnd);

    line.SetHandler([this](const zolemu::ReceivedFrame& f) { return SerialAnswer(f); });
    ASSERT_TRUE(PlugSerialLine(line, kTableCom));
    ASSERT_TRUE(OpenSerialLine(serial, kTableCom, kTableBaud));
    serial.m_IsOnline = 1;
    serial.m_IP = net.m_IP; // the same trace labels on both links
    serial.SetTrace_m_hWnd(kTraceWnd);
}

void CommandTable::TearDown() {
    // The link's port is closed before the line behind it stops.
    serial.m_hComm.Close();
    line.Stop();
    NetLink::TearDown();
}

void CommandTable::Apply(CZOL_Net& link, const Board& b) {
    const int i = b.id == 255 ? 15 : b.id;
    link.m_Style[i] = b.style;
    // The firmware word and board state are written only for IDs 0 to 14, while style and board
    // class also have an entry 15, which stands for ID 255.
    if (i < 15) {
        link.m_BIOSver[i] = b.bios;
        link.m_BoardState[i] = b.boardState;
    }
    link.m_BoardClass[i] = b.boardClass;
}

std::optional<zolemu::Reply> CommandTable::SerialAnswer(const zolemu::ReceivedFrame& f) {
    std::lock_guard lock(m_answerMutex);
    int a = 1;
    // The row's own answers come first. When they are used up, `status` may answer the frame, and
    // otherwise it is acknowledged with status 1.
    if (!m_serialAnswers.empty()) {
        a = m_serialAnswers.front();
        m_serialAnswers.pop_front();
        if (a == kSilent) return zolemu::Reply{};
    } else if (auto r = status.Answer(f)) {
        return r;
    }
    Bytes bytes;
    if (m_serialStyle == 18 || m_serialStyle == 20) bytes.push_back(kNoise);
    const Bytes ack = zolemu::AckBytes(static_cast<uint8_t>(a));
    bytes.insert(bytes.end(), ack.begin(), ack.end());
    if (SixByteAck(m_serialStyle)) bytes.push_back(0);
    return zolemu::ReplyOf(bytes);
}

std::vector<Bytes> CommandTable::Received(size_t n) {
    if (n > 0) emu.WaitFrames(n, kWaitMs);
    // The exact comparison must also catch surplus frames, so a short wait follows the expected
    // count. When nothing is expected there is no arrival to wait for, and the pause is longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(n > 0 ? 10 : 40));
    std::vector<Bytes> out;
    for (const auto& f : emu.Frames())
        out.push_back(f.raw);
    return out;
}

void CommandTable::CheckLine(const CommandCase& c, const CZOL_Net& link) {
    if (c.line.empty()) return;
    std::string text = c.line;
    if (const auto at = text.find("%IP%"); at != std::string::npos) text.replace(at, 4, link.m_IP);
    EXPECT_TRUE(HookLog::Get().HasTraceLine(text)) << "missing trace line: " << text;
}

void CommandTable::RunTcp(const CommandCase& c) {
    SCOPED_TRACE("over TCP");
    Apply(net, c.board);
    emu.ClearRecords();
    HookLog::Get().Clear();
    // Queued before the call, because the call itself waits for the acknowledgements.
    for (int a : c.answers)
        emu.QueueReply(zolemu::ReplyOf(a == kSilent ? Bytes{} : zolemu::AckBytes(static_cast<uint8_t>(a))));
    EXPECT_EQ(c.call(net), c.result);
    EXPECT_EQ(Received(c.frames.size()), c.frames);
    CheckLine(c, net);
}

void CommandTable::RunSerial(const CommandCase& c) {
    SCOPED_TRACE("over a serial line");
    Apply(serial, c.board);
    {
        // The lock ends with this block, before the call: SerialAnswer needs the same mutex to
        // reply while the call is waiting.
        std::lock_guard lock(m_answerMutex);
        m_serialAnswers.assign(c.answers.begin(), c.answers.end());
        m_serialStyle = c.board.style;
    }
    line.ClearRecords();
    HookLog::Get().Clear();
    EXPECT_EQ(c.call(serial), c.result);
    if (!c.frames.empty()) line.WaitFrames(c.frames.size(), kWaitMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.frames.empty() ? 40 : 10));
    std::vector<Bytes> frames;
    for (const auto& f : line.Frames())
        frames.push_back(f.raw);
    EXPECT_EQ(frames, c.frames);
    CheckLine(c, serial);
}

void CommandTable::Run(const CommandCase& c) {
    SCOPED_TRACE(c.name);
    RunTcp(c);
    if (SameOnSerial(c)) RunSerial(c);
}

} // namespace devlink_test
