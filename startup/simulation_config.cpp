// The simulation table: text configuration rows, the binary "Simulator.ini", and the user's choice
// between the two in the Simulation dialog.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "moduledb/tables/globals.h"
#include "params/simulation_folders.h"
#include "platform/user_dialogs.h"
#include "startup/glimmerly_app.h"
#include "startup/simulation.h"
#include "startup/startup_trace.h"

// Fills the simulation table, a byte header plus an array of module records, from one of two
// sources that the user picks in a dialog. A text file is cut at each CR LF and parsed row by row;
// a binary file is copied in as a header followed by records of one stride. Both loaders clear the
// table first and leave the group's first row and its row count in the header, where the simulated
// start-up looks them up. A failed load can leave the table partly filled, so callers must test
// the result before they read it.
BYTE G_SimHeader[kSimHeaderSize] = {};
tsimmodule G_SimModule[kSimModuleRows] = {};

namespace {

bool EqualNoCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The columns of a row: commas end a column within the first nine, the tenth takes the rest.
std::vector<std::string> SplitColumns(const std::string& row) {
    std::vector<std::string> columns;
    std::size_t at = 0;
    while (columns.size() < 9) {
        const std::size_t comma = row.find(',', at);
        if (comma == std::string::npos) break;
        columns.push_back(row.substr(at, comma - at));
        at = comma + 1;
    }
    // When the row ends in a comma, at equals the row's length and substr gives an empty column
    // instead of throwing.
    columns.push_back(row.substr(at));
    // ParseSimulatorCfg indexes columns 0 to 9 without checking, so a short row is padded: three
    // columns in the text give seven empty ones behind them.
    columns.resize(10);
    return columns;
}

// A dotted IPv4 address as a value with the first number in the high byte.
DWORD DottedAddress(const std::string& text) {
    DWORD value = 0;
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const DWORD part = static_cast<DWORD>(std::atoi(text.c_str() + at)) & 0xFF;
        value = (value << 8) | part;
        const std::size_t dot = text.find('.', at);
        if (dot == std::string::npos) {
            // Missing trailing numbers count as zero. "1.2" stops at i = 1 with 0x0102 and is
            // shifted by 16 bits to 0x01020000.
            value <<= 8 * (3 - i);
            break;
        }
        at = dot + 1;
    }
    return value;
}

// The model entry that a name matches (the last match wins); -1 for none.
int FindModel(const std::string& name) {
    int found = -1;
    for (int i = 0; i < kModuleModelCount; ++i)
        if (name == G_ModuleModelName2[i] || name == G_ModuleModelFileName[i]) found = i;
    return found;
}

void Warn(const std::string& text) {
    MessageBox(nullptr, text, "WARNING", MB_OK | MB_ICONEXCLAMATION);
}

void ClearTable() {
    std::memset(G_SimHeader, 0, sizeof G_SimHeader);
    std::memset(G_SimModule, 0, sizeof G_SimModule);
}

} // namespace

BOOL ParseSimulatorCfg(tsimmodule* out, const std::string& row) {
    *out = tsimmodule{};
    const std::vector<std::string> col = SplitColumns(row);

    // Model.
    std::string name = col[0];
    const std::string prefix = name.substr(0, 3);
    static const char* const kPrefixes[] = {"RUV", "ZOL", "Ost", "HYD", "Hlv", "TEQ"};
    bool known = false;
    for (const char* p : kPrefixes)
        known = known || prefix == p;
    if (!known) return 0;
    const bool teq = prefix == "TEQ";
    char channel = 0;
    // The last character of a TEQ name is the output count, not part of the model. "TEQ-8032-4" is
    // looked up as "TEQ-8032-1" and its 4 then replaces the table's count of 1; a last character
    // outside 1 to 4 keeps the table's count.
    if (teq && !name.empty()) {
        channel = name.back();
        name.back() = '1';
    }
    const int model = FindModel(name);
    if (model < 0) return 0;
    // One copy fills five fields, so the record must keep type, sub-type, option byte, output
    // count and images per output adjacent and in the order of the model table.
    std::memcpy(&out->type, G_ModuleModelType[model], 5);
    if (teq && channel >= '1' && channel <= '4') out->outputCount = static_cast<BYTE>(channel - '0');

    // Module ID.
    const std::string& id = col[1];
    // 255 stands for "no ID" and makes RunSimulatorConfigStartup refuse the row. A single letter A
    // to E, in either case, is a hexadecimal digit, so "b" gives 11; other text is read as
    // decimal.
    if (id.empty())
        out->moduleID = 255;
    else if (id.size() == 1 && std::toupper(static_cast<unsigned char>(id[0])) >= 'A' &&
             std::toupper(static_cast<unsigned char>(id[0])) <= 'E')
        out->moduleID = static_cast<BYTE>(10 + std::toupper(static_cast<unsigned char>(id[0])) - 'A');
    else
        out->moduleID = static_cast<BYTE>(std::atoi(id.c_str()));

    // Address: a dotted IPv4 address or a COM number.
    const std::string& address = col[2];
    // Both kinds share one field: a short text such as "3" stays the plain number 3, which the
    // start-up takes as a link number because it lies in 1 to 10.
    if (address.size() > 5 && std::atoi(address.c_str()) != 0)
        out->SetAddress(DottedAddress(address));
    else
        out->SetAddress(static_cast<DWORD>(std::atoi(address.c_str())));

    // Group: the number from the sixth character on, 1-based in the text.
    if (col[3].size() > 5) out->groupIndex = static_cast<BYTE>(std::atoi(col[3].c_str() + 5) - 1);

    out->flagA = EqualNoCase(col[4], "Yes") ? 1 : 0;
    out->flagB = EqualNoCase(col[5], "Yes") ? 1 : 0;
    // A text under six characters counts as no resolution. The 0 stored for it is replaced during
    // start-up by the group's resolution or by code 2.
    out->outputMode = col[6].size() < 6 ? 0 : static_cast<BYTE>(std::atoi(col[6].c_str()));
    out->flagC = EqualNoCase(col[7], "Yes") ? 1 : 0;

    const std::string& protocol = col[8];
    if (protocol == "DRP Serial" || protocol == "DTP Serial")
        out->serialProtocol = 0;
    else if (protocol == "RUV-SCP")
        out->serialProtocol = 1;
    else if (protocol == "TSL")
        out->serialProtocol = 2;
    else
        out->serialProtocol = 255;

    if (EqualNoCase(col[9], "DIGITAL"))
        out->signalKind = 0;
    else if (EqualNoCase(col[9], "ANALOG"))
        out->signalKind = 1;
    else
        out->signalKind = 255;
    return 1;
}

// Rows ahead of the one with module ID 0 are stored but belong to no group, since counting begins
// at that row. IDs 5, 0, 1 give first row 1 and a count of 2.
bool LoadSimulatorCsv(const std::string& text, const std::string& path) {
    ClearTable();
    int rows = 0;       // rows stored
    int groups = 0;     // 1 once a row with module ID 0 started the group
    int groupRows = 0;  // rows of the group
    int rowNumber = 0;  // rows of the file, for the warnings
    std::size_t at = 0; // text after the last CR LF is not read
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        ++rowNumber;
        const std::string row = text.substr(at, end - at);
        if (row.find_first_not_of(" \t,") == std::string::npos) {
            Warn("Blank row " + std::to_string(rowNumber) + " of " + path + " is skipped!!");
            continue;
        }
        tsimmodule module;
        // A row whose model is unknown is passed over without a warning and takes no place in the
        // table.
        if (!ParseSimulatorCfg(&module, row)) continue;
        if (rows >= kSimModuleRows) {
            Warn("Row " + std::to_string(rowNumber) + " of " + path + " is beyond " +
                 std::to_string(kSimModuleRows) + " modules and is skipped!!");
            continue;
        }
        if (module.moduleID == 0) {
            if (groups == 1) return false; // a text configuration holds one group
            G_SimHeader[kSimHeaderFirstRow] = static_cast<BYTE>(rows);
            groups = 1;
        }
        G_SimModule[rows++] = module;
        if (groups == 1) ++groupRows;
    }
    G_SimHeader[kSimHeaderGroups] = static_cast<BYTE>(groups);
    // With one group the row count goes into the byte after the group count. With none, both
    // writes hit the same byte and both store 0.
    G_SimHeader[kSimHeaderGroups + groups] = static_cast<BYTE>(groupRows);
    return true;
}

bool LoadSimulatorIni(const std::string& bytes) {
    ClearTable();
    const std::size_t size = bytes.size();
    if (size < 2) return false;
    const auto word = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<BYTE>(bytes[at]) |
                                        (static_cast<BYTE>(bytes[at + 1]) << 8));
    };
    const std::size_t headerLength = word(0);
    // The copy is bounded by the stated length, the real file size and the largest header
    // accepted, so a wrong length word can neither read past the file nor write past that limit.
    std::memcpy(G_SimHeader, bytes.data(), std::min({headerLength, size, std::size_t{kSimHeaderFileMax}}));

    // The rows of the group must lie inside the table and the records inside the file.
    const std::size_t first = G_SimHeader[kSimHeaderFirstRow];
    const std::size_t count = G_SimHeader[kSimHeaderRows];
    if (first + count > kSimModuleRows) return false;
    if (count == 0) return true;
    if (headerLength + 2 > size) return false;
    // The stride is the first word of record 0 itself, which is why the records are copied from
    // headerLength and not from two bytes later. A 10-byte header with three records of stride 20
    // needs a file of at least 70 bytes.
    const std::size_t stride = word(headerLength);
    if (stride < 2 || headerLength + stride * count > size) return false;
    // Longer records lose their tail and shorter ones keep the zeros that ClearTable left there.
    for (std::size_t r = 0; r < count; ++r)
        std::memcpy(&G_SimModule[first + r], bytes.data() + headerLength + stride * r,
                    std::min(stride, sizeof(tsimmodule)));
    return true;
}

BOOL CGlimmerlyApp::LoadSimulatorConfig() {
    D_Simulation choice(nullptr, 1);
    if (choice.DoModal() != IDOK) return 0;

    if (choice.m_bUsePath) {
        // The flag outlives this call: the start-up builds default module files when it is 0 and
        // restores the mirror folders from m_SimFolder when it is 1. A cancelled dialog leaves it
        // unchanged.
        m_SimFromFolder = 0;
        const std::string& path = choice.m_szResultPath;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            const std::string text =
                errno == EBUSY || errno == ETXTBSY
                    ? G_ProgramName + " cannot access the file because it is being used by another process."
                    : "Can not open " + path + " file.";
            MessageBox(nullptr, text, "Error", MB_OK | MB_ICONHAND);
            return 0;
        }
        std::ostringstream all;
        all << in.rdbuf();
        return LoadSimulatorCsv(all.str(), path) ? 1 : 0;
    }

    m_SimFromFolder = 1;
    const std::string& folder = choice.m_szResultFolder;
    const std::string file = folder + "/Simulator.ini";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        MessageBox(nullptr, "Not found " + file + "!! ", "Error", MB_OK | MB_ICONHAND);
        return 0;
    }
    m_SimFolder = folder;
    std::ostringstream all;
    all << in.rdbuf();
    if (!LoadSimulatorIni(all.str())) {
        MessageBox(nullptr, "Read " + file + " error!!", "Error", MB_OK | MB_ICONHAND);
        return 0;
    }
    return 1;
}
