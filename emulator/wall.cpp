/*
 * Turns the text description of a wall into boards with modules, and generates the files those
 * modules hold. ParseWall reads the lines in one pass and resolves sub-ID lists and group members
 * in a second, since they may name modules that come later. With the groups known, it gives the
 * modules a System.agi listing all members and gives group members a Module.sys, keeping files
 * that a module's own folder supplied. The image builders share one scheme of size word, CRC and
 * style-dependent byte order, except for the older Module.sys layout with its trailer.
 */
#include "zolemu/wall.h"

#include "ctrl_zol/crc16.h"
#include "wall_module.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace zolemu {

namespace fs = std::filesystem;

namespace {

// Tied to kFullHeader: three leading bytes plus one member count for each of 100 groups make 103.
constexpr int kMaxGroups = 100;
constexpr int kMaxMembers = 60;
constexpr size_t kEntrySize = 14;
constexpr size_t kFullHeader = 103;
constexpr uint8_t kChipFlash = 6, kExDataBank = 30;

// "ADDRESS:ID.SID" (the sub-ID may be left out).
bool ParseMember(const std::string& text, std::string& address, int& id, int& sid) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    address = text.substr(0, colon);
    const std::string rest = text.substr(colon + 1);
    const size_t dot = rest.find('.');
    sid = 0;
    return ParseNumber(rest.substr(0, dot), 0, 14, id) &&
           (dot == std::string::npos || ParseNumber(rest.substr(dot + 1), 0, 3, sid));
}

// The top bit of the style is ignored, so 18 and 146 both count as little-endian.
bool LittleEndian(uint8_t style) {
    return (style & 0x7F) == 18 || (style & 0x7F) == 20;
}

// Stores the low 16 bits of the value: 0x0103 becomes 03 01 when little, 01 03 otherwise. The
// caller must have sized the buffer to hold both bytes.
void PutWord(std::vector<uint8_t>& out, size_t at, unsigned value, bool little) {
    out[at] = static_cast<uint8_t>(little ? value : value >> 8);
    out[at + 1] = static_cast<uint8_t>(little ? value >> 8 : value);
}

// The order of the tests matters: family 8 has to be taken out before the test for families below
// 16, which would give it 4.
uint8_t KindCode(uint8_t style) {
    const int family = style & 0x7F;
    if (family == 8) return 2;
    if (family < 16) return 4;
    return style == 19 ? 0 : 1; // one image per output
}

bool ReadFiles(const fs::path& folder, BoardModule& module, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "no folder " + folder.string();
        return false;
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // Subfolders are skipped, and each file is stored whole under its bare name, which is how
        // the parser later finds "Latest", "System.agi" and "Module.sys".
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        module.files[entry.path().filename().string()] =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return !ec;
}

// The module information record of an 8000-series module: flash bank 30 from address 4.
bool ReadExData(const fs::path& file, BoardModule& module, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no file " + file.string();
        return false;
    }
    module.memory.push_back(
        {kChipFlash, kExDataBank, 4,
         std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    return true;
}

// Module.sys layouts by family: file size, offset of the group byte, byte order.
struct ModuleSysLayout {
    size_t size;
    size_t groupAt;
};

std::optional<ModuleSysLayout> LayoutOf(uint8_t style) {
    switch (style & 0x7F) {
    case 8:
    case 9:
    case 11:
        // The group byte lies at 60 within the body, as in the 263-byte layout, so the 30-byte
        // head moves it to 90.
        return ModuleSysLayout{298, 90}; // 30-byte head, 263-byte body, 5-byte trailer
    case 13:
    case 15:
    case 16:
        return ModuleSysLayout{263, 60};
    case 17:
        return ModuleSysLayout{164, 18};
    case 18:
        return ModuleSysLayout{331, 10};
    case 19:
        return ModuleSysLayout{121, 75};
    case 20:
        return ModuleSysLayout{147, 18};
    default:
        return std::nullopt;
    }
}

// Header sizes of the "Latest" preset of the kinds whose start-up needs one.
std::optional<size_t> LatestHeaderSize(uint8_t style) {
    // Only family 15 is matched with the top bit masked off; the styles below must match exactly,
    // so 145 gets no preset although 17 does.
    if ((style & 0x7F) == 15) return 135;
    switch (style) {
    case 17:
        return 100;
    case 18:
        return 16;
    case 19:
        return 156;
    case 20:
        return 20;
    default:
        return std::nullopt;
    }
}

} // namespace

// Builds the file as total size, CRC, then the header, which starts with its own size, and two
// zero bytes. Style 18 has a 16-byte header, so its file is 4 + 16 + 2 = 22 bytes long. Styles
// without a known header size give no file.
std::optional<std::vector<uint8_t>> LatestPreset(uint8_t style) {
    const auto header = LatestHeaderSize(style);
    if (!header) return std::nullopt;
    const bool little = LittleEndian(style);
    std::vector<uint8_t> f(4 + *header + 2, 0); // the header, then an empty window record
    PutWord(f, 4, static_cast<unsigned>(*header), little);
    if (style == 17) f[7] = 2; // output mode code 2
    PutWord(f, 0, static_cast<unsigned>(f.size()), little);
    // The CRC starts at byte 4, leaving out the size word and itself, so it has to be computed
    // after every write to the header, including the output mode.
    PutWord(f, 2, static_cast<unsigned>(ctrl_zol::CRC16(f.data() + 4, static_cast<int>(f.size()) - 4)),
            little);
    return f;
}

namespace {

// The windows of a ZOL-8000 by sub-type: two, four or eight processes, none for another sub-type.
uint8_t ZOL8000ProcessCount(int subType) {
    static constexpr std::array<std::pair<uint8_t, uint8_t>, 16> kCounts = {{{0, 2},
                                                                             {8, 2},
                                                                             {16, 2},
                                                                             {1, 4},
                                                                             {2, 4},
                                                                             {3, 4},
                                                                             {4, 4},
                                                                             {10, 4},
                                                                             {12, 4},
                                                                             {18, 4},
                                                                             {20, 4},
                                                                             {64, 4},
                                                                             {65, 4},
                                                                             {5, 8},
                                                                             {6, 8},
                                                                             {7, 8}}};
    for (const auto& [sub, count] : kCounts)
        if (sub == subType) return count;
    return 0;
}

} // namespace

// Fills a zeroed file of the family's size with the group number and the few settings a style
// needs, then seals it with a CRC. Returns nothing for a family without a known layout, and the
// caller then stores no file. New fields have to be written before the CRC is taken.
std::optional<std::vector<uint8_t>> GroupModuleSys(uint8_t style, uint8_t group, uint8_t boardState) {
    const auto layout = LayoutOf(style);
    if (!layout) return std::nullopt;
    std::vector<uint8_t> f(layout->size, 0);
    const int family = style & 0x7F;
    if (family == 19) {
        std::fill_n(f.begin() + static_cast<std::ptrdiff_t>(layout->groupAt), 4, group); // every output
    } else {
        f[layout->groupAt] = group;
    }
    // A ZOL-8000's process count follows its sub-type; the Brennic sub-types (x, y, z) keep four in
    // byte 5.
    const int subType = boardState & 0x7F;
    if (style == 17 && subType >= 0x78 && subType <= 0x7A) f[5] = 4;
    if (style == 17 && !(subType >= 0x78 && subType <= 0x7A)) f[8] = ZOL8000ProcessCount(subType);
    // An RUV-8016 keeps its factory process count: it starts with its four images open.
    if (family == 16) f[48] = 4;
    if (family == 8 || family == 9 || family == 11) {
        // The older layout ends in a trailer: 5A A5 01, then the CRC of the bytes before it, high byte first.
        const size_t body = f.size() - 5;
        f[body] = 0x5A;
        f[body + 1] = 0xA5;
        f[body + 2] = 1;
        const int crc = ctrl_zol::CRC16(f.data(), static_cast<int>(body));
        f[body + 3] = static_cast<uint8_t>(crc >> 8);
        f[body + 4] = static_cast<uint8_t>(crc);
        return f;
    }
    const bool little = LittleEndian(style);
    PutWord(f, 0, static_cast<unsigned>(f.size()), little);
    PutWord(f, 2, static_cast<unsigned>(ctrl_zol::CRC16(f.data() + 4, static_cast<int>(f.size()) - 4)),
            little);
    return f;
}

// Encodes the whole group table for one receiving module, whose style decides header form and byte
// order. The image is a size word and a CRC, a header with one member count per group, then
// 14-byte member entries in group order. With one group of one member, style 18 gets 4 + 4 + 14 =
// 22 bytes.
std::vector<uint8_t> SystemAgiImage(const std::vector<std::vector<GroupMember>>& groups, uint8_t style) {
    const bool little = LittleEndian(style);
    const int count = static_cast<int>(groups.size());
    // The short header has room for just the groups in use, while the full one always reserves 100
    // counts, the unused ones staying zero.
    const bool shortHeader = (style & 0x7F) == 15 || (style >= 17 && style <= 20);
    size_t header = shortHeader ? static_cast<size_t>(count) + 3 : kFullHeader;
    // Little-endian images get an even header: two groups need 2 + 3 = 5 bytes, padded to 6. The
    // stored header size includes the pad, so it still gives the offset of the first entry within
    // the body.
    const size_t pad = little && header % 2 == 1 ? 1 : 0;
    std::vector<uint8_t> body(header + pad, 0);
    PutWord(body, 0, static_cast<unsigned>(header + pad), little);
    body[2] = static_cast<uint8_t>(count);
    for (int g = 0; g < count; ++g) {
        // Sorted as a copy, because the caller's groups are read-only and serve for the images of
        // all modules. Entries come out by ID, then sub-ID, whatever the order in the text.
        std::vector<GroupMember> members = groups[static_cast<size_t>(g)];
        std::sort(members.begin(), members.end(), [](const GroupMember& a, const GroupMember& b) {
            return std::tie(a.id, a.sid) < std::tie(b.id, b.sid);
        });
        body[3 + static_cast<size_t>(g)] = static_cast<uint8_t>(members.size());
        for (const GroupMember& m : members) {
            std::vector<uint8_t> e(kEntrySize, 0);
            PutWord(e, 0, kEntrySize, little);
            e[2] = 1; // network link
            e[3] = static_cast<uint8_t>(m.link);
            in_addr a{};
            inet_pton(AF_INET, m.address.c_str(), &a);
            // inet_pton leaves the address in network order, so copying the raw bytes keeps the
            // octets as written, independent of the host and of the image's byte order.
            std::copy_n(reinterpret_cast<const uint8_t*>(&a.s_addr), 4, e.begin() + 4);
            e[8] = static_cast<uint8_t>(g);
            e[9] = m.id;
            e[10] = m.sid;
            e[11] = m.style;
            e[12] = m.subType;
            e[13] = KindCode(m.style);
            body.insert(body.end(), e.begin(), e.end());
        }
    }
    // The size word counts these four bytes as well, whereas the CRC covers only the body behind
    // them.
    std::vector<uint8_t> image(4, 0);
    PutWord(image, 0, static_cast<unsigned>(body.size() + 4), little);
    PutWord(image, 2, static_cast<unsigned>(ctrl_zol::CRC16(body.data(), static_cast<int>(body.size()))),
            little);
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

// Returns either the complete boards or, on the first mistake, no boards and an error with its
// line number. Folder names in the text are taken relative to `folder`.
WallParse ParseWall(const std::string& text, const std::string& folder) {
    WallParse result;
    struct PendingMember {
        int line;
        int group;
        std::string address;
        int id, sid;
    };
    // Members wait here until all boards are read, so a group line may stand before the boards it
    // names. The line number is kept for error messages.
    std::vector<PendingMember> pending;
    struct PendingList { // a module that lists the modules after it on its board
        int line;
        size_t board, module;
        int count;
    };
    std::vector<PendingList> lists;
    std::vector<std::string> ownFiles; // "address:id" of modules that bring a System.agi
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Reports the line in `number`, which is why the later loops set it back to the line of the
    // item they are checking.
    auto fail = [&](const std::string& what) {
        result.boards.clear();
        result.error = "line " + std::to_string(number) + ": " + what;
        return result;
    };
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        // Everything from the hash on is dropped before splitting, so a comment may follow an
        // entry, and a line with nothing else is skipped but still counted.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words),
                                   std::istream_iterator<std::string>()};
        if (w.empty()) continue;
        if (w[0] == "board" && w.size() == 2) {
            in_addr a{};
            // After ntohl the top byte is the first octet, which must be 127 for loopback.
            if (inet_pton(AF_INET, w[1].c_str(), &a) != 1 || (ntohl(a.s_addr) >> 24) != 127)
                return fail("not a loopback address: " + w[1]);
            for (const BoardSetup& b : result.boards)
                if (b.address == w[1]) return fail("a second board on " + w[1]);
            BoardSetup board;
            board.address = w[1];
            result.boards.push_back(board);
        } else if (w[0] == "module" && w.size() >= 3 && w.size() % 2 == 1) {
            if (result.boards.empty()) return fail("a module before its board");
            BoardModule m;
            int id = 0, style = 0;
            if (!ParseNumber(w[1], 0, 14, id) || !ParseNumber(w[2], 0, 255, style))
                return fail("module ID (0-14) and style (0-255) expected");
            m.id = static_cast<uint8_t>(id);
            m.style = static_cast<uint8_t>(style);
            ModuleSettings settings;
            for (size_t i = 3; i + 1 < w.size(); i += 2) {
                std::string error;
                if (w[i] == "outputs") {
                    if (!ParseNumber(w[i + 1], 1, 4, m.outputs)) return fail("outputs 1-4 expected");
                } else if (w[i] == "files") {
                    if (!ReadFiles(fs::path(folder) / w[i + 1], m, error)) return fail(error);
                } else if (w[i] == "exdata") {
                    if (!ReadExData(fs::path(folder) / w[i + 1], m, error)) return fail(error);
                } else if (!TakeModuleSetting(w[i], w[i + 1], settings, error)) {
                    return fail(error);
                }
            }
            // Checked after all pairs are read, so the order of the two settings on the line does
            // not matter.
            if (settings.subIds > 0 && m.outputs > 1) return fail("outputs and sub-ids on one module");
            if (std::string error; !ApplyModuleSettings(settings, m, error)) return fail(error);
            auto& modules = result.boards.back().modules;
            // Positions are stored instead of pointers, since both vectors may still grow and move
            // their elements. modules.size() is the index this module gets when it is appended
            // below.
            if (settings.subIds > 0)
                lists.push_back({number, result.boards.size() - 1, modules.size(), settings.subIds});
            for (const BoardModule& other : modules)
                if (other.id == m.id) return fail("module ID " + w[1] + " twice on one board");
            if (m.files.count("System.agi")) ownFiles.push_back(result.boards.back().address + ":" + w[1]);
            // A preset is generated only if the folder brought none, and only for styles that have
            // one.
            if (!m.files.count("Latest"))
                if (auto latest = LatestPreset(m.style)) m.files["Latest"] = std::move(*latest);
            modules.push_back(std::move(m));
        } else if (w[0] == "group" && w.size() >= 3) {
            int group = 0;
            if (!ParseNumber(w[1], 0, kMaxGroups - 1, group)) return fail("group number 0-99 expected");
            for (size_t i = 2; i < w.size(); ++i) {
                PendingMember p{number, group, "", 0, 0};
                if (!ParseMember(w[i], p.address, p.id, p.sid))
                    return fail("member ADDRESS:ID.SID expected: " + w[i]);
                pending.push_back(p);
            }
        } else {
            return fail("board ADDRESS, module ID STYLE [SETTING VALUE]... or group N MEMBERS expected");
        }
    }
    if (result.boards.empty()) return fail("no board");
    for (const PendingList& l : lists) {
        number = l.line;
        auto& modules = result.boards[l.board].modules;
        // Counts the modules behind the listing one: at index 1 of five, three follow, so a count
        // of 4 is refused. This keeps the indexing below within the board.
        const size_t after = modules.size() - l.module - 1;
        if (after < static_cast<size_t>(l.count))
            return fail("sub-ids " + std::to_string(l.count) + ": " + std::to_string(after) +
                        " modules follow on the board");
        for (int k = 1; k <= l.count; ++k) {
            const BoardModule& listed = modules[l.module + static_cast<size_t>(k)];
            modules[l.module].subModules.emplace_back(listed.id, listed.style);
        }
    }

    std::vector<std::vector<GroupMember>> groups;
    for (const PendingMember& p : pending) {
        number = p.line;
        GroupMember m;
        const BoardModule* found = nullptr;
        // Finds the member's module by address and ID. The board's position in the text becomes
        // the link number that is written into each entry of System.agi.
        for (size_t b = 0; b < result.boards.size() && !found; ++b)
            if (result.boards[b].address == p.address)
                for (const BoardModule& bm : result.boards[b].modules)
                    if (bm.id == p.id) {
                        found = &bm;
                        m.link = static_cast<int>(b);
                    }
        if (!found) return fail("no module " + std::to_string(p.id) + " on a board " + p.address);
        // Sub-IDs count from zero, so a module with two outputs accepts 0 and 1.
        if (p.sid >= found->outputs) return fail("sub-ID beyond the module's outputs");
        m.address = p.address;
        m.id = static_cast<uint8_t>(p.id);
        m.sid = static_cast<uint8_t>(p.sid);
        m.style = found->style;
        const uint8_t state = AnsweredBoardState(*found);
        // Only style 17 loses the top bit of its board state here; other styles pass the byte on
        // whole.
        m.subType = static_cast<uint8_t>(found->style == 17 ? state & 0x7F : state);
        // Group numbers are used as indexes, so unused lower numbers become empty groups: naming
        // only group 3 yields four groups, the first three with a member count of 0.
        if (groups.size() <= static_cast<size_t>(p.group)) groups.resize(static_cast<size_t>(p.group) + 1);
        if (groups[static_cast<size_t>(p.group)].size() >= kMaxMembers) return fail("more than 60 members");
        groups[static_cast<size_t>(p.group)].push_back(m);
    }
    // Without any group line no System.agi or Module.sys is generated, and modules keep just what
    // they have.
    if (groups.empty()) return result;
    for (BoardSetup& b : result.boards)
        for (BoardModule& m : b.modules) {
            if (std::find(ownFiles.begin(), ownFiles.end(), b.address + ":" + std::to_string(m.id)) ==
                ownFiles.end())
                m.files["System.agi"] = SystemAgiImage(groups, m.style);
            // A member's Module.sys names its group (the first it is in), unless its folder brings one.
            for (size_t g = 0; g < groups.size() && !m.files.count("Module.sys"); ++g)
                for (const GroupMember& member : groups[g])
                    if (member.address == b.address && member.id == m.id)
                        if (auto sys = GroupModuleSys(m.style, static_cast<uint8_t>(g), m.boardState)) {
                            m.files["Module.sys"] = std::move(*sys);
                            break;
                        }
        }
    return result;
}

// Folders named in the wall file are looked up beside the file itself, not in the working
// directory. If it cannot be opened, the result holds an error without a line number and no
// boards.
WallParse ReadWallFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        WallParse r;
        r.error = "cannot read " + path;
        return r;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseWall(text.str(), fs::path(path).parent_path().string());
}

} // namespace zolemu
