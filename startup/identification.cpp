// Module identification at start-up and the product mode.
#include "startup/identification.h"

#include <cstdio>
#include <cstring>

#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "moduledb/tables/name_tables.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

// These numbers select the chip in RUV_8000_Parameter; ReadRegister passes them on unchanged.
constexpr int kChipMainFpga = 2;
constexpr int kChipUpperFpga = 3;
constexpr int kChip1601 = 7;
constexpr int kChipController = 8;

void Trace(const char* format, int a, int b, int c) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    TraceDataEx(0, text, 0, nullptr, 0);
}

// One byte of a chip register; 0 when the read fails.
BYTE ReadRegister(CZOL_Net& net, int id, int sid, int chip, unsigned address, unsigned length = 1,
                  bool* ok = nullptr) {
    char buffer[8] = {};
    const int r = net.RUV_8000_Parameter(id, sid, 1, static_cast<char>(chip), address, length, buffer, 0);
    if (ok) *ok = r != 0;
    return static_cast<BYTE>(buffer[0]);
}

// Counts the set bits among the lowest four: 0x05 gives 2. Higher bits are ignored.
int BitCount4(BYTE v) {
    int n = 0;
    for (int b = 0; b < 4; ++b)
        n += (v >> b) & 1;
    return n;
}

// Keeps the module-wide option and the copy for sub-unit 0 equal; writing one of them alone would
// let them drift apart.
void SetBoardEntry(tmodule& m, int entry, BYTE value) {
    m.B_BoardOption[entry] = value;
    m.B_BoardOptionSub[0][entry] = value;
}

// The upper-board data byte of families 13, 15, 16 and the family-18 boards other than type 18.
void DecodeUpperBoard(tmodule& m, int family, BYTE state) {
    // A state of 0xFF is what a module without an upper board answers on some firmware.
    if (state == 0 || state == 0xFF) {
        SetBoardEntry(m, kSlotBoard, 0);
        m.UBMode = 0;
        return;
    }
    // For these two families bit 7 alone means the board variant without an upper board. In other
    // families the same byte goes through the full decoding below.
    if (state == 0x80 && (family == 13 || family == 18)) {
        SetBoardEntry(m, kSlotBoard, 0);
        SetBoardEntry(m, kBoardVariant, 1);
        m.BoardVariant = 1;
        m.UBMode = 0;
        return;
    }
    // For example, 0x0D has low bits 5, so kSlotDigital is capped at 4 while kUBLowBits keeps 5.
    // Bit 3 sets kUBFlag3 and bits 4 to 7 are 0; UBMode becomes 1 unless kSlotOptH is set, which
    // takes precedence.
    const BYTE low = state & 0x07;
    SetBoardEntry(m, kSlotBoard, 1);
    SetBoardEntry(m, kSlotDigital, low >= 4 ? 4 : low);
    SetBoardEntry(m, kUBLowBits, low);
    for (int bit = 3; bit <= 7; ++bit)
        SetBoardEntry(m, kUBFlag3 + bit - 3, (state >> bit) & 1);
    m.BoardVariant = (state >> 7) & 1;
    if (m.B_BoardOption[kSlotOptH])
        m.UBMode = 2;
    else if (m.B_BoardOption[kSlotDigital] != 0 && m.B_BoardOption[kUBFlag3])
        m.UBMode = 1;
    else
        m.UBMode = 0;
}

// Bit 7 sets the image count to 5 and the other seven bits give the board kind. Kinds 0 and 0x42
// leave the board entries as they were. For example, 0xC0 sets the count and gives kind 0x40, so
// the board is present, kSlotDigital is 4 and kSlotOptH is 1.
void DecodeOstrellState(CZOL_Net& net, tmodule& m, int id, BYTE state) {
    if (state & 0x80) m.B_ImageCount[0] = 5;
    const BYTE kind = state & 0x7F;
    if (kind != 0 && kind != 0x42) {
        SetBoardEntry(m, kSlotBoard, 1);
        SetBoardEntry(m, kSlotDigital, 4);
        for (int e = kUBFlag3; e <= kBoardVariant; ++e)
            SetBoardEntry(m, e, 0);
        if (kind == 0x40) SetBoardEntry(m, kSlotOptH, 1);
        m.BoardVariant = 0;
    }
    std::memset(m.UB1601Reg, 0, sizeof m.UB1601Reg);
    m.UB1601Reg[0] = ReadRegister(net, id, 0, kChip1601, 0x3002, 2);
}

// The firmware date decides which registers are read. The first limit is exclusive, the other two
// inclusive. Fields behind a limit that is not reached keep their values, except B_ModelBytes[2],
// which is set to 0.
void ReadRUV8004Options(CZOL_Net& net, tmodule& m, int id, DWORD date) {
    if (date > 0x20060313u) {
        const BYTE f1 = ReadRegister(net, id, 0, kChipMainFpga, 0xF1);
        m.MBFpgaF1Bit4 = (f1 >> 4) & 1;
        // The bit is inverted: with F1 at 0x30, bit 4 gives MBFpgaF1Bit4 as 1 and bit 5 gives
        // clock font 0. A failed read yields 0 and so clock font 1.
        m.B_ClockFont = (f1 & 0x20) ? 0 : 1;
        ReadRegister(net, id, 0, kChipUpperFpga, 0x0C);
        m.B_DelayCapable = ReadRegister(net, id, 0, kChipUpperFpga, 0x0A) & 1;
        if (date >= 0x20070713u) m.B_FeatureBits = ReadRegister(net, id, 255, kChipController, 0x49);
    }
    m.B_ModelBytes[2] = date >= 0x20070628u ? ReadRegister(net, id, 255, kChipController, 0x48) : 0;
}

// Tells IdentifyZOL8000 how many 1601 registers to read, one per sub ID from 0. A sub type not
// listed counts as four.
int OutputBoardCount(int subType) {
    switch (subType) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 8:
    case 10:
    case 12:
    case 16:
    case 18:
    case 20:
    case 64:
    case 65:
        return 2;
    case 120:
    case 121:
    case 122:
        return 1;
    default:
        return 4;
    }
}

void Widen1400() {
    for (int code : {27, 34, 35, 50}) {
        // A code without an entry in the output mode table gives a negative index and is passed
        // over.
        const int index = OutputModeIndexOfCode(code);
        if (index >= 0) G_OutputModeSize[index].width = 1400;
    }
}

// Completes a type-17 record. The state is read twice and the second answer is used; if either
// read fails, the sub type and the board entries stay as they were. For example, 0x92 splits into
// sub type 0x12 and bit 7 as 1, and sub type 18 then has two registers read.
void IdentifyZOL8000(CZOL_Net& net, tmodule& m, int link, int id) {
    BYTE first = 0, state = 0;
    if (net.RUV_GetAudioBoardState(id, &first, 0) && net.RUV_GetAudioBoardState(id, &state, 0)) {
        Trace("Nport %d ID %d GetUBData %x", link, id, state);
        m.B_SubType = state & 0x7F;
        m.AudioStateBit7 = static_cast<BYTE>(state >> 7);
        DecodeBoardState(link, id, state);
    }
    unsigned short word = 0;
    net.GetUB1601style(id, &word);
    m.B_BoardCode = word;
    std::memset(m.UB1601Reg, 0, sizeof m.UB1601Reg);
    // Sub types with bit 6 set have no board registers read; the array stays at the zeros written
    // above.
    if (m.B_SubType & 0x40) return;
    const int n = OutputBoardCount(m.B_SubType);
    for (int i = 0; i < n; ++i)
        m.UB1601Reg[i] = ReadRegister(net, id, i, kChip1601, 0x3002, 2);
}

} // namespace

void ShowStyleFailure(int id) {
    char text[64];
    std::snprintf(text, sizeof text, "Read module ID%d style failure!!", id + 1);
    MessageBox(nullptr, text, "ERROR", MB_ICONSTOP);
}

// I_Style must already be set, because it chooses the decoder. Types 17 and 18 have their own, 19
// and 20 are left alone, and the rest use the upper-board layout. Type 146 has bit 7 set over 18,
// so it misses the type-18 branch and is decoded as family 18.
void DecodeBoardState(int link, int id, BYTE state) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    if (type == 17) {
        const int subType = state & 0x7F;
        if (subType & 0x08) m.MBStyle = 255;
        m.B_GroupPerOutput = (state >> 7) & 1;
        const int slot = ApplyProductModeRule(subType);
        if (slot >= 0) SetBoardEntry(m, kSlotBoard, static_cast<BYTE>(slot));
    } else if (type == 18) {
        DecodeOstrellState(G_ZOLNet[link], m, id, state);
    } else if (type != 19 && type != 20) {
        DecodeUpperBoard(m, type & 0x7F, state);
    }
}

// Sets the program-wide product mode from one module's sub type and returns the value for
// kSlotBoard, or -1 to leave that entry alone. The order matters: 0x41 has bit 6 set, so the first
// test sets mode 1, and the next raises it to 2 and returns 1.
int ApplyProductModeRule(int s) {
    int slot = -1;
    if (s == 0x10 || s == 0x12 || s == 0x14 || (s & 0x40)) G_ProductMode = 1;
    if (s == 0x40 || s == 0x41) {
        Widen1400();
        G_ProductMode = 2;
        if (s == 0x41) slot = 1;
    }
    if (s == 0x78) {
        Widen1400();
        G_ProductMode = 3;
        slot = 1;
    }
    if (s == 0x79 || s == 0x7A) {
        Widen1400();
        G_ProductMode = 3;
        slot = 0;
    }
    return slot;
}

// Fills the module's record from the hardware. An empty or out-of-range ID gives kModuleAbsent
// without a message, while a failed read shows one and gives kIdentifyFailed. I_Style is stored
// first, since DecodeBoardState depends on it.
int IdentifyModule(int link, int id) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return kModuleAbsent;
    CZOL_Net& net = G_ZOLNet[link];
    tmodule& m = G_Module[link][id];
    const int type = net.PLOX_GetZOLStyle(id);
    m.I_Style = type;
    if (type == kEmptyStyle) return kModuleAbsent;
    const int family = type & 0x7F;

    char name[32];
    if (G_CommMode == 1 || G_CommMode == 2) {
        const DWORD ip = G_LinkIP[link];
        std::snprintf(name, sizeof name, "%d.%d.%d.%d", static_cast<int>(ip >> 24),
                      static_cast<int>((ip >> 16) & 0xFF), static_cast<int>((ip >> 8) & 0xFF),
                      static_cast<int>(ip & 0xFF));
    } else {
        std::snprintf(name, sizeof name, "%.2d", link);
    }
    G_LinkAddressText[link] = name;

    if (family == 13) G_CurGroup.singleGroup = 1;
    if (type != 20) {
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
    }
    if (type == 19) {
        bool ok = false;
        const BYTE units = ReadRegister(net, id, 255, kChipController, 0x2C, 1, &ok);
        if (!ok) {
            ShowStyleFailure(id);
            return kIdentifyFailed;
        }
        // One bit per unit: 0x05 gives a count of 2 and keeps 5 as the mask.
        m.B_SubIdCount = static_cast<BYTE>(BitCount4(units));
        m.B_SubIdMask = units;
        if (units == 0) {
            char text[64];
            std::snprintf(text, sizeof text, "Read module ID%d UB style failure!!", id + 1);
            MessageBox(nullptr, text, "ERROR", MB_ICONSTOP);
            return kIdentifyFailed;
        }
    }

    // Values from an earlier identification are cleared before decoding, because the decoders
    // below write just the fields that apply to their type.
    m.B_BoardClass = net.m_BoardClass[id];
    m.B_ClockFont = 0;
    m.AlarmGPOOption = 0;
    m.BoardVariant = 0;
    SetBoardEntry(m, kBoardVariant, 0);
    m.UBMode = 0;
    m.B_DelayCapable = 0;
    m.B_BoardCode = 0;

    if (family == 13 || family == 15 || family == 16 || family == 18 || type == 19 || type == 20) {
        BYTE state = 0;
        if (!net.RUV_GetAudioBoardState(id, &state, 0)) {
            ShowStyleFailure(id);
            return kIdentifyFailed;
        }
        Trace("Nport %d ID %d GetUBData %x", link, id, state);
        if (type != 20) m.B_SubType = state;
        if (type == 19) {
            for (int s = 0; s < m.B_SubIdCount && s < kOutputs; ++s)
                m.B_BoardOptionSub[s][kSlotBoard] = 1;
            m.B_BoardOption[kSlotBoard] = 1;
            // The state byte names the model: 16 inputs, or 32 (16 analogue and 16 digital among them).
            m.B_TEQInputCount = state == 16 ? 16 : 32;
            bool ok = false;
            const BYTE reg = ReadRegister(net, id, 0, kChipMainFpga, 0xF2, 1, &ok);
            // A failed read keeps the previous bank mode and does not fail the identification.
            if (ok) m.B_TEQBankMode = reg & 0x0F;
        } else {
            DecodeBoardState(link, id, state);
        }
    }
    if (family == 15) {
        unsigned long date = 0;
        net.GetBIOSver(id, &date);
        ReadRUV8004Options(net, m, id, static_cast<DWORD>(date));
    }
    if (type == 17) IdentifyZOL8000(net, m, link, id);
    return kModulePresent;
}

// Builds the report text from the stored record without asking the module, so IdentifyModule must
// have run before. ID 0 is shown as " ID:1 (", then the model name, then ") # ".
std::string ModuleReportText(int link, int id) {
    const tmodule& m = G_Module[link][id];
    tmodelfields f;
    f.type = m.I_Style;
    f.subType = m.B_SubType;
    f.boardVariant = m.BoardVariant;
    f.slotBoard[0] = m.B_BoardOption[kSlotBoard];
    f.slotDigital[0] = m.B_BoardOption[kSlotDigital];
    f.slotOptD[0] = m.B_BoardOption[kSlotOptD];
    f.slotOptA[0] = m.B_BoardOption[kSlotOptA];
    f.slotOptH[0] = m.B_BoardOption[kSlotOptH];
    // Without an upper board a family-15 second-variant module is named plain, whatever its options.
    f.moduleOptionBits = (f.slotBoard[0] == 1) ? m.B_ModelBytes[2] : (m.B_ModelBytes[2] & ~0x40);
    f.teqState = m.B_SubType;
    f.teqMBReg = m.B_TEQBankMode;
    f.outputCount = m.B_SubIdCount;
    std::string name;
    AppendModelName(f, 0, &name);
    if ((m.I_Style & 0x7F) == 16) name += m.B_BoardOption[kSlotBoard] == 1 ? "-8V8U" : "-16V";
    char head[24];
    std::snprintf(head, sizeof head, " ID:%d (", id + 1);
    return head + name + ") # ";
}

// Bit 7 is ignored for the old families: 137 is 9 with bit 7 set and counts as old. Type 255 sets
// neither flag. Flags are set here and not cleared, so a mixed system ends with both.
void NoteModuleFamily(int type) {
    const int family = type & 0x7F;
    if (family == 8 || family == 9 || family == 11)
        G_HasOldFamilyModule = 1;
    else if (type >= 0 && type <= 254)
        G_HasNewFamilyModule = 1;
}
