#include "wall_module.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace zolemu {

namespace {

constexpr uint8_t kChipVersions = 0xFF;  // the version block of types 17 and 19
constexpr uint8_t kChipController = 8;   // the controller's registers: 0x2C lists a TEQ-8000's outputs
constexpr uint8_t kChipBoardVersion = 6; // page 0x41: the RUV-8004's second main-board version entry
constexpr uint32_t kTEQUnitsRegister = 0x2C;
constexpr uint16_t kBitmapLabelWord = 0x6730;
constexpr size_t kStateBlockBytes = 28; // decoder states 1-4 and the 24 meter values of family 15

// A date word whose hex digits read as a date: 0x19900101 to 0x20991231.
bool DateWord(const std::string& text, uint32_t& out) {
    if (text.size() != 10 || text.compare(0, 2, "0x") != 0 ||
        !std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int year = std::stoi(text.substr(2, 4)), month = std::stoi(text.substr(6, 2)),
              day = std::stoi(text.substr(8, 2));
    if (year < 1990 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    out = static_cast<uint32_t>(std::stoul(text.substr(2), nullptr, 16));
    return true;
}

// Option names and the board state bits they set on the kinds whose board state is their audio board's.
struct StateOption {
    const char* name;
    uint8_t set, clear;
};
constexpr StateOption kStateOptions[] = {
    {"audio", 0x01, 0x00},  {"input1", 0x01, 0x06}, {"input2", 0x02, 0x05}, {"input3", 0x03, 0x04},
    {"input4", 0x04, 0x03}, {"input5", 0x05, 0x02}, {"input6", 0x06, 0x01}, {"input7", 0x07, 0x00},
    {"opt-d", 0x10, 0x00},  {"opt-a", 0x20, 0x00},  {"opt-h", 0x40, 0x00},  {"opt-p", 0x80, 0x00},
};
// Options of the ZOL-8000: the label word of the bitmap labels and the main-board style of its version
// block, the background picture store of the Halvard 4H.
constexpr const char* kBlockOptions[] = {"bmp-labels", "mb-x", "mb-y", "mb-z", "pictures"};

const StateOption* StateOptionNamed(const std::string& name) {
    for (const StateOption& o : kStateOptions)
        if (name == o.name) return &o;
    return nullptr;
}

bool AudioBoardState(uint8_t style) {
    const int family = style & 0x7F;
    return family == 13 || family == 15 || family == 16 || family == 18;
}

// One 20-character version entry: letter, version number (its last two characters given), date.
std::string Entry(char letter, const std::string& tail, uint32_t date) {
    std::string e = std::string(1, letter) + "1.00." + tail + " " + DateText(date) + " ";
    if (letter == 'N') e[1] = '5';
    return e;
}

} // namespace

bool ParseNumber(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

std::string DateText(uint32_t date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X/%04X", (date >> 8) & 0xFF, date & 0xFF, date >> 16);
    return text;
}

bool TakeModuleSetting(const std::string& name, const std::string& value, ModuleSettings& s,
                       std::string& error) {
    int v = 0;
    if (name == "date") {
        if (!DateWord(value, s.date)) return error = "date 0xYYYYMMDD expected: " + value, false;
    } else if (name == "subtype") {
        if (!ParseNumber(value, 0, 255, v)) return error = "subtype 0-255 expected", false;
        s.subType = v;
    } else if (name == "board-state") {
        if (!ParseNumber(value, 0, 255, v)) return error = "board-state 0-255 expected", false;
        s.boardState = v;
    } else if (name == "sub-ids") {
        if (!ParseNumber(value, 1, 14, v)) return error = "sub-ids 1-14 expected", false;
        s.subIds = v;
    } else if (name == "signals") {
        std::stringstream list(value);
        std::string t;
        while (std::getline(list, t, ',')) {
            if (!ParseNumber(t, 0, 255, v) || s.signals.size() == 4)
                return error = "signals: up to four bytes 0-255 expected", false;
            s.signals.push_back(static_cast<uint8_t>(v));
        }
    } else if (name == "state") {
        std::stringstream list(value);
        std::string t;
        while (std::getline(list, t, ',')) {
            if (!ParseNumber(t, 0, 255, v) || s.state.size() == kStateBlockBytes)
                return error = "state: up to 28 bytes 0-255 expected", false;
            s.state.push_back(static_cast<uint8_t>(v));
        }
    } else if (name == "registers") {
        std::stringstream list(value);
        std::string t;
        while (std::getline(list, t, ',')) {
            // CHIP/SUB-ID/ADDRESS=BYTE
            const size_t a = t.find('/'), b = t.find('/', a + 1), e = t.find('=');
            int chip = 0, sid = 0, address = 0, byte = 0;
            if (a == std::string::npos || b == std::string::npos || e == std::string::npos || e < b ||
                !ParseNumber(t.substr(0, a), 0, 255, chip) ||
                !ParseNumber(t.substr(a + 1, b - a - 1), 0, 255, sid) ||
                !ParseNumber(t.substr(b + 1, e - b - 1), 0, 0xFFFF, address) ||
                !ParseNumber(t.substr(e + 1), 0, 255, byte))
                return error = "registers: CHIP/SUB-ID/ADDRESS=BYTE expected: " + t, false;
            s.registers.push_back({static_cast<uint8_t>(chip),
                                   static_cast<uint8_t>(sid),
                                   static_cast<uint32_t>(address),
                                   {static_cast<uint8_t>(byte)}});
        }
    } else if (name == "options") {
        std::stringstream list(value);
        std::string o;
        while (std::getline(list, o, ',')) {
            if (!StateOptionNamed(o) &&
                std::find(std::begin(kBlockOptions), std::end(kBlockOptions), o) == std::end(kBlockOptions))
                return error = "unknown option " + o, false;
            s.options.push_back(o);
        }
    } else {
        return error = "unknown module setting " + name, false;
    }
    return true;
}

namespace {

// A ZOL-8000's input signals as the Set offset dialog reads them: per image a 1024 x 768 VGA signal
// text (V total 806, T 1344, S 100) and its 17-byte signal block; per computer port the V total
// register of the 1601 chip.
void AddSignalMemory(BoardModule& m) {
    constexpr uint8_t kChipSignalText = 0x80, kChipSignalBlock = 0xFC, kChip1601 = 7;
    auto words = [](std::initializer_list<int> values) {
        std::vector<uint8_t> out;
        for (int v : values)
            out.push_back(static_cast<uint8_t>(v & 0xFF)), out.push_back(static_cast<uint8_t>(v >> 8));
        return out;
    };
    for (uint8_t image = 0; image < 8; ++image) {
        std::vector<uint8_t> text(46, 0);
        const std::string kind = "VGA 1024x768@60Hz";
        std::copy(kind.begin(), kind.end(), text.begin());
        const auto totals = words({806, 1344, 100});
        std::copy(totals.begin(), totals.end(), text.begin() + 36);
        m.memory.push_back({kChipSignalText, image, 0, text});
        auto block = words({296, 1344, 35, 1024, 768, 256, 256, 256});
        block.push_back(0);
        m.memory.push_back({kChipSignalBlock, image, 0, block});
    }
    for (uint8_t port = 0; port < 4; ++port)
        m.memory.push_back({kChip1601, port, 0x3192, words({806})});
}

} // namespace

bool ApplyModuleSettings(const ModuleSettings& s, BoardModule& m, std::string& error) {
    const int family = m.style & 0x7F;
    const bool zol8000 = m.style == 17;
    // A ZOL-8000 keeps its sub-type in the low seven bits of the state byte; on the other kinds the
    // console takes the whole byte as the sub-type.
    if (s.subType && s.boardState && !zol8000)
        return error = "subtype and board-state are one byte on style " + std::to_string(m.style), false;
    if (s.subType && zol8000 && *s.subType > 0x7F) return error = "a style-17 subtype is 0-127", false;
    int state = s.boardState.value_or(0);
    if (s.subType) state = zol8000 ? (state & 0x80) | *s.subType : *s.subType;

    char mbStyle = '0';
    bool bitmapLabels = false;
    for (const std::string& o : s.options) {
        if (const StateOption* bits = StateOptionNamed(o)) {
            if (!AudioBoardState(m.style) && !(zol8000 && o == "opt-p"))
                return error = "option " + o + " is not one of style " + std::to_string(m.style), false;
            state = (state & ~bits->clear) | bits->set;
        } else if (!zol8000) {
            return error = "option " + o + " is a style-17 option", false;
        } else if (o == "bmp-labels") {
            bitmapLabels = true;
        } else if (o == "pictures") {
            m.pictureStore = "KV-Halvard-4H-BACKGROUND.osd";
        } else {
            mbStyle = o.back();
        }
    }
    m.boardState = static_cast<uint8_t>(state);
    // The signal query's status bytes: the four types, then the mask byte.
    if (!s.signals.empty()) {
        m.signalStatus = s.signals;
        m.signalStatus.resize(5, 0);
    }
    m.stateBlock = s.state;

    const std::string label = bitmapLabels
                                  ? std::string{char(kBitmapLabelWord >> 8), char(kBitmapLabelWord & 0xFF)}
                                  : std::string("00");
    m.versionText = Entry('N', "01", s.date) + Entry('M', std::string("0") + mbStyle, s.date) +
                    Entry('O', "00", s.date) + Entry('D', "00", s.date) + Entry('U', label, s.date);
    const std::vector<uint8_t> text(m.versionText.begin(), m.versionText.end());
    if (zol8000 || m.style == 19) m.memory.push_back({kChipVersions, 0, 0, text});
    if (zol8000) AddSignalMemory(m);
    if (family == 15)
        m.memory.push_back(
            {kChipBoardVersion, 0x41, 4, std::vector<uint8_t>(text.begin() + 20, text.begin() + 40)});
    if (m.style == 19)
        m.memory.push_back(
            {kChipController, 255, kTEQUnitsRegister, {static_cast<uint8_t>((1 << m.outputs) - 1)}});
    m.memory.insert(m.memory.end(), s.registers.begin(), s.registers.end());
    return true;
}

} // namespace zolemu
