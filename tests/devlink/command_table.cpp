#include "command_table.h"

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
    const auto a = static_cast<uint8_t>(((id & 0x0F) << 4) | (group & 0x0F));
    const auto n = static_cast<uint8_t>(data.size());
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

void CommandTable::SetUp() {
    NetLink::SetUp();
    emu.SetHandler([this](const zolemu::ReceivedFrame& f) { return status.Answer(f); });
    net.SetTrace_m_hWnd(kTraceWnd);
}

void CommandTable::Apply(const Board& b) {
    const int i = b.id == 255 ? 15 : b.id;
    net.m_Style[i] = b.style;
    if (i < 15) {
        net.m_BIOSver[i] = b.bios;
        net.m_BoardState[i] = b.boardState;
    }
    net.m_BoardClass[i] = b.boardClass;
}

std::vector<Bytes> CommandTable::Received(size_t n) {
    if (n > 0) emu.WaitFrames(n, kWaitMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(n > 0 ? 10 : 40));
    std::vector<Bytes> out;
    for (const auto& f : emu.Frames())
        out.push_back(f.raw);
    return out;
}

void CommandTable::Run(const CommandCase& c) {
    SCOPED_TRACE(c.name);
    Apply(c.board);
    emu.ClearRecords();
    HookLog::Get().Clear();
    for (int a : c.answers)
        emu.QueueReply(zolemu::ReplyOf(a == kSilent ? Bytes{} : zolemu::AckBytes(static_cast<uint8_t>(a))));
    EXPECT_EQ(c.call(net), c.result);
    EXPECT_EQ(Received(c.frames.size()), c.frames);
    if (!c.line.empty()) {
        std::string line = c.line;
        if (const auto at = line.find("%IP%"); at != std::string::npos) line.replace(at, 4, net.m_IP);
        EXPECT_TRUE(HookLog::Get().HasTraceLine(line)) << "missing trace line: " << line;
    }
}

} // namespace devlink_test
