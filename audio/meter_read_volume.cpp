// Read Volume: one reading of the module's level block, each bar meter's level code turned into dBu
// by the VU or PPM table, shown in a message box.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "audio/analog_meter_wnd.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"

namespace {

using LevelPair = std::pair<int, int>; // level code, dBu

// Both tables must stay in ascending order of level code, because `Lookup` finds the neighbours of
// a code by walking adjacent entries.
constexpr std::array<LevelPair, 11> kVU{{{0, -20},
                                         {25, -18},
                                         {50, -16},
                                         {95, -12},
                                         {118, -10},
                                         {140, -9},
                                         {164, -8},
                                         {189, -7},
                                         {205, -6},
                                         {232, -5},
                                         {254, -4}}};
constexpr std::array<LevelPair, 40> kPPM{
    {{0, -39},   {33, -38},  {50, -37},  {63, -36},  {72, -35},  {81, -34},  {91, -33},  {95, -32},
     {100, -31}, {104, -30}, {109, -29}, {114, -28}, {118, -27}, {127, -26}, {132, -25}, {136, -24},
     {142, -23}, {145, -22}, {150, -21}, {154, -20}, {158, -19}, {163, -18}, {168, -17}, {174, -16},
     {177, -15}, {184, -14}, {191, -13}, {195, -12}, {200, -11}, {204, -10}, {209, -9},  {214, -8},
     {223, -7},  {227, -6},  {232, -5},  {236, -4},  {241, -3},  {245, -2},  {250, -1},  {254, 0}}};

constexpr int kLevelChip = 8;
constexpr unsigned kLevelAddress = 394;
constexpr unsigned kLevelBytes = 256;

// The dBu of code u: an equal code, else the nearer neighbour (the higher one when both are as near).
template <size_t N> std::optional<int> Lookup(const std::array<LevelPair, N>& table, int u) {
    // In the VU table code 100 lies 5 above 95 and 18 below 118, so it gives -12. Code 152 is 12
    // away from both 140 and 164 and takes the higher entry, -8. A code outside the table's range
    // gives no value.
    for (size_t i = 0; i < N; ++i) {
        if (table[i].first == u) return table[i].second;
        if (i + 1 < N && table[i].first < u && u < table[i + 1].first)
            return u - table[i].first < table[i + 1].first - u ? table[i].second : table[i + 1].second;
    }
    return std::nullopt;
}

} // namespace

void W_AnalogMeterWnd::OnReadVolume() {
    // The buffer starts zeroed, so a byte that the read leaves alone ends up as N.A below.
    std::array<char, kLevelBytes> levels{};
    G_ZOLNet[m_nLink].RUV_8000_Parameter(m_nID, 255, 1, kLevelChip, kLevelAddress, kLevelBytes, levels.data(),
                                         0);
    // Of these two bits, 0 selects the VU table, 4 the PPM table and 8 the PPM table lowered by
    // 18; with both set no table applies and the meter shows N.A.
    const int ballistics = Header().Ballistics & 0x0C;
    const bool unreadable = m_LabelInfo[50] != 0;
    std::string text;
    char entry[48];
    for (int p = 1; p <= MeterCount(); ++p) {
        const teq::tmeter& m = Meter(p - 1);
        // Skipped meters still use up their number, so the list keeps the meters' real positions.
        // A skipped sixth meter also skips its line break.
        if ((m.control & 7) != 0) continue;
        std::optional<int> dBu;
        // The cast matters where `char` is signed: 200 would otherwise read as -56. The stored
        // byte is one above the table code, so 0 becomes -1, which no table holds.
        const int u = static_cast<unsigned char>(levels[m.MeterID]) - 1;
        if (!unreadable && ballistics == 0) dBu = Lookup(kVU, u);
        if (!unreadable && (ballistics == 4 || ballistics == 8)) dBu = Lookup(kPPM, u);
        // Code 200 reads -11 in the PPM table and is shown as -29.
        if (dBu && ballistics == 8) *dBu -= 18;
        if (dBu)
            std::snprintf(entry, sizeof entry, "Meter %d : %d \t", p, *dBu);
        else
            std::snprintf(entry, sizeof entry, "Meter %d : N.A \t", p);
        text += entry;
        if (p % 6 == 0) text += "\n";
    }
    MessageBox(&m_Wnd, text, "Result (dBu)", MB_OK);
}
