// Table runner for command families: each row sets up a module, makes one call, and checks the
// frames the emulator received, the result and (optionally) the per-command trace line.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "link_fixture.h"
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
    // Writes the board into the link object's tables.
    void Apply(const Board& b);
    // Runs one row and checks it.
    void Run(const CommandCase& c);
    // Frames received since the last ClearRecords, after at least `n` arrived (or a short settle).
    std::vector<Bytes> Received(size_t n);

    zolemu::StatusAnswers status;
};

} // namespace devlink_test
