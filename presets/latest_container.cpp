// The "Latest" container of TEQ-8000 modules and the choice of the "Latest" writer for every module.
#include "presets/latest_container.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"

namespace {

// B_GroupIndex counts from 0 and the suffix from 1, so index 2 gives "Latest.GP3".
std::string GroupFileName(const tmodule& m, int sid) {
    char text[32];
    std::snprintf(text, sizeof text, "Latest.GP%d", m.B_GroupIndex[sid] + 1);
    return text;
}

// Appends at most max bytes of the PC file to the container; a missing file adds nothing, and a file
// that would not fit whole stays out.
void AppendFile(const std::string& path, std::size_t max, std::vector<BYTE>& container, int* length) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return;
    std::vector<BYTE> data(max, 0);
    // A longer file contributes only its first max bytes.
    const std::size_t n = std::fread(data.data(), 1, max, in);
    std::fclose(in);
    // With three files of 20480 bytes held, length is 61440; a fourth of that size would reach
    // 81920 and is left out, while a later file of up to 4094 bytes still goes in.
    if (*length + static_cast<int>(n) > kLatestPayloadMax) {
        TraceDataEx(0, ("Latest container full, left out: " + path).c_str(), 0, nullptr, 0);
        return;
    }
    // Offset 2 keeps the length bytes free; with the payload limit of 65534 the copy ends within
    // the 65536-byte container.
    std::copy_n(data.begin(), n, container.begin() + 2 + *length);
    *length += static_cast<int>(n);
}

void StoreLength(std::vector<BYTE>& container, int payload) {
    // A payload of 5000 bytes (0x1388) is stored as 0x13, 0x88.
    container[0] = static_cast<BYTE>((payload >> 8) & 0xFF);
    container[1] = static_cast<BYTE>(payload & 0xFF);
}

// Operation 10 with one repeat; a second refusal is reported.
void SendLatest(W_ControlWnd& wnd, int link, int id, int sid, const std::string& name,
                const std::vector<BYTE>& container, int length) {
    auto send = [&] {
        // The call takes writable pointers, so each attempt gets fresh copies and the repeat
        // starts from the same bytes, name and length.
        std::vector<BYTE> copy(container.begin(), container.begin() + length);
        std::string n = name;
        int len = length;
        return G_ZOLNet[link].PLOX_ReadWriteFile(id, 10, n.data(), reinterpret_cast<char*>(copy.data()), &len,
                                                 static_cast<unsigned char>(sid)) != 0;
    };
    if (send() || send()) return;
    wnd.MessageBoxStr(name + " preset file save data failure", "Error", MB_OK | MB_ICONHAND);
}

// Writes the payload as the mirror's "Latest" for the panel to load.
void WritePayload(const std::string& path, const std::vector<BYTE>& container, int length) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    // length counts the two length bytes, which are skipped here, so it must be at least 2.
    std::fwrite(container.data() + 2, 1, static_cast<std::size_t>(length - 2), out);
    std::fclose(out);
}

} // namespace

LatestChoice TEQLatestChoice(DWORD date, int subID) {
    // Both tests are strict: a date equal to either constant gets the joined container. Below the
    // lower one, output 0 is chosen whatever subID was asked for.
    if (date > kLatestPerOutputAfter) return {kLatestOneOutput, subID};
    if (date < kLatestGP1Below) return {kLatestOneOutput, 0};
    return {kLatestAllMeterOutputs, 0};
}

bool HasMeterWindows(int link, int id, int subID) {
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return false;
    return G_pTEQMeterWnd[link][id][subID][0] != nullptr;
}

// The joined kinds gather several outputs' files into one container, the others take one output's
// file. An index out of range is refused for the joined kinds too, where it serves only as the
// sub-ID of the send.
void W_ControlWnd::WriteLatestPreset(int kind, int link, int id, int index) {
    kind &= 0xFF;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || index < 0 || index >= kOutputs)
        return;
    const tmodule& m = G_Module[link][id];
    const DWORD date = G_ZOLNet[link].m_BIOSver[id];
    std::vector<BYTE> container(kLatestContainerSize, 0);
    int length = 0;
    std::string sendName;

    if (kind == kLatestAllMeterOutputs || kind == kLatestOwnOutputs) {
        const int outputs = std::min<int>(m.B_SubIdCount, kOutputs);
        for (int i = 0; i < outputs; ++i) {
            // For the own-outputs kind, a sub-ID whose entry names another is skipped, such as
            // entry 1 holding 0.
            if (kind == kLatestAllMeterOutputs ? !HasMeterWindows(link, id, i) : m.B_TEQInNSid[i] != i)
                continue;
            const std::string name = GroupFileName(m, i);
            // The rebuild must come first, because AppendFile reads the result back from disk.
            if (kind == kLatestAllMeterOutputs) SavePresetFile(link, id, i, 0, name);
            // Read from where the preset writer keeps the output's files.
            AppendFile(PresetMirrorFolder(link, id, i) + name, kLatestJoinedFileMax, container, &length);
        }
        sendName = "Latest";
    } else if (kind == kLatestOneOutput || kind == kLatestOneOutputLoad || kind == kLatestRebuildOnly) {
        if (!HasMeterWindows(link, id, index)) return;
        // The PC name and the sent name can differ: with group index 2, a date between the two
        // constants writes "Latest.GP3" but sends "Latest", and an earlier one sends "Latest.GP1".
        const std::string name = date > kLatestPerOutputAfter ? "Latest" : GroupFileName(m, index);
        SavePresetFile(link, id, index, 0, name);
        const std::string folder = PresetMirrorFolder(link, id, index);
        AppendFile(folder + name, kLatestSingleFileMax, container, &length);
        sendName = date < kLatestGP1Below ? "Latest.GP1" : "Latest";
        // The rebuild-only kind stops here with its PC file already written; a missing or empty
        // file also ends the call unsent.
        if (length == 0 || kind == kLatestRebuildOnly) return;
        StoreLength(container, length);
        // From here length includes the prefix, as SendLatest and WritePayload expect; StoreLength
        // needs the payload size alone and so runs before.
        length += 2;
        SendLatest(*this, link, id, index, sendName, container, length);
        // SendLatest returns no result, so the panel loads the payload even after a reported send
        // failure.
        if (kind == kLatestOneOutputLoad) {
            // The mirror's "Latest" carries the payload to the panel and goes again, unless it is the
            // output's own file that the writer has just made.
            const std::string path = folder + "Latest";
            WritePayload(path, container, length);
            if (G_pPresetFileHost != nullptr) G_pPresetFileHost->LoadPresetFile(path, 1);
            if (name != "Latest") {
                std::error_code ec;
                std::filesystem::remove(path, ec);
            }
        }
        return;
    } else {
        return;
    }
    // Nothing is sent when no output qualified or none of the files gave bytes.
    if (length == 0) return;
    StoreLength(container, length);
    length += 2;
    SendLatest(*this, link, id, index, sendName, container, length);
}

// Returns 1 on every path, refused arguments included, so the result does not tell whether
// anything was saved.
int W_ControlWnd::SaveLatestToModule(int link, int id, int subID) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return 1;
    const tmodule& m = G_Module[link][id];
    // Type 19 is settled by firmware date alone and leaves before the board class is looked at.
    if (m.I_Style == 19) {
        const LatestChoice c = TEQLatestChoice(G_ZOLNet[link].m_BIOSver[id], subID);
        WriteLatestPreset(c.kind, link, id, c.index);
        return 1;
    }
    const int boardClass = G_ZOLNet[link].m_BoardClass[id];
    if (boardClass == 2 || boardClass == 3)
        SavePresetFile(link, id, subID, 1, "Latest");
    else
        ExportPresetZOL4(link, id, "Latest", true);
    return 1;
}
