// Table runner for command families: each row sets up a module, makes one call, and checks the
// frames the emulator received, the result and (optionally) the per-command trace line. Every row
// runs twice: over loopback TCP to the module emulator, then over a pseudo-terminal to the serial
// device, where the acknowledgements come as a module on a COM port sends them (six bytes for the
// styles that add one, a noise byte first for the styles 18 and 20 whose wait resynchronises);
// see SameOnSerial for the rows that run over TCP only.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "zolemu/serial_module.h"
#include "zolemu/status_answers.h"

namespace devlink_test {

constexpr int kSilent = -1; // no answer to that frame

// The module a row talks to, written into the link object's tables.
struct Board {
    int id = 2;
    uint8_t style = 3;
    uint32_t bios = 0;
    uint8_t boardState = 0;
    uint8_t boardClass = 1;
};

struct CommandCase {
    const char* name;
    Board board;
    std::function<int(CZOL_Net&)> call;
    std::vector<Bytes> frames; // expected on the wire, in order
    int result;
    std::vector<int> answers = {}; // acknowledgement status per frame (kSilent: none); default 1
    std::string line = {};         // a per-command trace line that must be sent ("%IP%" = link address)
};

// Whether a row means the same over a serial line. The serial wait gives 1 for any acknowledgement
// of most styles and the status unsigned for the others, so rows answered with a refusal run over
// TCP only, except status 0 to the styles whose serial wait reports it.
bool SameOnSerial(const CommandCase& c);

void PrintTo(const CommandCase& c, std::ostream* os);
// Test names of a table: the rows' names.
std::string CaseName(const ::testing::TestParamInfo<CommandCase>& p);

// "55 AA 2F D0" -> bytes.
Bytes Hex(const char* text);
// The expected frame: 55 AA A ~A N ~N data trailing with A = ((id & 15) << 4) | group.
Bytes F(int id, int group, const Bytes& data, uint8_t trailing);
// The same frame with the trailing byte the sum of the data bytes.
Bytes FSum(int id, int group, const Bytes& data);

class CommandTable : public NetLink {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the board into a link object's tables.
    static void Apply(CZOL_Net& link, const Board& b);
    void Apply(const Board& b) { Apply(net, b); }
    // Runs one row over both links and checks it.
    void Run(const CommandCase& c);
    // Frames received since the last ClearRecords, after at least `n` arrived (or a short settle).
    std::vector<Bytes> Received(size_t n);

    zolemu::StatusAnswers status;
    CZOL_Net serial; // the link object of the serial run: state a test gives `net` for a row goes here too

  private:
    void RunTcp(const CommandCase& c);
    void RunSerial(const CommandCase& c);
    void CheckLine(const CommandCase& c, const CZOL_Net& link);
    std::optional<zolemu::Reply> SerialAnswer(const zolemu::ReceivedFrame& f);

    zolemu::SerialModule line{{0, zolemu::LineRole::Modules}}; // every rate
    std::mutex m_answerMutex;
    std::deque<int> m_serialAnswers; // the row's acknowledgement statuses still to send
    uint8_t m_serialStyle = 0;       // style of the row's module
};

} // namespace devlink_test
