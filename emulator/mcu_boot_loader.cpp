/*
 * Plays the receiving end of a serial boot loader, fed byte by byte. OnBytes moves forward through
 * three stages: it waits for the nine-byte preamble, then for a 'U' at 9600 baud with eight data
 * bits, then gathers text records that begin with ':'. Record keeps each complete one, copies its
 * data into the flash image and builds the echo, which SetFault can spoil or suppress. Record
 * relies on the lock OnBytes holds; the other methods take it themselves.
 */
#include "zolemu/mcu_boot_loader.h"

#include <algorithm>

namespace zolemu {

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kPreamble = {0xFF, 0xFF, 0xFF, 0xE0, 0xE0, 0xE0, 0xFF, 0xFF, 0xFF};

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte of the digit pair at `at`; -1 when it is no pair of digits.
int Pair(const std::string& s, size_t at) {
    // The length test comes first, so a pair cut off by the end of the string gives -1 too. "1A"
    // gives 1 * 16 + 10 = 26.
    if (at + 1 >= s.size() || Digit(s[at]) < 0 || Digit(s[at + 1]) < 0) return -1;
    return Digit(s[at]) * 16 + Digit(s[at + 1]);
}

} // namespace

void McuBootLoader::SetFault(McuBootFault fault, int fromRecord) {
    std::lock_guard lock(m_mu);
    m_fault = fault;
    m_faultFrom = fromRecord;
}

Bytes McuBootLoader::OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) {
    std::lock_guard lock(m_mu);
    Bytes out;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (!m_entered) {
            if (baud != 57600 && !m_anyRatePreamble) continue;
            m_recent.push_back(b);
            // Slides a window over the last nine bytes, so the preamble is found even behind stray
            // bytes.
            if (m_recent.size() > kPreamble.size()) m_recent.erase(m_recent.begin());
            m_entered = m_recent == kPreamble;
            continue;
        }
        if (!m_synced) {
            if (b == 'U' && baud == 9600 && dataBits == 8) {
                m_synced = true;
                out.push_back('U');
            }
            continue;
        }
        // Every synchronisation byte is answered until the first record begins.
        if (m_records.empty() && m_record.empty() && b == 'U' && baud == 9600 && dataBits == 8) {
            out.push_back('U');
            continue;
        }
        if (m_record.empty() && b != ':') continue;
        m_record.push_back(static_cast<char>(b));
        const int n = m_record.size() >= 3 ? Pair(m_record, 1) : -1;
        if (m_record.size() >= 3 && n < 0) {
            m_record.clear(); // no record after all
            continue;
        }
        // ':' and 8 digits of count, address and type, then 2n data digits and 2 closing digits: n
        // = 1 needs 13 characters.
        if (n < 0 || m_record.size() < size_t(11 + 2 * n)) continue;
        const Bytes answer = Record(m_record);
        out.insert(out.end(), answer.begin(), answer.end());
        m_record.clear();
    }
    return out;
}

Bytes McuBootLoader::Record(const std::string& record) {
    const int index = static_cast<int>(m_records.size());
    m_records.push_back(record);
    const int n = Pair(record, 1);
    const int address = Pair(record, 3) * 256 + Pair(record, 5);
    if (Pair(record, 7) == 0)
        for (int i = 0; i < n; ++i) {
            const int at = address + i, value = Pair(record, size_t(9 + 2 * i));
            if (at >= 0 && size_t(at) < kFlashBytes && value >= 0)
                m_flash[size_t(at)] = static_cast<uint8_t>(value);
        }
    // Records count from 0: with m_faultFrom 2 the first two are answered normally and the third
    // shows the fault. The flash is already written, so a fault alters only the answer.
    const McuBootFault fault = index >= m_faultFrom ? m_fault : McuBootFault::None;
    if (fault == McuBootFault::Silent) return {};
    std::string answer;
    if (fault != McuBootFault::NoEcho) {
        answer = record;
        if (fault == McuBootFault::WrongEcho) answer[1] = answer[1] == '0' ? '1' : '0';
        if (n == 1) answer += "00";
    }
    answer += ".\r\n";
    return Bytes(answer.begin(), answer.end());
}

bool McuBootLoader::Entered() const {
    std::lock_guard lock(m_mu);
    return m_entered;
}

bool McuBootLoader::Synchronised() const {
    std::lock_guard lock(m_mu);
    return m_synced;
}

std::vector<std::string> McuBootLoader::Records() const {
    std::lock_guard lock(m_mu);
    return m_records;
}

Bytes McuBootLoader::Flash() const {
    std::lock_guard lock(m_mu);
    return m_flash;
}

} // namespace zolemu
