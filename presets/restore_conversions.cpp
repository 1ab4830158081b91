// Restore conversions: older presets rebuilt with the module's current header and record lengths, older
// Module.sys files extended with the factory values.
#include "presets/restore_conversions.h"

#include <algorithm>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/default_preset_blocks.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "startup/module_sys_decode.h"

namespace {

// Brings backup files to the lengths the target module uses. ConvertRestoreFile picks a converter
// by module type and file name and hands every other file back unchanged. The preset converters
// fill the family's global work area from the file, build the output bytes from that area and
// update the module's record with an UpdataLoadIDImageData call. The Module.sys converters work on
// a local buffer instead. A new CRC goes in once the bytes it covers are final.
constexpr int kRUVHeaderLength = 135;
constexpr int kRUVRecordLength = 184;
constexpr int kRUVModuleSysMax = 263;
constexpr int kBrennicModuleSysSize = 54;

// The bytes read, with words and slices taken only inside them (past the end reads as zeros).
class Source {
  public:
    Source(const std::vector<BYTE>& data, bool little) : d_(data), le_(little) {}
    // Bytes 0x01 0x2C give 300 in big-endian order and 11265 in little-endian order. A word with
    // only its first byte inside the data also reads as 0.
    int Word(long at) const {
        if (at < 0 || at + 1 >= static_cast<long>(d_.size())) return 0;
        const int a = d_[static_cast<size_t>(at)], b = d_[static_cast<size_t>(at) + 1];
        return le_ ? a | (b << 8) : (a << 8) | b;
    }
    // Only the source side is clipped, so the caller must keep count within the destination.
    // Destination bytes the file does not reach stay as they were, which is how defaults set
    // beforehand survive a short file.
    void Copy(BYTE* to, long at, long count) const {
        const long n = static_cast<long>(d_.size());
        if (at < 0 || at >= n) return;
        const long c = std::min(count, n - at);
        if (c > 0) std::memcpy(to, d_.data() + at, static_cast<size_t>(c));
    }

  private:
    // A reference, not a copy: the vector must outlive the Source.
    const std::vector<BYTE>& d_;
    bool le_;
};

void PutWord(std::vector<BYTE>& out, size_t at, int value, bool little) {
    SetPresetWord(out.data() + at, value, little);
}

// Total length at 0 and the CRC of the bytes from 4 at 2, in the family's byte order.
void Seal(std::vector<BYTE>& out, bool little, bool withLength) {
    if (withLength) PutWord(out, 0, static_cast<int>(out.size()), little);
    // The CRC word is written whatever the size, so out needs at least 4 bytes; the length clamps
    // in the callers see to that. The length at 0 lies outside the CRC.
    const WORD crc = out.size() > 4 ? CRC16(out.data() + 4, static_cast<int>(out.size() - 4)) : 0;
    PutWord(out, 2, crc, little);
}

int Images(const tmodule& m) {
    // The count bounds loops over the image and window arrays, hence the clamp. It is output 0's
    // count, the output all preset converters here work on.
    return std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
}

DWORD Firmware(int link, int id) {
    // Starting from 0 makes a module count as older than every threshold here if the call leaves
    // the variable alone.
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

void StoreSetting(int link, int id, const std::string& name) {
    std::string text = name;
    // Operation 9 carries the name alone: no data buffer and no length.
    G_ZOLNet[link].PLOX_ReadWriteFile(id, 9, text.data(), nullptr, nullptr, 0);
}

// Header, then every record read with the first record's length, each cut to its slot.
template <typename Area> void ReadOver(Area& area, const Source& file, int images) {
    // The header follows the 4 bytes of length and CRC and begins with its own length, h. The
    // first record begins the same way with w, and w is the stride: with h = 100 and w = 150,
    // record 2 starts at 4 + 100 + 300 = 404.
    const int h = file.Word(4);
    file.Copy(area.header, 4, std::min<long>(h, sizeof area.header));
    const int w = file.Word(4 + h);
    // The number of records comes from the module, not the file. Where the file holds fewer, Copy
    // clips and the remaining slots keep what the caller put there.
    for (int k = 0; k < images; ++k)
        file.Copy(area.window[k], 4 + h + static_cast<long>(k) * w, std::min<long>(w, sizeof area.window[k]));
}

// Writes the area out as length, CRC, header and records at the requested lengths. Two images with
// a 135-byte header and 184-byte records give 4 + 135 + 368 = 507 bytes.
template <typename Area>
std::vector<BYTE> Rebuild(Area& area, int images, int headerLength, int recordLength, bool little) {
    // At least 2, so that the length word fits, and at most the area's slot, so that the copies
    // below stay inside it.
    headerLength = std::clamp<int>(headerLength, 2, sizeof area.header);
    recordLength = std::clamp<int>(recordLength, 2, sizeof area.window[0]);
    std::vector<BYTE> out(4 + static_cast<size_t>(headerLength) + static_cast<size_t>(images) * recordLength,
                          0);
    // The new lengths go into the area itself before the copy, so the area and the output agree.
    SetPresetWord(area.header, headerLength, little);
    std::memcpy(out.data() + 4, area.header, static_cast<size_t>(headerLength));
    for (int k = 0; k < images; ++k) {
        SetPresetWord(area.window[k], recordLength, little);
        std::memcpy(out.data() + 4 + headerLength + static_cast<size_t>(k) * recordLength, area.window[k],
                    static_cast<size_t>(recordLength));
    }
    // Comes last because the CRC covers the header and all records.
    Seal(out, little, true);
    return out;
}

// Labels of a ZOL-8000 kind after its preset, then the module stores its setting under the name.
void FinishZOL8000(int link, int id, const std::string& name) {
    const tmodule& m = G_Module[link][id];
    // Labels go out only for the images that have flag 0x02 set, and only if the option panel
    // exists, since it does the sending.
    if (Firmware(link, id) >= 0x20080204u && m.B_BoardCode == 0x6730 && m.B_ImageCount[0] != 0)
        if (D_Option* panel = Panel())
            for (int k = 0; k < Images(m); ++k)
                if (m.B_Image[0][k].I_Flags & 0x02) panel->SendBmpLabel(link, id, 0, k);
    // Outside the condition: a module that gets no labels still has its setting stored, and one
    // that does gets them first.
    StoreSetting(link, id, name);
}

std::vector<BYTE> FamilyFifteenPreset(int link, int id, const std::string& name,
                                      const std::vector<BYTE>& data) {
    // The bytes are loaded by LoadPresetImage rather than ReadOver, and the rebuild below then
    // takes the RUV8004 area. The image count is read after the record update, unlike in
    // ZOL8000Preset.
    LoadPresetImage(link, id, 0, data.data(), static_cast<int>(data.size()), 1, name);
    UpdataLoadIDImageData_FileStruct(link, id, 0);
    const tmodule& m = G_Module[link][id];
    std::vector<BYTE> out = Rebuild(G_PresetRUV8004, Images(m), kRUVHeaderLength, kRUVRecordLength, false);
    if (Firmware(link, id) > 0x20060101u) {
        if (D_Option* panel = Panel()) {
            // The low byte exceeds 1 as soon as a bit other than bit 0 is set: 0x01 sends no
            // label, 0x02 and 0x03 do.
            for (int k = 0; k < Images(m); ++k)
                if ((m.B_Image[0][k].I_Flags & 0xFF) > 1) panel->SendBmpLabel(link, id, 0, k);
            if (m.B_Clock[0].ClockLabelFlags > 1) panel->ApplyLabelFont(link, id, 0);
        }
    }
    StoreSetting(link, id, name);
    return out;
}

std::vector<BYTE> BrennicPreset(int link, int id, const std::string& name, const std::vector<BYTE>& data) {
    const Source file(data, false);
    // This preset is one flat block without records. Clearing it first means a file shorter than
    // the module's header length is padded with zeros, not with the previous preset.
    std::memset(G_PresetBrennic, 0, sizeof G_PresetBrennic);
    file.Copy(G_PresetBrennic, 0, std::min<long>(file.Word(0), kBrennicBlockSize));
    const int length = std::clamp<int>(G_Module[link][id].PresetHeaderLength, 4, kBrennicBlockSize);
    SetPresetWord(G_PresetBrennic, length, false);
    std::vector<BYTE> out(G_PresetBrennic, G_PresetBrennic + length);
    // The length word was set in the block before the copy, so only the CRC is still to be
    // written.
    Seal(out, false, false);
    UpdataLoadIDImageData_ZOL8000(link, id, 0);
    FinishZOL8000(link, id, name);
    return out;
}

std::vector<BYTE> ZOL8000Preset(int link, int id, const std::string& name, const std::vector<BYTE>& data) {
    const tmodule& m = G_Module[link][id];
    const int images = Images(m);
    // Defaults go in before the file is read over them: fields that the older, shorter records
    // lack keep the default. The header has no such defaults and starts from zeros.
    SetDefaultWindowBlocks_ZOL8000(m.B_SubType, 0);
    std::memset(G_PresetZOL8000.header, 0, sizeof G_PresetZOL8000.header);
    ReadOver(G_PresetZOL8000, Source(data, false), images);
    std::vector<BYTE> out =
        Rebuild(G_PresetZOL8000, images, m.PresetHeaderLength, m.PresetWindowLength, false);
    // Runs after the rebuild, when the area holds the file's values under the module's lengths.
    UpdataLoadIDImageData_ZOL8000(link, id, 0);
    FinishZOL8000(link, id, name);
    return out;
}

std::vector<BYTE> OstrellPreset(int link, int id, const std::vector<BYTE>& data) {
    const tmodule& m = G_Module[link][id];
    const int images = Images(m);
    SetDefaultInputBlocks_Ostrell(m.B_SubType);
    std::memset(G_PresetOstrell.header, 0, sizeof G_PresetOstrell.header);
    // This family is little-endian, so the reader here and the rebuild below both get true.
    ReadOver(G_PresetOstrell, Source(data, true), images);
    for (int k = 0; k < images; ++k) {
        BYTE* r = G_PresetOstrell.window[k];
        // A pair with a zero in either byte is replaced as a whole: 5 and 0 become 4 and 3, not 5
        // and 3.
        if (r[107] == 0 || r[108] == 0) r[107] = 4, r[108] = 3;
        if (r[109] == 0 || r[110] == 0) r[109] = 16, r[110] = 9;
    }
    // The lengths are fixed constants here, where the ZOL-8000 path takes them from the module's
    // record.
    std::vector<BYTE> out = Rebuild(G_PresetOstrell, images, kOstrellHeaderSize, kWindowRecordSize, true);
    UpdataLoadIDImageData_Ostrell(link, id, 0);
    return out;
}

// An older ZOL-8000 Module.sys over the factory block; its tally taken into the record and sent.
std::vector<BYTE> ZOL8000ModuleSys(int link, int id, int sid, const std::vector<BYTE>& data) {
    tmodule& m = G_Module[link][id];
    const Source file(data, false);
    // The length the file declares decides below which fields it is too short to hold: byte n is
    // present only when l is at least n + 1.
    const int l = file.Word(0);
    BYTE image[kModuleSysSizeZOL8000] = {};
    file.Copy(image, 0, std::min(l, kModuleSysSizeZOL8000));
    // A record that never read a Module.sys gives no length: the whole layout, not an empty file.
    const int length = m.ModuleSysLength < 4 ? kModuleSysSizeZOL8000
                                             : std::min<int>(m.ModuleSysLength, kModuleSysSizeZOL8000);
    SetPresetWord(image, length, false);
    BYTE factory[kModuleSysSizeZOL8000] = {};
    SetDefaultModuleBlock_ZOL8000(factory, m.B_SubType);
    // A file of 23 bytes ends at byte 22, so byte 23 has to be supplied.
    if (l <= 23) image[23] = 8;
    if (l <= 24) {
        image[24] = factory[24];
        std::memcpy(image + 26, factory + 26, 50 - 26);
        // The older file's time servers and interval (bytes 50-59), which the factory block now gives
        // otherwise.
        const BYTE older[10] = {210, 100, 100, 151, 192, 43, 244, 18, 0x00, 0x3C};
        std::memcpy(image + 50, older, sizeof older);
    }
    // A file of 60 bytes ends at byte 59; bytes 60 to 96 then come from the factory block, the
    // tally table and its colours among them.
    if (l <= 60) std::memcpy(image + 60, factory + 60, 97 - 60);
    // Must follow the factory fill above, because it works in place on whichever table ended up at
    // byte 64.
    ExpandTallyPairs(image + 64);
    // The mask keeps the index within 0 to 7. The chosen colour overwrites all four label and
    // border colours, whether they came from the file or the factory block.
    const BYTE* colour = kTallyPalette[image[61] & 7];
    for (int at : {84, 87, 90, 93})
        std::memcpy(image + at, colour, 3);
    // ConvertRestoreFile checks link and id but not sid, and sid indexes the record's arrays here.
    const int s = std::clamp(sid, 0, kOutputs - 1);
    std::memcpy(m.B_Tally_Table[s], image + 64, 20);
    std::memcpy(m.B_GPILableColor[s], image + 87, 3);
    std::memcpy(m.B_GPIBorderColor[s], image + 84, 3);
    std::memcpy(m.B_SerialLableColor[s], image + 93, 3);
    std::memcpy(m.B_SerialBorderColor[s], image + 90, 3);
    // Only the high half of the byte is kept: 0x35 gives 3.
    m.B_ModuleOption154 = static_cast<BYTE>(image[154] >> 4);
    // Sent straight from the record just filled, before the caller uploads the converted file.
    G_ZOLNet[link].RUV_Tally_8000(id, static_cast<BYTE>(m.I_IsShow[s]), m.B_IsFlash[s], m.B_TallyColor[s],
                                  m.B_Tally_Table[s], m.B_GPILableColor[s], m.B_GPIBorderColor[s],
                                  m.B_SerialLableColor[s], m.B_SerialBorderColor[s], s);
    // Placed after the factory copy, which may have set byte 96 too; for a file of 96 bytes or
    // fewer 0xFF has to win.
    if (l <= 96) image[96] = 0xFF;
    std::vector<BYTE> out(image, image + length);
    Seal(out, false, false);
    return out;
}

// A Brennic Module.sys: its settings bytes 22-53 from the record, as the reader takes them.
std::vector<BYTE> BrennicModuleSys(int link, int id, const std::vector<BYTE>& data) {
    const tmodule& m = G_Module[link][id];
    const Source file(data, false);
    BYTE image[kBrennicModuleSysSize] = {};
    // Bytes that are not assigned below, such as 36 and 45, keep the file's values.
    file.Copy(image, 0, std::min(file.Word(0), kBrennicModuleSysSize));
    // Subtype 120 stores a single option, inverted: with bit 0x20 set byte 24 becomes 0, otherwise
    // 1. The other subtypes store the whole options byte at 22.
    if (m.B_SubType == 120)
        image[24] = (m.BrennicOptions() & 0x20) ? 0 : 1;
    else
        image[22] = m.BrennicOptions();
    image[23] = m.B_OutputTiming[0];
    image[25] = m.B_Alarm_SignalInTime[0][0];
    image[26] = m.B_Alarm_ReactionTime[0][0][1];
    image[27] = m.B_Alarm_LockVideo[0];
    image[28] = m.B_Alarm_LockAudio[0];
    image[29] = m.B_Alarm_NVSwitch[0];
    image[30] = m.B_Alarm_NoAudioSingleMeter[0];
    image[31] = m.B_Alarm_ReactionTime[0][0][0];
    image[32] = 0;
    std::memcpy(image + 33, m.B_Alarm_MotionBlackTime[0], 2);
    image[35] = m.B_Alarm_NASwitch[0];
    image[37] = m.B_Alarm_SignalType[0];
    std::memcpy(image + 38, m.B_Alarm_FontColor, 3);
    std::memcpy(image + 41, m.B_Alarm_BackGroundColor, 3);
    // Two colour numbers share the byte, entry 1 in the high half: 2 and 5 give 0x25.
    image[44] =
        static_cast<BYTE>((m.B_Alarm_SignalTypeColor[0][1] << 4) | (m.B_Alarm_SignalTypeColor[0][0] & 0x0F));
    std::memcpy(image + 46, m.B_SwitchBytes, 3);
    image[52] = m.B_ForceDVI[0];
    const int length = m.ModuleSysLength < 4 ? kBrennicModuleSysSize
                                             : std::min<int>(m.ModuleSysLength, kBrennicModuleSysSize);
    std::vector<BYTE> out(image, image + length);
    Seal(out, false, false);
    return out;
}

std::vector<BYTE> RUVModuleSys(const std::vector<BYTE>& data) {
    const Source file(data, false);
    // The file keeps its declared length, up to 263 bytes, and anything it declares but does not
    // contain becomes zeros.
    const int n = std::clamp(file.Word(0), 0, kRUVModuleSysMax);
    std::vector<BYTE> out(static_cast<size_t>(n), 0);
    file.Copy(out.data(), 0, n);
    // The test also keeps PutWord from writing past a vector shorter than 4 bytes.
    if (n > 4) PutWord(out, 2, CRC16(out.data() + 4, n - 4), false);
    return out;
}

} // namespace

// Every name not listed counts as a preset, "Latest" included. The match is case-sensitive, and
// ManualVMode.inf is an exception for type 17 only.
bool IsRestorePreset(int type, const std::string& name) {
    return name != "Module.sys" && name != "System.agi" && name != "Software.inf" &&
           !(type == 17 && name == "ManualVMode.inf");
}

// More than a format change: depending on the branch it also rewrites the global work areas and
// the module's record, and sends labels, tally or settings to the module. Call it only for a file
// that is really going to be uploaded.
std::vector<BYTE> ConvertRestoreFile(int link, int id, int sid, const std::string& name,
                                     const std::vector<BYTE>& data) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return data;
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const bool preset = IsRestorePreset(type, name);
    // The mask drops bit 0x80, so types 15 and 143 take the same branch.
    if ((type & 0x7F) == 15) {
        if (preset) return FamilyFifteenPreset(link, id, name, data);
        if (name == "Module.sys") return RUVModuleSys(data);
    } else if (type == 17) {
        if (preset)
            return G_ProductMode == 3 ? BrennicPreset(link, id, name, data)
                                      : ZOL8000Preset(link, id, name, data);
        if (name == "Module.sys")
            return G_ProductMode == 3 ? BrennicModuleSys(link, id, data)
                                      : ZOL8000ModuleSys(link, id, sid, data);
    } else if (type == 18 && (m.B_SubType & 0x40) && preset) {
        return OstrellPreset(link, id, data);
    }
    return data;
}
