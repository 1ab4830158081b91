/*
 * Converts the group table to and from a binary image and computes its CRC. An image is a
 * four-byte prefix (total length, CRC) followed by a body of header, optional pad and entries,
 * with the byte order chosen by the module type. BuildSystemAgiImage first brings the global table
 * itself into image form, whereas CalcSystemAgiCrc does this on a copy; both then go through
 * SerializeBody. LoadSystemAgiImage reads an image into tables given by the caller, and
 * CalcSystemAgiCrcLE uses it to compute a CRC over the big-endian form.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "group_internal.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/module_table.h"

namespace {

// A member table off the stack.
struct tmembertable {
    tgroupmembers m;
};

// Header length: group count + 3 for family 15 and types 17 to 20, else all 100 member counts.
int HeaderLengthFor(int type, int groupCount) {
    // Family 15 is matched without bit 7, but 17 to 20 on the whole type, so 0x8F gets the short
    // header and 0x91 the full one.
    if ((type & 0x7F) == 15 || (type >= 17 && type <= 20)) return groupCount + 3;
    return kGroupHeaderSize;
}

void PutWord(BYTE* p, int value, bool little) {
    BYTE lo = static_cast<BYTE>(value & 0xFF), hi = static_cast<BYTE>((value >> 8) & 0xFF);
    p[0] = little ? lo : hi;
    p[1] = little ? hi : lo;
}

int GetWord(const BYTE* p, bool little) {
    return little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1];
}

// The body (header, pad, entries) of a table; the entries as given.
std::vector<BYTE> SerializeBody(const tgroupheader& header, const tgroupmembers& members, int type,
                                bool little) {
    int groups = std::min<int>(header.groupCount, kMaxGroups);
    int length = HeaderLengthFor(type, groups);
    // A little-endian header is kept at an even length: four groups give 4 + 3 = 7 bytes, so one
    // zero byte follows and the length word says 8.
    bool pad = little && (length & 1);
    std::vector<BYTE> body(length);
    // The length is worked out afresh here; header.headerLength is not read.
    PutWord(body.data(), pad ? length + 1 : length, little);
    body[2] = header.groupCount;
    std::memcpy(body.data() + 3, header.memberCount, length - 3);
    if (pad) body.push_back(0);
    for (int g = 0; g < groups; ++g) {
        int count = GroupMemberCount(header, g);
        for (int i = 0; i < count; ++i) {
            // Entries are copied as raw memory, so the layout of tgroupmember is the layout in the
            // image.
            const BYTE* raw = reinterpret_cast<const BYTE*>(&members[g][i]);
            body.insert(body.end(), raw, raw + kGroupMemberSize);
        }
    }
    return body;
}

// Brings the table's length words and kind codes into the form they take in the image of a module.
void PrepareTable(int link, int type, bool little) {
    int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    int length = HeaderLengthFor(type, groups);
    if (little && (length & 1)) ++length;
    PutWord(G_GroupHeader.headerLength, length, little);
    for (int g = 0; g < groups; ++g) {
        int count = GroupMemberCount(G_GroupHeader, g);
        for (int i = 0; i < count; ++i) {
            tgroupmember& m = G_GroupMember[g][i];
            PutWord(m.length, kGroupMemberSize, little);
            m.kindCode = GroupKindCode(m.type, link, m.id, m.sid);
        }
    }
}

int ModuleType(int link, int id) {
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return kEmptyStyle;
    return G_Module[link][id].I_Style;
}

// Prefix (total length, CRC of the body) and body.
std::vector<BYTE> FrameImage(const std::vector<BYTE>& body, bool little) {
    std::vector<BYTE> image(4);
    PutWord(image.data(), static_cast<int>(body.size()) + 4, little);
    PutWord(image.data() + 2, CRC16(body.data(), static_cast<int>(body.size())), little);
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

} // namespace

bool SystemAgiIsLittleEndian(int type) {
    int family = type & 0x7F;
    return family == 18 || family == 20;
}

int BuildSystemAgiImage(int link, int id, std::vector<BYTE>& out) {
    int type = ModuleType(link, id);
    bool little = SystemAgiIsLittleEndian(type);
    PrepareTable(link, type, little);
    std::vector<BYTE> body = SerializeBody(G_GroupHeader, G_GroupMember, type, little);
    // The four bytes are the prefix. When the image would be too large, out is left alone, but the
    // global table has already been brought into image form.
    if (body.size() + 4 > static_cast<size_t>(kSystemAgiMaxSize)) return 0;
    out = FrameImage(body, little);
    return static_cast<int>(out.size());
}

WORD CalcSystemAgiCrc(int link, int id) {
    int type = ModuleType(link, id);
    bool little = SystemAgiIsLittleEndian(type);
    // The table in the form a build would leave it, without touching the table itself.
    auto copy = std::make_unique<tmembertable>();
    tgroupmembers& members = copy->m;
    std::memcpy(&members, &G_GroupMember, sizeof members);
    int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < GroupMemberCount(G_GroupHeader, g); ++i) {
            PutWord(members[g][i].length, kGroupMemberSize, little);
            members[g][i].kindCode =
                GroupKindCode(members[g][i].type, link, members[g][i].id, members[g][i].sid);
        }
    std::vector<BYTE> body = SerializeBody(G_GroupHeader, members, type, little);
    WORD crc = static_cast<WORD>(CRC16(body.data(), static_cast<int>(body.size())));
    // Gives the CRC as it reads when the two prefix bytes are taken as a little-endian word:
    // 0x1234 stored high byte first comes back as 0x3412.
    return little ? crc : static_cast<WORD>((crc >> 8) | (crc << 8));
}

int LoadSystemAgiImage(const BYTE* image, int size, tgroupheader* header, tgroupmembers* members, BYTE type) {
    bool little = SystemAgiIsLittleEndian(type);
    std::memset(header, 0, sizeof *header);
    // Six bytes are the prefix and the header's length word, the least that can be read. The
    // header is cleared before this test, so a rejected image leaves zero groups.
    if (image == nullptr || size < 6) return 0;
    int pos = 4;
    int length = GetWord(image + pos, little);
    int copy = std::min({length, kGroupHeaderSize, size - pos});
    std::memcpy(header, image + pos, copy);
    // Moves by the stated length, not by the copied one, so a pad byte or a longer header is
    // stepped over.
    pos += length;
    if (header->groupCount > kMaxGroups) header->groupCount = kMaxGroups;
    // Counts are brought into range once here, which lets the entry loop use them directly.
    for (int g = 0; g < kMaxGroups; ++g)
        header->memberCount[g] = static_cast<signed char>(GroupMemberCount(*header, g));
    int groups = header->groupCount;
    if (groups < 1) return groups;
    for (int g = 0; g < groups; ++g) {
        int count = header->memberCount[g];
        for (int i = 0; i < count && pos + 2 <= size; ++i) {
            int entry = GetWord(image + pos, little);
            // Copies no more than the entry states, the struct holds or the image still has.
            // Entries past the end of the image keep what the caller had in them.
            int take = std::min({entry, kGroupMemberSize, size - pos});
            std::memcpy(&(*members)[g][i], image + pos, take);
            pos += entry;
        }
    }
    return groups;
}

WORD CalcSystemAgiCrcLE(const BYTE* image, int size, BYTE type, WORD* out) {
    tgroupheader header;
    // A private table per thread, cleared for each image.
    thread_local std::unique_ptr<tmembertable> table = std::make_unique<tmembertable>();
    tgroupmembers& members = table->m;
    // Without this, a short image would leave entries of the previous one in the sum.
    std::memset(&members, 0, sizeof members);
    LoadSystemAgiImage(image, size, &header, &members, type);
    int groups = header.groupCount;
    // Entry length words may have come from a little-endian image and are rewritten high byte
    // first. Kind codes stay as loaded.
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < GroupMemberCount(header, g); ++i)
            PutWord(members[g][i].length, kGroupMemberSize, false);
    std::vector<BYTE> body = SerializeBody(header, members, type, false);
    WORD crc = static_cast<WORD>(CRC16(body.data(), static_cast<int>(body.size())));
    *out = static_cast<WORD>((crc >> 8) | (crc << 8));
    return *out;
}
