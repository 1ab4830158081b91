// The Ostrell (type 18) and RUV-8001 (type 20) presets: little-endian headers of 16 bytes (15 on Ostrell
// boards with sub-type bit 0x40) and window records of 112 (111) bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "preset_build_support.h"

using namespace preset_build;

namespace {

// Index of the window that can take its position from the saved rates instead of the goal rates.
constexpr int kFullScreenWindow = 4;
constexpr int kOwnLatestSize = kReplyBufSize; // a file read may bring the link's whole reply

int ModeCode(const tmodule& m, int sid) {
    // A mode outside the table uses the nearest end entry, so the lookup stays in range.
    return G_OutputModeCode[std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1)];
}

// Header bytes 3 to 9, common to both.
void CommonHeader(const tmodule& m, int sid, BYTE* h) {
    // A negative index means the output has no group, and byte 8 is then 0.
    const int gs = GroupOf(m, sid);
    h[3] = Low(ModeCode(m, sid));
    h[4] = Low(m.B_FullScreen[sid]);
    h[5] = Low(m.B_FullScreenImage[sid]);
    h[6] = m.B_SizeLimit[0];
    h[7] = Low(m.B_WndTop_ZOL4x[sid]);
    h[8] = gs >= 0 ? G_GroupFullScreen[gs] : 0;
    h[9] = m.B_OutputState[sid] & 3;
}

// Window rates (with minimums for the saved full-screen window) to x, y, width and height.
void PutGeometry(const double (&rates)[4], tsize out, bool rounding, int minWidth, int minHeight, BYTE* r) {
    // RUV-8001 rounds to the nearest pixel and Ostrell truncates.
    auto px = [&](int size, double rate) {
        return rounding ? Rounded(size, rate) : static_cast<int>(size * rate);
    };
    // Only horizontal edges pass through RoundWndSize, which works on a 16-bit value; vertical
    // edges skip it.
    auto wnd = [&](int size, double rate) {
        auto v = static_cast<WORD>(px(size, rate));
        return static_cast<int>(RoundWndSize(&v));
    };
    const int x = wnd(out.width, rates[0]);
    const int y = px(out.height, rates[1]);
    // Width comes from the two adjusted edges, not from a scaled width of its own. The minimum
    // enlarges the window without moving x: a saved window 100 wide is stored as 128.
    const int width = std::max(wnd(out.width, rates[2]) - x, minWidth);
    const int height = std::max(px(out.height, rates[3]) - y, minHeight);
    PutWord(r + 2, x, true);
    PutWord(r + 4, y, true);
    PutWord(r + 6, width, true);
    PutWord(r + 8, height, true);
}

void PutPicture(const timage& image, BYTE* at) {
    at[0] = Low(image.I_Adjust[0]);
    at[1] = Low(image.I_Adjust[2]);
    at[2] = Low(image.I_Adjust[1]);
    at[3] = Low(image.I_Adjust[6]);
    at[4] = Low(image.I_Adjust[7]);
}

void OstrellRecord(const tmodule& m, int sid, int i, tsize out, int length, BYTE* r) {
    const timage& image = m.B_Image[sid][i];
    // The saved position applies only to window 4 and only while bit 0 of the full-screen byte is
    // set. It brings minimums of 128 by 120 and fixed meter bytes with it.
    const bool saved = i == kFullScreenWindow && (m.B_DVIFullScreen & 1);
    const double goal[4] = {image.I_CropGoalLeftRate, image.I_CropGoalTopRate, image.I_CropGoalRightRate,
                            image.I_CropGoalBottomRate};
    double rates[4];
    // Both ends must be taken from the same array, hence the repeated condition.
    std::copy(std::begin(saved ? image.I_SavedRate : goal), std::end(saved ? image.I_SavedRate : goal),
              rates);
    PutWord(r, length, true);
    PutGeometry(rates, out, false, saved ? 128 : 0, saved ? 120 : 0, r);
    PutPicture(image, r + 10);
    r[15] = Low(image.I_Source);
    // The flag is the inverse of border bit 7: border 0x83 stores 0 and width 3, border 0x05
    // stores 1 and width 5.
    r[16] = (image.I_Border & 0x80) ? 0 : 1;
    r[17] = image.I_Border & 0x3F;
    std::memcpy(r + 18, image.I_BorderColor, 18);
    r[36] = Low(image.I_Flags);
    r[37] = Low(image.I_LabelSize);
    std::memcpy(r + 38, image.I_LabelText, 32);
    std::memcpy(r + 88, image.I_LabelColor, 3);
    std::memcpy(r + 91, image.I_LabelColor + 4, 3);
    if (saved) {
        const BYTE meters[5] = {0, 0, 0, 100, 0};
        std::memcpy(r + 94, meters, 5);
    } else {
        r[94] = Low(image.I_MeterWordA);
        r[95] = image.I_Meter.Bytes[4];
        r[96] = image.I_Meter.Bytes[5];
        r[97] = image.I_Meter.Bytes[0];
        r[98] = image.I_Meter.Bytes[1];
    }
    r[104] = image.I_AspectMode;
    r[105] = image.I_CropKey.Bytes[4];
    r[106] = image.I_Meter.Bytes[6];
    // Record lengths 111 and 112 both hold all four bytes, at 107 to 110; the checks keep a
    // shorter record from being overrun.
    if (length > 107)
        for (int k = 0; k < 4 && 107 + k < length; ++k)
            r[107 + k] = Low(image.I_InputArea[k]);
}

// Targets 3 and 4: the module's own "Latest", with each record's aspect byte and height brought to the
// image record, then length and CRC again.
void RebuildFromOwnLatest(int link, int id, int sid, BYTE* buffer) {
    // The file is read into a zeroed local buffer and rebuilt record by record. Every length found
    // in it is limited to the bytes read, so a short or damaged file yields zero bytes in place of
    // missing data.
    const tmodule& m = G_Module[link][id];
    std::vector<BYTE> own(kOwnLatestSize, 0);
    char name[] = "Latest";
    int length = kOwnLatestSize;
    G_ZOLNet[link].PLOX_ReadWriteFile(id, 1, name, reinterpret_cast<char*>(own.data()), &length,
                                      static_cast<unsigned char>(sid));
    const int n = std::clamp(length, 0, kOwnLatestSize);
    const PresetFields f(own.data(), true);
    const int record = (m.B_SubType & 0x40) ? 111 : 112;
    const int windows = WindowCount(m, sid);
    // The header as its length field says, as far as the records still fit the save's buffer.
    const int headerRoom = std::max(kPresetSaveBufferSize - 4 - windows * record, 0);
    // The length field sits at offset 4, so fewer than 6 bytes cannot hold it and the header is
    // taken as empty. Otherwise the smallest of the stated length, the bytes read and the room
    // left by the records wins.
    const int headerLength = n >= 6 ? std::min({f.U16(4), n - 4, headerRoom}) : 0;
    std::memset(buffer, 0, static_cast<size_t>(std::max(4 + headerLength, 4)));
    std::memcpy(buffer + 4, own.data() + 4, static_cast<size_t>(headerLength));
    // Read and write positions run separately, since the file's records may differ in length from
    // the board's. A stored length of 112 on a 111-byte board moves from by 112 and to by 111.
    long from = 4 + headerLength;
    long to = from;
    for (int i = 0; i < windows; ++i) {
        BYTE r[kWindowRecordSize] = {};
        // Both bytes of the length must lie within the data read; otherwise it counts as 0.
        const int stored = from + 1 < n ? f.U16(static_cast<int>(from)) : 0;
        const long available = std::clamp<long>(n - from, 0, kWindowRecordSize);
        // The source offset is held at n, so once the data runs out the copy is zero bytes long
        // and r stays blank.
        std::memcpy(r, own.data() + std::min<long>(from, n),
                    static_cast<size_t>(std::min<long>(stored, available)));
        const timage& image = m.B_Image[sid][i];
        r[104] = image.I_AspectMode;
        // Bit 7 of the aspect byte asks for a height derived from the stored width, and the low
        // nibble picks the ratio. Width 640 gives 480 for nibble 0 and 360 for others, plus the
        // label height if the window is open and labelled.
        if (image.I_AspectMode & 0x80) {
            const int width = r[6] | (r[7] << 8);
            int height = static_cast<int>(width * ((image.I_AspectMode & 0x0F) == 0 ? 0.75 : 0.5625) + 0.5);
            if (image.I_IsOpen == 1 && (image.I_Flags & 1))
                height += LabelHeight(G_LabelFontHeight, image.I_LabelSize);
            PutWord(r + 8, height, true);
        }
        // Replaces the length from the file, so that the next record is found where it is written.
        PutWord(r, record, true);
        std::memcpy(buffer + to, r, static_cast<size_t>(record));
        // A stored length of 0 steps by the board's record size.
        from += stored > 0 ? stored : record;
        to += record;
    }
    Finish(buffer, static_cast<int>(to), true);
}

} // namespace

// Targets 3 and 4 patch the stored preset and ignore most of the module record; other targets
// build everything from it.
void UpdataSaveIDImageData_Ostrell(int link, int id, int sid, BYTE* buffer, int target) {
    if (!ValidTarget(link, id, sid) || buffer == nullptr) return;
    if (target == 3 || target == 4) {
        RebuildFromOwnLatest(link, id, sid, buffer);
        return;
    }
    const tmodule& m = G_Module[link][id];
    const bool shortForm = (m.B_SubType & 0x40) != 0;
    // The short form drops the last byte of both header and record. With four windows the total is
    // 4 + 16 + 4 * 112 = 468 bytes, or 463 in the short form.
    const int H = shortForm ? 15 : 16, R = shortForm ? 111 : 112;
    const tsize out = OutputResolution(link, id, sid);
    BYTE* h = buffer + 4;
    const int g0 = GroupOf(m, 0);
    PutWord(h, H, true);
    // Bit 7 is added to the 3 when the group of output 0 has layout flag bit 0.
    h[2] = g0 >= 0 && (G_GroupLayoutFlags[g0] & 1) ? 0x83 : 3;
    CommonHeader(m, sid, h);
    h[10] = m.B_AudioSetting[sid].H;
    h[11] = m.B_AudioSetting[sid].A;
    h[12] = m.B_DVIFullScreen;
    h[13] = m.B_ImageFlags;
    h[14] = m.B_PresetOutputByte[sid];
    const int windows = WindowCount(m, sid);
    for (int i = 0; i < windows; ++i)
        OstrellRecord(m, sid, i, out, R, buffer + 4 + H + i * R);
    Finish(buffer, 4 + H + windows * R, true);
}

// Header and record sizes are fixed here, with no short form. The record has no source byte at 15,
// so the border, colour and label fields sit one byte earlier than in an Ostrell record.
void UpdataSaveIDImageData_RUV8001(int link, int id, int sid, BYTE* buffer) {
    if (!ValidTarget(link, id, sid) || buffer == nullptr) return;
    const tmodule& m = G_Module[link][id];
    const tsize out = OutputResolution(link, id, sid);
    constexpr int H = 16, R = 112;
    BYTE* h = buffer + 4;
    PutWord(h, H, true);
    h[2] = 3;
    CommonHeader(m, sid, h);
    h[10] = m.B_PresetOutputByte[sid];
    h[11] = m.B_LabelValues[sid][0];
    h[12] = m.B_Alarm_SignalType[sid];
    // The two colour bytes are stored second first.
    h[13] = m.B_Alarm_SignalTypeColor[sid][1];
    h[14] = m.B_Alarm_SignalTypeColor[sid][0];
    h[15] = m.B_LabelValues[sid][1];
    const int windows = WindowCount(m, sid);
    for (int i = 0; i < windows; ++i) {
        const timage& image = m.B_Image[sid][i];
        BYTE* r = buffer + 4 + H + i * R;
        const double rates[4] = {image.I_CropGoalLeftRate, image.I_CropGoalTopRate, image.I_CropGoalRightRate,
                                 image.I_CropGoalBottomRate};
        PutWord(r, R, true);
        PutGeometry(rates, out, true, 0, 0, r);
        PutPicture(image, r + 10);
        r[15] = (image.I_Border & 0x80) ? 0 : 1;
        r[16] = image.I_Border & 0x3F;
        std::memcpy(r + 17, image.I_BorderColor, 18);
        r[35] = Low(image.I_Flags);
        r[36] = Low(image.I_LabelSize);
        std::memcpy(r + 37, image.I_LabelText, 32);
        std::memcpy(r + 87, image.I_LabelColor, 3);
        std::memcpy(r + 90, image.I_LabelColor + 4, 3);
        for (int k = 0; k < 4; ++k)
            r[93 + k] = Low(image.I_InputArea[k]);
        r[97] = image.I_AspectMode;
        std::memcpy(r + 98, image.I_CropKey.Bytes, 4);
        // These four words are written high byte first, while the record length and the geometry
        // are low byte first.
        for (int k = 0; k < 4; ++k)
            PutWord(r + 102 + 2 * k, static_cast<WORD>(image.I_CropKey.Values[k]), false);
        r[110] = Low(image.I_SafeArea.I_Show43);
    }
    // The total must count every record, so Finish runs after the loop.
    Finish(buffer, 4 + H + windows * R, true);
}
