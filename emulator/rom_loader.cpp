/*
 * Plays a ROM loader at the far end of a serial line. OnBytes() takes what the PC wrote and
 * returns the answer; a byte is either a reset or goes to Byte(), which stores it as image data,
 * ignores it while the firmware runs, or collects it into a command for Line(). A reset ends a
 * running load and stores the image in the selected bank. The script makes chosen answers fail,
 * and the public methods share one mutex, so the inner ones run with it held.
 */
#include "zolemu/rom_loader.h"

#include <cstdio>

#include "crc16_arc.h"

namespace zolemu {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kCR = 0x0D;
constexpr auto kQuiet = std::chrono::milliseconds(150);
constexpr size_t kResetAnswer = 203;
const std::string kPrompt = "\r\n\r\n>";

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A bank number of a select or erase command: "0" or "40".."45"; -1 for anything else.
int BankOf(const std::string& digits) {
    if (digits == "0") return 0;
    // The digits are read as hexadecimal: "45" gives 0x45, which is 69.
    if (digits.size() == 2 && digits[0] == '4' && digits[1] >= '0' && digits[1] <= '5')
        return 0x40 + digits[1] - '0';
    return -1;
}

} // namespace

void RomLoader::SetScript(const RomLoaderScript& script) {
    std::lock_guard lock(m_mu);
    m_script = script;
}

void RomLoader::OnPulse() {
    std::lock_guard lock(m_mu);
    m_pulse = true;
}

Bytes RomLoader::OnBytes(const uint8_t* bytes, size_t count, int, int) {
    std::lock_guard lock(m_mu);
    const auto now = std::chrono::steady_clock::now();
    // The first bytes ever received count as coming after a quiet time.
    const bool quiet = m_last == std::chrono::steady_clock::time_point{} || now - m_last >= kQuiet;
    m_last = now;
    Bytes out;
    for (size_t i = 0; i < count; ++i) {
        // A CR resets after a pulse at any place, or, with quiet resets on, as the first byte of a
        // read after 150 ms of silence. This is tested before the mode, so a CR inside image data
        // can end a load as well.
        const bool reset = bytes[i] == kCR && (m_pulse || (m_quietReset && i == 0 && quiet));
        const Bytes answer = reset ? Reset() : Byte(bytes[i]);
        out.insert(out.end(), answer.begin(), answer.end());
    }
    return out;
}

void RomLoader::EndData() {
    if (m_mode != Mode::Data) return;
    m_exchange.push_back("data " + std::to_string(m_data.size()));
    m_afterLoad = true;
    // With no bank selected the image is dropped and only its size stays in the exchange.
    if (m_selected >= 0) m_banks[m_selected] = m_data;
    m_data.clear();
}

Bytes RomLoader::Reset() {
    // One pulse is good for one reset; the next CR is an ordinary byte again.
    m_pulse = false;
    // Must come before the mode changes, because EndData() does nothing outside data mode.
    EndData();
    m_exchange.push_back("reset");
    ++m_resets;
    m_line.clear();
    m_awaitingY.clear();
    m_startPending = false;
    // A count of 0 leaves resets unanswered, a positive one is used up reset by reset, and a
    // negative one answers them without limit.
    if (m_script.answeredResets == 0) {
        m_mode = Mode::Firmware;
        return {};
    }
    if (m_script.answeredResets > 0) --m_script.answeredResets;
    m_mode = Mode::Command;
    // As long as the PC reads, so that its read ends with the prompt rather than after its wait.
    std::string banner = "\r\nDS80C400 Silicon Software - ROM loader\r\n";
    // The prompt has 5 characters, so the banner is padded with spaces to 198 and the whole answer
    // has 203.
    banner.resize(kResetAnswer - kPrompt.size(), ' ');
    return Text(banner + kPrompt);
}

Bytes RomLoader::Byte(uint8_t b) {
    if (m_mode == Mode::Data) {
        m_data.push_back(b);
        return {};
    }
    if (m_mode == Mode::Firmware) return {};
    // Y confirms only at the start of a line and only while an erase waits; inside a line it is an
    // ordinary character.
    if (b == 'Y' && m_line.empty() && !m_awaitingY.empty()) {
        const std::string erase = m_awaitingY;
        m_awaitingY.clear();
        m_exchange.push_back("Y");
        if (erase.size() == 2 && erase[0] == '4') {
            m_banks.erase(BankOf(erase));
            m_erased.push_back(erase);
            return Text("\r\nY" + kPrompt);
        }
        std::string answer = "\r\nErase Bank " + erase + " Done";
        // Padded to 21 characters, so that with the 5 of the prompt, or of the failing "?" ending,
        // the answer has 26.
        answer.resize(26 - kPrompt.size(), ' ');
        if (m_script.badErases > 0) {
            --m_script.badErases;
            return Text(answer + "\r\n\r\n?");
        }
        m_erased.push_back(erase);
        return Text(answer + kPrompt);
    }
    if (b == 'Y' && m_line.empty()) return {}; // a confirmation with nothing to confirm
    if (b != kCR) {
        // Of "C 0 0FFF" only the first four characters, "C 0 ", are echoed; the digits are taken
        // silently.
        m_line.push_back(static_cast<char>(b));
        // The start command and the CRC command are echoed as typed.
        if (m_line == "E" || (m_line[0] == 'C' && m_line.size() <= 4)) return {b};
        return {};
    }
    const std::string line = m_line;
    m_line.clear();
    return Line(line);
}

Bytes RomLoader::Line(const std::string& line) {
    if (line.empty()) return Text(kPrompt);
    m_exchange.push_back(line);
    if (line == "E") {
        m_mode = Mode::Firmware;
        m_started = true;
        return {kCR};
    }
    if (line.size() == 3 && line[0] == 'Z' && BankOf(line.substr(1)) >= 0x40) {
        m_awaitingY = line.substr(1);
        return Text("\r\nErase bank " + line.substr(1) + "? ");
    }
    if (line.size() == 4 && line.rfind("Z A", 0) == 0) {
        m_awaitingY = "A" + line.substr(3);
        return {};
    }
    if (line == "Z B0") {
        m_awaitingY = "B0";
        return {};
    }
    if (line[0] == 'B' && BankOf(line.substr(1)) >= 0) {
        m_selected = BankOf(line.substr(1));
        // After a load the PC reads 8 bytes for either select: bank 0's answer is one longer then.
        const std::string head = m_afterLoad && m_selected == 0 ? "\n" + line : line;
        m_afterLoad = false;
        if (m_script.badSelects > 0) {
            --m_script.badSelects;
            return Text(head + "\r\n\r\n?");
        }
        return Text(head + kPrompt);
    }
    if (line == "T1 0 0") {
        // From here bytes are collected as image data until a reset; no length is announced.
        m_mode = Mode::Data;
        m_data.clear();
        return Text("T1 0 0\r\n");
    }
    unsigned end = 0;
    char tail = 0;
    // The size test and the trailing %c, which must find nothing, let through exactly four hex
    // digits. "C 0 0FFF" sets end to 4095, and the CRC covers 4096 bytes.
    if (line.size() == 8 && std::sscanf(line.c_str(), "C 0 %4X%c", &end, &tail) == 1) {
        // Works on a copy, so filling up to the asked length with FF leaves the stored bank as it
        // was loaded.
        Bytes bank = m_selected >= 0 && m_banks.count(m_selected) ? m_banks[m_selected] : Bytes{};
        if (bank.size() < end + 1u) bank.resize(end + 1u, 0xFF);
        uint16_t crc = Crc16Arc(bank.data(), end + 1u);
        if (m_script.wrongCrcs > 0) {
            --m_script.wrongCrcs;
            ++crc;
        }
        char text[8];
        std::snprintf(text, sizeof text, "%04X", crc);
        return Text(std::string("\r\nCRC16 = 0x") + text + "\r\n>");
    }
    return Text("\r\nERROR" + kPrompt);
}

std::vector<std::string> RomLoader::Exchange() const {
    std::lock_guard lock(m_mu);
    return m_exchange;
}

std::map<int, std::vector<uint8_t>> RomLoader::Banks() const {
    std::lock_guard lock(m_mu);
    return m_banks;
}

std::vector<std::string> RomLoader::ErasedBanks() const {
    std::lock_guard lock(m_mu);
    return m_erased;
}

bool RomLoader::Started() const {
    std::lock_guard lock(m_mu);
    return m_started;
}

int RomLoader::Resets() const {
    std::lock_guard lock(m_mu);
    return m_resets;
}

} // namespace zolemu
