/*
 * Builds the world the detection tests run in: an emulated board with modules and files, byte
 * images of those files, and a fixture that resets the program's globals. A test sets up the board
 * and its files, then calls Run, which opens the configuration report modally, copies its rows,
 * lets the test act and closes it with OK. The report and the helpers here share global tables
 * such as G_Module and G_LinkIP, so SetUp clears them and SystemAgi wipes the module and group
 * tables again after using them.
 */
#include "detection_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/name_tables.h"
#include "startup/detection_state.h"
#include "startup/progress_window.h"

namespace detection_test {

// The head takes exactly nine characters, cut or padded with spaces: "N5.00.01" has eight and
// gains one. The date and a closing space follow, so entries with the same date length line up at
// fixed offsets.
std::string Entry(const std::string& head, const std::string& mdy) {
    std::string e = head.substr(0, 9);
    e.resize(9, ' ');
    return e + mdy + " ";
}

std::string VersionText(const std::string& mdy) {
    return Entry("N5.00.01", mdy) + Entry("M1.00.00", mdy) + Entry("O1.00.00", mdy) + Entry("U1.00.00", mdy);
}

EmulatedBoard::EmulatedBoard() {
    // The model must exist first, since the store is built on a reference to it.
    model = std::make_unique<zolemu::ModuleModel>(emu);
    store = std::make_unique<zolemu::FlashStore>(emu, *model);
}

bool EmulatedBoard::Start() {
    return emu.Start();
}

DWORD EmulatedBoard::Address() const {
    in_addr a{};
    ::inet_pton(AF_INET, emu.Address().c_str(), &a);
    return ntohl(a.s_addr);
}

void EmulatedBoard::Board(uint8_t id, uint8_t style, uint8_t state,
                          const std::vector<std::pair<uint8_t, uint8_t>>& others,
                          const std::vector<uint8_t>& otherStates) {
    zolemu::ModuleSetup board;
    board.style = style;
    board.boardState = state;
    board.versionText = VersionText();
    // Each pair is a module id and its style. Listing them here attaches them to the board; the
    // loop below also registers every one as a module in its own right.
    board.subModules = others;
    model->SetModule(id, board);
    model->SetBoard(id, style);
    store->SetStyle(id, style);
    for (size_t i = 0; i < others.size(); ++i) {
        zolemu::ModuleSetup m;
        m.style = others[i].second;
        // The state list may be shorter than the module list; modules beyond its end get state 0.
        m.boardState = i < otherStates.size() ? otherStates[i] : 0;
        m.versionText = VersionText();
        model->SetModule(others[i].first, m);
        store->SetStyle(others[i].first, others[i].second);
    }
}

std::vector<std::string> EmulatedBoard::FileCommands(int id) {
    std::vector<std::string> out;
    for (const zolemu::ReceivedFrame& f : emu.Frames()) {
        // The size test must come before the bytes are read. Repeated requests are kept as
        // separate entries, so callers can see a retry.
        if (!f.valid || f.rawData || f.id != id || f.group != 0x0F || f.data.size() < 2) continue;
        if (f.data[0] == 0x16) {
            out.push_back("burn " + std::to_string(f.data[1]));
            continue;
        }
        if (f.data[0] != 0x10 || f.data.size() < 5) continue;
        static const char* const kOps[] = {"write", "read", "delete"};
        // This bound protects the lookup in the three-entry name table.
        if (f.data[1] > 2) continue;
        // Byte 2 gives the name length and the name starts at byte 5, so bytes 1 and 2 of 1 and 6
        // followed by "Latest" give "read Latest". The length is capped at what the frame really
        // holds.
        const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
        out.push_back(std::string(kOps[f.data[1]]) + " " +
                      std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<std::ptrdiff_t>(n)));
    }
    return out;
}

// Puts a four-byte header in front: total length, then the CRC of the body alone. The length
// includes the header, so 300 body bytes give 304, stored as 01 30, or 30 01 when little is set.
Bytes SystemFile(Bytes body, bool little) {
    body.insert(body.begin(), 4, 0);
    const auto n = static_cast<WORD>(body.size());
    const WORD crc = CRC16(body.data() + 4, static_cast<int>(body.size()) - 4);
    body[little ? 1 : 0] = static_cast<uint8_t>(n >> 8);
    body[little ? 0 : 1] = static_cast<uint8_t>(n & 0xFF);
    body[little ? 3 : 2] = static_cast<uint8_t>(crc >> 8);
    body[little ? 2 : 3] = static_cast<uint8_t>(crc & 0xFF);
    return body;
}

Bytes ZOL8000ModuleSys(uint8_t subType, uint8_t group) {
    BYTE block[kModuleSysSizeZOL8000] = {};
    SetDefaultModuleBlock_ZOL8000(block, subType);
    // These bytes are set after the defaults, so they stay, and before SystemFile, so its CRC
    // covers them. The block's first four bytes are left out because SystemFile adds its own
    // header, which keeps block offsets equal to file offsets.
    block[4] = 4;
    block[18] = group;
    return SystemFile(Bytes(block + 4, block + kModuleSysSizeZOL8000));
}

Bytes SoftwareInf(const std::array<uint8_t, 4>& speaker) {
    Bytes body(334, 0);
    // Offset 19 in the body is offset 23 in the finished file, after the header.
    std::memcpy(body.data() + 19, speaker.data(), 4);
    return SystemFile(body);
}

// Uses the live global tables as scratch space, so call it before filling them for a test. The
// list must not be empty: the image is built for its first member.
Bytes SystemAgi(const std::vector<Member>& members) {
    ResetGroupTable();
    for (const Member& m : members) {
        G_Module[m.link][m.id].I_Style = m.type;
        G_Module[m.link][m.id].B_SubType = static_cast<BYTE>(m.subType);
        SetGroupMember(static_cast<BYTE>(m.group), static_cast<BYTE>(m.id), static_cast<BYTE>(m.sid), m.link);
    }
    std::vector<BYTE> image;
    BuildSystemAgiImage(members.front().link, members.front().id, image);
    ResetGroupTable();
    MarkAllModulesEmpty();
    return image;
}

void Detection::SetUp() {
    answers = std::make_unique<guikit::DialogAnswers>();
    std::filesystem::create_directories(root.path() + "/program");
    G_DataRoot = root.path() + "/data";
    G_SoftwareDir = root.path() + "/program";
    G_TempFolder = "/Korvane_ZOL/Temporary"; // each run chooses its link folder afresh
    std::filesystem::create_directories(G_DataRoot + G_DataFolder);
    G_InitialDataIni = G_DataRoot + G_DataFolder + "/JRPInitialdata.ini";
    ResetGroupTable();
    MarkAllModulesEmpty();
    ResetOutputModeTables();
    G_ProductMode = 0;
    G_CurGroup = tcurgroup{};
    for (DWORD& ip : G_LinkIP)
        ip = 0;
    G_pApp = &app;
    // Held by a plain pointer; TearDown destroys the window and deletes the object.
    app.m_pStatusWnd = new D_Progress(nullptr, 0);
    app.m_pStatusWnd->Create(nullptr);
}

void Detection::TearDown() {
    for (int link = 1; link <= 10; ++link) {
        // The way a link is closed follows the current G_CommMode, so a test must leave the mode
        // as it was when the link was opened.
        if (G_ZOLNet[link].IsOnline() && (G_CommMode == 1 || G_CommMode == 2)) G_ZOLNet[link].CloseNet();
        if (G_ZOLNet[link].IsOnline() && (G_CommMode == 0 || G_CommMode == 3)) G_ZOLNet[link].CloseCOM();
    }
    if (app.m_pStatusWnd) {
        app.m_pStatusWnd->DestroyWindow();
        delete app.m_pStatusWnd;
        app.m_pStatusWnd = nullptr;
    }
    G_pApp = nullptr;
    answers.reset();
}

INT_PTR Detection::Run(const std::function<void(D_ConfigurationReport&)>& inspect) {
    D_ConfigurationReport report(nullptr, 0);
    return guikit::RunModal(report, [&](CDialog& d) {
        // Rows are copied before the callback runs, so it can already use Row, and they remain
        // after the report is gone. OK is clicked afterwards, even when a fatal assertion ends the
        // callback early.
        rows.clear();
        for (int r = 0; r < report.m_list->GetItemCount(); ++r)
            rows.push_back({report.m_list->GetItemText(r, 0), report.m_list->GetItemText(r, 1)});
        if (inspect) inspect(report);
        guikit::Click(&d, IDOK);
    });
}

std::vector<std::string> Detection::Boxes() const {
    std::vector<std::string> out;
    for (const UserDialogRequest& r : answers->Asked())
        out.push_back(r.caption + ": " + r.text);
    return out;
}

std::string Detection::Row(int row, int column) const {
    // A row past the end reads as empty text, the same as a blank cell.
    return row < static_cast<int>(rows.size()) ? rows[row][column] : std::string();
}

std::string Detection::MirrorFolder(int link, int id, int sid) const {
    const tmodule& m = G_Module[link][id];
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    // The folder name depends on detected module data and on G_TempFolder, so call this after Run.
    return G_DataRoot + G_TempFolder +
           ModuleTempFolderName(link, m.I_Style, m.B_SubType, m.B_SubIdCount, static_cast<DWORD>(date), id,
                                sid);
}

} // namespace detection_test
