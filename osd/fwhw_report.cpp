/*
 * Builds the firmware and hardware report as one string, which the caller writes out.
 * BuildFWHWReport puts the system and program versions first, then takes one of two walks: by
 * group when G_IsSystem_agi is 1, by link otherwise. Both walks append to the same string through
 * a pointer, so the order of the calls is the order of the text. Each module's details come from
 * the readout functions, with the model name from the module table standing in when the
 * information readout returns false. The walks rely on the global module, group and link tables,
 * which must be filled before the call.
 */
#include "osd/fwhw_report.h"

#include <cstdio>
#include <iterator>

#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/serial_port.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "osd/module_version_readouts.h"
#include "platform/os_version.h"
#include "startup/detection_state.h"

namespace {

// Names of the COM A port's modes; the values above the table have none.
const char* SerialModeName(int mode) {
    static const char* const kNames[] = {"Normal", "AVR", "Load File", "Display", "TSL"};
    // The table size is cast to int because comparing a negative mode with an unsigned size would
    // turn it into a huge number. Mode 5 is one past the end and gives "Unknown".
    return mode >= 0 && mode < static_cast<int>(std::size(kNames)) ? kNames[mode] : "Unknown";
}

int BaudRate(int index) {
    const int count = static_cast<int>(std::size(ctrl_zol::port::kBaudTable));
    // An index outside the table yields 0, which the report then prints as the rate.
    return index >= 0 && index < count ? ctrl_zol::port::kBaudTable[index] : 0;
}

template <class... A> std::string Format(const char* format, A... args) {
    char text[512];
    // snprintf cuts the text at 511 characters and still terminates it. The arguments pass through
    // C varargs, so a std::string has to be handed over as c_str().
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

bool NetworkConnection() {
    return G_CommMode == 1 || G_CommMode == 2;
}

// The member's line: master (the module the PC talks to on the link) or slave.
std::string ModuleLine(int link, int member, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    // Member, ID and sub-ID count from zero in the program and from one in the report.
    const int n = member + 1, i = id + 1, s = sid + 1;
    // A slave has no connection of its own to the PC, so its line ends before any port details.
    if (G_MasterID[link] != id) return Format("\r\n///== [ Module: %d ][ ID: %d Sid: %d] - Slave", n, i, s);
    const int mode = m.SerialModeValue();
    const char* name = SerialModeName(mode);
    if (NetworkConnection()) {
        const DWORD ip = G_LinkIP[link];
        // The first number of the address sits in the top byte, so a top byte of 0x0A prints as a
        // leading 10.
        const int a = (ip >> 24) & 0xFF, b = (ip >> 16) & 0xFF, c = (ip >> 8) & 0xFF, d = ip & 0xFF;
        if (G_ProductMode == 2 || G_ProductMode == 3)
            return Format("\r\n///== [ Module: %d ][ ID: %d ] - Master IP:%d.%d.%d.%d", n, i, a, b, c, d);
        std::string line =
            Format("\r\n///== [ Module: %d ][ ID: %d Sid: %d ] - Master IP:%d.%d.%d.%d", n, i, s, a, b, c, d);
        // The rate comes from the module's record in mode 0 alone. Modes 2, 3 and 4 print fixed
        // rates, and mode 1 or an unknown mode prints none.
        if (mode == 0)
            line += Format("-- RS232 Mode:%s Baudrate:%d", name, BaudRate(m.B_BaudRateIndex));
        else if (mode == 2 || mode == 3)
            line += Format("-- RS232 Mode:%s Baudrate:9600", name);
        else if (mode == 4)
            line += Format("-- RS232 Mode:%s Baudrate:38400", name);
        else
            line += Format("-- RS232 Mode:%s ", name);
        return line;
    }
    // On a serial connection the mode 0 rate is that of the PC's link, not the index in the
    // module's record used above.
    if (mode == 0)
        return Format("\r\n///== [ Module: %d ][ ID: %d Sid: %d ] - Master COM Port:%d Mode:%s Baudrate:%d",
                      n, i, s, link, name, BaudRate(G_LinkBaudIndex[link]));
    if (mode == 2 || mode == 3)
        return Format("\r\n///== [ Module: %d ][ ID: %d Sid: %d ] - Master COM Port:%d Mode:%s Baudrate:9600",
                      n, i, s, link, name);
    if (mode == 4)
        return Format(
            "\r\n///== [ Module: %d ][ ID: %d Sid: %d ] - Master COM Port:%d Mode:%s Baudrate:38400", n, i, s,
            link, name);
    return Format("\r\n///== [ Module: %d ][ ID: %d Sid: %d ] - Master COM Port:%d Mode:%s ", n, i, s, link,
                  name);
}

void GroupMember(int link, int member, int id, int sid, std::string* out) {
    const tmodule& m = G_Module[link][id];
    *out += ModuleLine(link, member, id, sid);
    // When the readout returns false, the section is reduced to the model name.
    if (!ReadModuleInformation(link, id, ReportWalk::Group, out)) {
        *out += "\r\n**Module Basic Information**\tModule Name[";
        AppendModelName(ModelFieldsOf(m), sid, out);
        // The mask drops the top bit of the style, so 0x92 counts as 18 just as 0x12 does.
        if ((m.I_Style & 0x7F) == 18 && (m.B_SubType & 0x40)) *out += " ( IPB )";
        *out += "]";
    }
    *out += "\r\n";
    *out += "**BIOS Version**\t\t" + FormatBoardVersions(link, id, sid, ReportWalk::Group) + "\r\n";
    FormatSignalFormat(link, id, sid, out);
    if (m.I_Style == 17) WriteTimingDetails(link, id, out);
}

// The PC's OEM lines come from a registry key this system does not have: they are left out, as for a
// key that cannot be read.
void GroupWalk(std::string* out) {
    // The count is capped so that a larger value in the group header cannot lead the walk past the
    // group table.
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g) {
        *out += Format("\r\n///== [ Group %d ] ==========", g + 1);
        // The number runs on across the links of one group and restarts with the next group.
        int member = 0;
        ForEachGroupMember(g, [&](int link, int id, int sid) { GroupMember(link, member++, id, sid, out); });
    }
    WriteHYDVersions(G_V.G_nCom, out);
}

void LinkWalk(std::string* out) {
    // Link numbers start at 1, so slot 0 is not visited.
    for (int link = 1; link <= G_LinkScanCount && link < kLinkSlots; ++link) {
        // An offline link loses its heading too, and the numbers are not closed up: with links 1
        // and 3 online the report shows Group 1 and Group 3.
        if (!G_ZOLNet[link].IsOnline()) continue;
        *out += Format("\r\n///== [ Group %d ] ==========", link);
        for (int n = 0; n < G_FoundCount[link] && n < kModuleIDs; ++n) {
            const int id = G_FoundID[link][n];
            // A skipped entry still uses up its n, so the module numbers printed are positions in
            // the found list.
            if (id < 0 || id >= kModuleIDs) continue;
            const tmodule& m = G_Module[link][id];
            *out += Format("\r\n///== [ Module: %d ][ ID: %d ] - ", n + 1, id + 1);
            // The && means that only family 15 is asked for its information. Other modules, and
            // those whose readout returns false, get the model name.
            if (!((m.I_Style & 0x7F) == 15 && ReadModuleInformation(link, id, ReportWalk::Link, out)))
                AppendModelName(ModelFieldsOf(m), 0, out, ModelNameForm::LinkReport);
            *out += "\r\n**BIOS Version**\t\t" + FormatBoardVersions(link, id, 0, ReportWalk::Link) + "\r\n";
        }
    }
}

} // namespace

std::string BuildFWHWReport(int year, int month, int day) {
    const OSVersionInfo os = GetOSVersionInfo();
    std::string out =
        Format("\r\n/// PC OS Version -- MajorVersion %d, MinorVersion %d, BuildNumber %d, PlatformId "
               "%d, CSDVersion %s ==========",
               os.major, os.minor, os.build, os.platformId, os.csdVersion.c_str());
    out += Format("\r\n/// Quillon-G Version -- %s - %s , Save Date(FWHWInfo) %d / %d / %d\r\n",
                  G_ProgramVersion.c_str(), G_BuildDate.c_str(), year, month, day);
    // The flag chooses the walk, and both append below the heading lines already in the string.
    if (G_IsSystem_agi == 1)
        GroupWalk(&out);
    else
        LinkWalk(&out);
    return out;
}
