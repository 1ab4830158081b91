// The Set offset dialog's module commands: signal information, signal block, 1601 registers, the
// EEPROM value commands and the trace of the values.
#include <cstdio>
#include <cstring>

#include "adjust/set_offset.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr int kSignalTextLength = 46;
constexpr char kChipSignalText = char(0x80), kChipSignalBlock = char(0xFC), kChip1601 = 7;

int Word(const BYTE* p) {
    return p[0] | (p[1] << 8);
}

} // namespace

// The 46-byte text is taken as far as its first NUL within those bytes, never beyond them.
bool D_SetOffset::ReadSignalText(std::string* text, int* vTotal, int* hTotal, int* sWord) const {
    BYTE reply[kSignalTextLength] = {};
    const int got = G_ZOLNet[m_Link].RUV_8000_Parameter(m_ID, m_Image, 1, kChipSignalText, 0,
                                                        kSignalTextLength, reinterpret_cast<char*>(reply), 0);
    *text = std::string(reinterpret_cast<const char*>(reply),
                        strnlen(reinterpret_cast<const char*>(reply), kSignalTextLength));
    *vTotal = Word(reply + 36);
    *hTotal = Word(reply + 38);
    *sWord = Word(reply + 40);
    return got == 1;
}

// The reply's status: 1 taken, 0 no answer, negative refused.
bool D_SetOffset::ReadSignalBlock() {
    return G_ZOLNet[m_Link].RUV_8000_Parameter(m_ID, m_Image, 1, kChipSignalBlock, 0, m_BlockLength,
                                               reinterpret_cast<char*>(Block().Bytes), 0) > 0;
}

bool D_SetOffset::WriteSignalBlock() {
    return G_ZOLNet[m_Link].RUV_8000_Parameter(m_ID, m_Image, 0, kChipSignalBlock, 0, m_BlockLength,
                                               reinterpret_cast<char*>(Block().Bytes), 0) > 0;
}

int D_SetOffset::ReadRegister(unsigned address) const {
    BYTE value[2] = {};
    G_ZOLNet[m_Link].RUV_8000_Parameter(m_ID, m_ComputerPort, 1, kChip1601, address, 2,
                                        reinterpret_cast<char*>(value), 0);
    return Word(value);
}

// Product mode 3 addresses the default of every image ([1, 2]).
bool D_SetOffset::SendEEPROM(int action) const {
    BYTE payload[2] = {BYTE(m_Image), BYTE(action)};
    if (G_ProductMode == 3 && action == 2) payload[0] = 1;
    return G_ZOLNet[m_Link].RUV_ANY(m_ID, 3, payload, BYTE(G_V.G_nSID)) > 0;
}

void D_SetOffset::Trace() const {
    const int* v = m_Value;
    char line[400];
    std::snprintf(
        line, sizeof line,
        "VGA Parameter \n\tHS-\tVS-\tW-\tH-\tHT-\tR-\tG-\tB \n\t%x \t%x \t%x \t%x \t%x \t%x \t%x \t%x "
        "\n\t%d \t%d \t%d \t%d \t%d \t%d \t%d \t%d ",
        v[kHStart], v[kVStart], v[kWidth], v[kHeight], v[kHTotal], v[kGainRed], v[kGainGreen], v[kGainBlue],
        v[kHStart], v[kVStart], v[kWidth], v[kHeight], v[kHTotal], v[kGainRed], v[kGainGreen], v[kGainBlue]);
    TraceDataEx(0, line, 0, nullptr, 0);
}
