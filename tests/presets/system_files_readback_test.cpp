// A mirror folder's "Module.sys" and "Software.inf" read back into the record: every field the writer
// puts in each family's layout comes back, the bounds and defaults of the reader, the Software.inf check
// in the type's byte order and the group names rebuilt; nothing reaches the module.
#include <functional>

#include "ctrl_zol/crc16.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/module_sys.h"
#include "presets_fixture.h"

namespace presets_test::system_files_readback_tests {
namespace {

constexpr DWORD kDate = 0x20100101;

// A record field: its first `size` bytes; value >= 0 puts that number there (low byte first), else a
// pattern of distinct bytes.
struct Field {
    // The name only labels a failed comparison.
    std::string name;
    // Finds the field in whatever record it is given, so the tables can be built before any module
    // exists.
    std::function<BYTE*(tmodule&)> at;
    int size;
    long value = -1;
};

// The expression's text becomes the field's name. The n bytes are counted from the address of expr
// and are not checked against its size, so a wrong n would touch the neighbouring fields.
#define BYTES(expr, n)                                                                                       \
    Field {                                                                                                  \
#expr, [](tmodule & m) { return reinterpret_cast<BYTE*>(&(m.expr)); }, n                             \
    }
// For fields that need a particular number. VALUE(B_GroupIndex, 4, 0x04030201) puts 1, 2, 3 and 4
// into four successive bytes.
#define VALUE(expr, n, v)                                                                                    \
    Field {                                                                                                  \
#expr, [](tmodule & m) { return reinterpret_cast<BYTE*>(&(m.expr)); }, n, v                          \
    }

// One single-byte field per window, all of the same kind. The bytes of one kind do not lie side by
// side, so a single run of bytes cannot describe them. The lambda copies w and kind because it
// outlives the loop.
std::vector<Field> Windows(const char* name, int count, int kind) {
    std::vector<Field> out;
    for (int w = 0; w < count; ++w)
        out.push_back(Field{std::string(name) + std::to_string(w),
                            [w, kind](tmodule& m) { return &m.B_Alarm_ReactionTime[0][w][kind]; }, 1});
    return out;
}

// The address and mode of the first four images of output 0, each a field of its own so that a
// mix-up between the two shows by name.
std::vector<Field> TSLPairs() {
    std::vector<Field> out;
    for (int k = 0; k < 4; ++k) {
        out.push_back(Field{"TSL address " + std::to_string(k),
                            [k](tmodule& m) { return &m.B_Image[0][k].I_TSLAddress; }, 1});
        out.push_back(Field{"TSL mode " + std::to_string(k),
                            [k](tmodule& m) { return &m.B_Image[0][k].I_TSLMode; }, 1});
    }
    return out;
}

// Takes the first list by value and appends the second. The order is kept, and it matters to
// Written, where a field's pattern depends on its place in the list.
std::vector<Field> Join(std::vector<Field> a, const std::vector<Field>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One layout of Module.sys: the module type, the group-per-output switch that is set in the record
// before writing, and the fields expected to survive the round trip.
struct Family {
    const char* what;
    int type;
    BYTE groupPerOutput;
    std::vector<Field> fields;
};

// A list may name only fields that the type's layout holds, since any other field would stay zero
// after the read. Fields that the reader limits or that have few legal values get a fixed number:
// a pattern byte such as 0x26 as an image count would exceed 16 and come back as 4.
std::vector<Family> Families() {
    // Two-byte numbers such as 0x0203 and 0x0405 have two different bytes, so a swap of high and
    // low byte on the way would show.
    const std::vector<Field> zol8000 =
        Join(Join(Join({BYTES(B_ColorKey[0], 3), VALUE(B_ImageCount[0], 2, 3), VALUE(B_GroupIndex[0], 1, 5),
                        VALUE(B_BaudRateIndex, 4, 7), VALUE(B_SerialMode, 1, 2), BYTES(B_GPI, 4),
                        BYTES(B_OutputTiming[0], 1), BYTES(B_KeypadPresetTimes, 24), BYTES(B_NTP.gateway, 4),
                        VALUE(B_NTP.interval, 2, 0x0203), VALUE(I_IsShow[0], 4, 1), BYTES(B_IsFlash[0], 1),
                        VALUE(B_Alarm_Switch[0], 2, 0x0405), BYTES(B_Alarm_NVSwitch[0], 1),
                        BYTES(B_Alarm_BorderRed[0][0], 1), BYTES(B_Alarm_BorderFlash[0][0], 1),
                        BYTES(B_Alarm_GPO[0][0], 1), BYTES(B_Alarm_NASwitch[0], 1),
                        BYTES(B_Alarm_SignalInTime[0], 4)},
                       Windows("reaction time ", 8, 0)),
                  Windows("audio reaction time ", 4, 1)),
             {});
    // Fields checked only for the entry with the group-per-output switch on. They are joined to
    // the type-17 list rather than replacing it.
    const std::vector<Field> extension = {BYTES(B_ExtOutput, 24), BYTES(B_AudioSetting[0].A, 7),
                                          BYTES(B_AudioChannel[0], 4), BYTES(B_AutoRemoveBlackBar, 1)};
    const std::vector<Field> ostrell =
        Join({BYTES(B_ColorKey[0], 3), VALUE(B_ImageCount[0], 2, 6), VALUE(B_GroupIndex[0], 1, 5),
              VALUE(B_BaudRateIndex, 4, 7), VALUE(B_SerialMode, 1, 2), VALUE(I_IsShow[0], 4, 1),
              BYTES(B_TallyColor[0], 2), BYTES(B_IsFlash[0], 1), BYTES(B_Tally_Table[0], 20),
              BYTES(B_GPIBorderColor[0], 3), BYTES(B_GPILableColor[0], 3), BYTES(B_SerialBorderColor[0], 3),
              BYTES(B_SerialLableColor[0], 3), BYTES(B_GPI[0], 2), BYTES(B_GPI[3], 1),
              BYTES(B_OutputTiming[0], 1), BYTES(B_OutputModeOption, 1), BYTES(B_CustomOutputModes, 240)},
             TSLPairs());
    // This list has no image count, and the round-trip test expects 1 for it. Its four group bytes
    // get different numbers, 1 to 4, so an exchange between them shows.
    const std::vector<Field> teq = {
        BYTES(B_ColorKey[0], 3),      BYTES(B_GPIExtra, 1),      VALUE(B_GroupIndex, 4, 0x04030201),
        VALUE(B_BaudRateIndex, 4, 7), VALUE(B_SerialMode, 1, 2), BYTES(B_OutputTiming[0], 1),
        BYTES(B_TEQAlarm, 4),         BYTES(B_GPI[1], 1),        BYTES(B_GPI[3], 1),
        BYTES(B_VGAGain[0], 3),       BYTES(B_SyncBytes, 3),     BYTES(B_MeterSetting[0], 1)};
    const std::vector<Field> ruv8001 = Join({BYTES(B_ColorKey[0], 3),
                                             VALUE(B_GroupIndex[0], 1, 5),
                                             VALUE(I_IsShow[0], 4, 1),
                                             BYTES(B_TallyColor[0], 2),
                                             VALUE(B_BaudRateIndex, 4, 7),
                                             BYTES(B_IsFlash[0], 1),
                                             BYTES(B_Tally_Table[0], 20),
                                             BYTES(B_GPIBorderColor[0], 3),
                                             BYTES(B_GPILableColor[0], 3),
                                             BYTES(B_SerialBorderColor[0], 3),
                                             BYTES(B_SerialLableColor[0], 3),
                                             VALUE(B_Alarm_Switch[0], 2, 0x33),
                                             BYTES(B_Alarm_NVSwitch[0], 1),
                                             BYTES(B_Alarm_NASwitch[0], 1),
                                             BYTES(B_Alarm_CCSwitch[0], 1),
                                             VALUE(B_SerialMode, 1, 2),
                                             BYTES(B_Alarm_ReactionTime[0], 16),
                                             BYTES(B_GPI[0], 2),
                                             BYTES(B_GPI[3], 1),
                                             BYTES(B_GPIExtra, 1),
                                             BYTES(B_OutputModeOption, 1),
                                             BYTES(B_OutputTiming[0], 1),
                                             BYTES(B_Alarm_LockVideo[0], 1),
                                             BYTES(B_Alarm_LockCC[0], 1),
                                             BYTES(B_Alarm_LockAudio[0], 1),
                                             BYTES(B_WindowLayout[0], 1)},
                                            TSLPairs());
    // The longest list. Some entries cover more than one element, such as the 6 bytes from
    // B_ColorKey[0], where the other lists check 3.
    const std::vector<Field> ruv8004 = Join({BYTES(B_DCLKShift, 40),
                                             BYTES(B_ColorKey[0], 6),
                                             VALUE(B_ImageCount[0], 2, 4),
                                             BYTES(B_FrameStore, 1),
                                             BYTES(B_CascadeAutoScan, 1),
                                             VALUE(B_GroupIndex[0], 1, 5),
                                             VALUE(I_IsShow[0], 4, 1),
                                             BYTES(B_TallyColor[0], 3),
                                             VALUE(I_IsBorderTally[0], 4, 1),
                                             BYTES(B_Alarm_FontColor, 3),
                                             BYTES(B_Alarm_BackGroundColor, 3),
                                             BYTES(B_InputOffsetBytes, 2),
                                             BYTES(B_Gamma[0], 3),
                                             VALUE(B_BaudRateIndex, 4, 7),
                                             BYTES(B_IsFlash[0], 1),
                                             BYTES(B_GPIBorderColor[0], 3),
                                             BYTES(B_GPILableColor[0], 3),
                                             VALUE(B_Alarm_Switch[0], 2, 0x21),
                                             BYTES(B_Alarm_NVSwitch[0], 1),
                                             BYTES(B_Alarm_NASwitch[0], 1),
                                             BYTES(B_AudioChannel[0][0], 1),
                                             VALUE(B_SerialMode, 1, 2),
                                             BYTES(B_SerialBorderColor[0], 3),
                                             BYTES(B_SerialLableColor[0], 3),
                                             BYTES(B_TallyAddress, 12),
                                             BYTES(B_Alarm_ReactionTime[0][0], 4),
                                             BYTES(B_Alarm_ReactionTime[0][1], 12),
                                             BYTES(B_OutputTiming[0], 1),
                                             BYTES(B_VGAGain[0], 3),
                                             BYTES(B_KeypadPresetTimes, 24),
                                             BYTES(B_GPI, 4),
                                             BYTES(B_Tally_Table[0], 20),
                                             BYTES(B_NTP.gateway, 4),
                                             VALUE(B_NTP.interval, 2, 0x0102),
                                             BYTES(B_Alarm_Table, 14),
                                             BYTES(B_WindowLayout[0], 1),
                                             BYTES(B_FullScreenFrameLock[0], 1),
                                             BYTES(B_Alarm_SignalInTime[0], 4),
                                             BYTES(B_Alarm_NoAudioSingleMeter[0], 1),
                                             BYTES(B_Alarm_MotionBlackTime, 8)},
                                            TSLPairs());
    // Type 17 appears twice, told apart by the group-per-output switch alone. The last type is 15
    // with the high bit set, that is 143.
    return {
        {"ZOL-8000", 17, 0, zol8000}, {"ZOL-8000 with a group per output", 17, 1, Join(zol8000, extension)},
        {"Ostrell", 18, 0, ostrell},  {"TEQ-8000", 19, 0, teq},
        {"RUV-8001", 20, 0, ruv8001}, {"RUV-8004", 15 | 0x80, 0, ruv8004}};
}

// The folder depends on the type the record holds at the time of the call. A test that changes
// I_Style gets another folder from then on.
std::string ModuleFolder(int sid = 0) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][kId].I_Style), kId, static_cast<BYTE>(sid),
                        &folder);
    return folder;
}

// A fixed value is written low byte first; otherwise byte k is seed + 3 * k, cut to 8 bits. Seed
// 0x26 gives 0x26, 0x29, 0x2C. As 3 and 256 share no factor, no byte repeats within 256, which
// covers the longest field of 240 bytes.
void Put(const Field& f, tmodule& m, int seed) {
    BYTE* p = f.at(m);
    for (int k = 0; k < f.size; ++k)
        p[k] =
            f.value >= 0 ? static_cast<BYTE>((f.value >> (8 * k)) & 0xFF) : static_cast<BYTE>(seed + 3 * k);
}

// Returns a copy, so the expected bytes survive when the field in the record is cleared.
std::vector<BYTE> Bytes(const Field& f, tmodule& m) {
    return {f.at(m), f.at(m) + f.size};
}

// Adds the writing half of the round trip to the shared fixture: Written fills a record and has
// its mirror file made, and the tests then read that file back through the window. Frames counts
// what the emulated link has received, so an unchanged count proves that a read sent nothing.
class ReadBack : public PresetsTest {
  protected:
    // Module kId of the family, its mirror Module.sys written from the record by the module database.
    tmodule& Written(const Family& family) {
        tmodule& m = Module(family.type, kDate);
        m.B_GroupPerOutput = family.groupPerOutput;
        // Each field starts 5 higher than the one before: 0x26, 0x2B, 0x30 and so on. Neighbouring
        // fields therefore differ, and data read from the wrong offset does not match. Fields with
        // a fixed value use up a step too.
        int seed = 0x21;
        for (const Field& f : family.fields)
            Put(f, m, seed += 5);
        // EXPECT is used because a failing ASSERT returns without a value, which does not compile
        // in a function that returns a reference.
        EXPECT_EQ(UploadModuleSys(kLink, kId, 0, kModuleSysFromNothing), 1);
        EXPECT_EQ(UploadModuleSys(kLink, kId, 0, kModuleSysMirrorOnly), 1);
        return m;
    }
    size_t Frames() { return link.emu->Frames().size(); }
};

TEST_F(ReadBack, ModuleSysGivesBackWhatTheWriterPutThere) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.what);
        tmodule& m = Written(family);
        std::vector<std::vector<BYTE>> expected;
        // Each field is saved and cleared in the same pass, so what is found after the read can
        // only come from the file. Fields of one family must not overlap: the later one would be
        // saved with bytes already zeroed.
        for (const Field& f : family.fields) {
            expected.push_back(Bytes(f, m));
            std::memset(f.at(m), 0, static_cast<size_t>(f.size));
        }
        std::memset(m.B_DefaultGroupIndex, 0, sizeof m.B_DefaultGroupIndex);
        G_StartupBaudCode[kLink][kId] = 0;
        // Counted after the writing, so that only frames sent by the read would make a difference.
        const size_t frames = Frames();
        Wnd().ParseModuleSys(kId, 0);
        // Gives a frame sent by mistake the time to arrive before the count is compared.
        guikit::ProcessEvents(20);
        for (size_t k = 0; k < family.fields.size(); ++k)
            EXPECT_EQ(Bytes(family.fields[k], m), expected[k]) << family.fields[k].name;
        // 7 is the baud rate index in each family's list. The code was cleared above, so the read
        // must have set it.
        EXPECT_EQ(G_StartupBaudCode[kLink][kId], 7) << "the system value";
        // The default group follows the group read, 5, except for type 19: there the first group
        // byte is 1, yet the default stays 0.
        EXPECT_EQ(m.B_DefaultGroupIndex[0], family.type == 19 ? 0 : 5);
        if (family.type == 19 || family.type == 20) {
            EXPECT_EQ(m.B_ImageCount[0], 1);
        }
        EXPECT_EQ(Frames(), frames) << "no frame sent";
    }
}

// A type-17 file over the default block: the bytes it reaches and the defaults past its end.
std::vector<BYTE> ZOL8000File(int length, const std::function<void(BYTE*)>& edit) {
    // The file is built at full size first, so an edit may touch offsets that a short length then
    // cuts off.
    std::vector<BYTE> file(164, 0);
    SetDefaultModuleBlock_ZOL8000(file.data(), 0);
    file[4] = 4;
    if (edit) edit(file.data());
    file.resize(static_cast<size_t>(length));
    // The header goes in last because it describes the final bytes. The length comes high byte
    // first, so 164 gives 0x00 0xA4, followed by the CRC, also high byte first, over everything
    // from byte 4 on: 160 bytes here.
    file[0] = static_cast<BYTE>(length >> 8);
    file[1] = static_cast<BYTE>(length & 0xFF);
    const WORD crc = static_cast<WORD>(ctrl_zol::CRC16(file.data() + 4, length - 4));
    file[2] = static_cast<BYTE>(crc >> 8);
    file[3] = static_cast<BYTE>(crc & 0xFF);
    return file;
}

TEST_F(ReadBack, ModuleSysBoundsAndDefaults) {
    tmodule& m = Module(17, kDate);
    struct Case {
        const char* what;
        int length;
        std::function<void(BYTE*)> edit;
        std::function<void(const tmodule&)> check;
    };
    // The same default block that the files start from, kept unedited to compare with the short
    // file's result.
    BYTE defaults[164] = {};
    SetDefaultModuleBlock_ZOL8000(defaults, 0);
    const Case cases[] = {
        {"an image count above 16 is 4", 164, [](BYTE* f) { f[8] = 20; },
         [](const tmodule& r) { EXPECT_EQ(r.B_ImageCount[0], 4); }},
        {"an image count above the 8 slots is 4", 164, [](BYTE* f) { f[8] = 12; },
         [](const tmodule& r) { EXPECT_EQ(r.B_ImageCount[0], 4); }},
        {"8 images are 8", 164, [](BYTE* f) { f[8] = 8; },
         [](const tmodule& r) { EXPECT_EQ(r.B_ImageCount[0], 8); }},
        {"an NTP interval of 0 is 1", 164, [](BYTE* f) { f[58] = 0, f[59] = 0; },
         [](const tmodule& r) { EXPECT_EQ(r.B_NTP.interval, 1); }},
        {"a group of 100 is not taken", 164, [](BYTE* f) { f[18] = 100; },
         [](const tmodule& r) { EXPECT_EQ(r.B_GroupIndex[0], 9); }},
        {"a short file keeps the defaults past its end", 40,
         [](BYTE* f) {
             // Offsets 20 and 8 lie within the 40 bytes and must be read.
             f[20] = 3, f[8] = 2;
             // These offsets lie past the cut, so their values never reach the file. The record
             // must show the default block's bytes there instead.
             f[58] = 0x7E, f[96] = 0x7D, f[123] = 0x7C, f[150] = 0x7B;
         },
         [&defaults](const tmodule& r) {
             EXPECT_EQ(r.B_SerialMode, 3);
             EXPECT_EQ(r.B_ImageCount[0], 2);
             // The interval is stored high byte first. A default of 0 is raised to 1, just like a
             // 0 in the file.
             const int interval = (defaults[58] << 8) | defaults[59];
             EXPECT_EQ(r.B_NTP.interval, interval == 0 ? 1 : interval);
             EXPECT_EQ(r.B_GPI[0], defaults[96]);
             EXPECT_EQ(r.B_Alarm_NVSwitch[0], defaults[123]);
             EXPECT_EQ(r.B_Alarm_NASwitch[0], defaults[150]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one record, so it gets known values before each read. The 9 shows that a
        // refused group leaves the old one in place; 0x55 gives away a field that the reader
        // should have filled from the defaults but skipped.
        m.B_GroupIndex[0] = 9;
        m.B_SerialMode = 0x55;
        m.B_GPI[0] = 0x55;
        m.B_Alarm_NVSwitch[0] = 0x55;
        WriteFile(ModuleFolder() + "Module.sys", ZOL8000File(c.length, c.edit));
        Wnd().ParseModuleSys(kId, 0);
        c.check(m);
    }
}

TEST_F(ReadBack, ModuleSysThatIsNotReadLeavesTheRecord) {
    tmodule& m = Module(17, kDate);
    m.B_SerialMode = 0x55;
    // 42 is a marker: it must still be there after all the refused reads.
    G_StartupBaudCode[kLink][kId] = 42;
    Wnd().ParseModuleSys(kId, 0); // no file
    EXPECT_EQ(m.B_SerialMode, 0x55);
    WriteFile(ModuleFolder() + "Module.sys", ZOL8000File(164, [](BYTE* f) { f[20] = 3; }));
    // The file just written belongs to sub-ID 0, so a reader that ignored the wrong sub-ID would
    // set the mode to 3.
    Wnd().ParseModuleSys(kId, 4); // no such sub-ID
    EXPECT_EQ(m.B_SerialMode, 0x55);
    G_ProductMode = 3; // Brennic
    Wnd().ParseModuleSys(kId, 0);
    EXPECT_EQ(m.B_SerialMode, 0x55);
    EXPECT_EQ(G_StartupBaudCode[kLink][kId], 42);
    // The mode is global and must go back to 0 for later tests. The read that follows then
    // succeeds on the same file, which proves that the earlier refusals were not caused by a bad
    // file.
    G_ProductMode = 0;
    Wnd().ParseModuleSys(kId, 0);
    EXPECT_EQ(m.B_SerialMode, 3);
}

// Software.inf of the record as the module database builds it, with two group names.
std::vector<BYTE> SoftwareInf(int type) {
    // The name tables are global, so names left by another test would otherwise end up in the
    // file.
    std::memset(G_GroupNameLen, 0, sizeof G_GroupNameLen);
    std::memset(G_GroupName, 0, sizeof G_GroupName);
    std::memcpy(G_GroupName[0], "Lobby", 5);
    G_GroupNameLen[0] = 5;
    std::memcpy(G_GroupName[3], "Control room", 12);
    // The length byte also carries a flag in its high bit: 0x80 | 12 is 140 for a name of 12
    // characters. Both parts must survive the round trip. The names are copied without a closing
    // zero, so only this byte tells where they end.
    G_GroupNameLen[3] = 0x80 | 12;
    // The packing has to come before the build, so that the image contains the names set above.
    PackGroupNames();
    BuildSoftwareInf(kLink, kId, type);
    // A copy, because the tests overwrite the global image before they read the file back.
    return {G_SoftwareInfImage, G_SoftwareInfImage + kSoftwareInfSize};
}

TEST_F(ReadBack, SoftwareInfIsCheckedInTheTypesByteOrder) {
    tmodule& m = Module(20, kDate, 2);
    const BYTE speaker[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(m.B_SpeakerID, speaker, 4);
    const std::vector<BYTE> file = SoftwareInf(20);
    ASSERT_EQ(file[0] | (file[1] << 8), kSoftwareInfSize) << "low byte first for type 20";
    WriteFile(ModuleFolder(1) + "Software.inf", file);

    // The same bytes on a type-17 module: refused, image and names kept.
    m.I_Style = 17;
    WriteFile(ModuleFolder(1) + "Software.inf", file);
    // Marker bytes: if the refused read copied anything, the first byte would no longer be 0xEE.
    // The name lengths are zeroed for the same reason.
    std::memset(G_SoftwareInfImage, 0xEE, kSoftwareInfSize);
    std::memset(G_GroupNameLen, 0, sizeof G_GroupNameLen);
    const size_t frames = link.emu->Frames().size();
    Wnd().ReadSoftwareInf(kId, 1);
    EXPECT_EQ(G_SoftwareInfImage[0], 0xEE);
    EXPECT_EQ(G_GroupNameLen[0], 0);

    // Back on type 20, the copy written first is found in its own folder. The same bytes are now
    // accepted, so only the type's byte order made the difference.
    m.I_Style = 20;
    Wnd().ReadSoftwareInf(kId, 1);
    EXPECT_EQ(std::vector<BYTE>(G_SoftwareInfImage, G_SoftwareInfImage + kSoftwareInfSize), file);
    EXPECT_EQ(G_GroupNameLen[0], 5);
    EXPECT_EQ(std::string(G_GroupName[0], 5), "Lobby");
    EXPECT_EQ(G_GroupNameLen[3], 0x80 | 12);
    EXPECT_EQ(std::string(G_GroupName[3], 12), "Control room");
    EXPECT_EQ(link.emu->Frames().size(), frames) << "no frame sent";
}

TEST_F(ReadBack, SoftwareInfCopiesAtMostItsImage) {
    Module(17, kDate);
    // Both lengths are valid files, but the image takes kSoftwareInfSize bytes at most. The rest
    // of a longer file must be dropped, not written past the image's end.
    for (int length : {338, 400}) {
        SCOPED_TRACE(length);
        std::vector<BYTE> file(static_cast<size_t>(length));
        for (size_t k = 4; k < file.size(); ++k)
            file[k] = static_cast<BYTE>(k * 7 + 1);
        file[4] = 1;
        // Type 17 wants the length high byte first: 338 becomes 0x01 0x52 and 400 becomes 0x01
        // 0x90. The CRC is taken after the body is complete, or the file would be refused.
        file[0] = static_cast<BYTE>(length >> 8);
        file[1] = static_cast<BYTE>(length & 0xFF);
        const WORD crc = static_cast<WORD>(ctrl_zol::CRC16(file.data() + 4, length - 4));
        file[2] = static_cast<BYTE>(crc >> 8);
        file[3] = static_cast<BYTE>(crc & 0xFF);
        WriteFile(ModuleFolder() + "Software.inf", file);
        // Clears what the previous length left behind, so the comparison cannot pass on old bytes.
        std::memset(G_SoftwareInfImage, 0, kSoftwareInfSize);
        Wnd().ReadSoftwareInf(kId, 0);
        // The image starts with the file's own header, so length and CRC are compared along with
        // the body.
        EXPECT_EQ(std::vector<BYTE>(G_SoftwareInfImage, G_SoftwareInfImage + kSoftwareInfSize),
                  std::vector<BYTE>(file.begin(), file.begin() + kSoftwareInfSize));
    }
}

} // namespace
} // namespace presets_test::system_files_readback_tests
