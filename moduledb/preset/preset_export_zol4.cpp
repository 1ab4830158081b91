// Older-family preset export: fixed part, four window records, the family block, the tail and trailer.
#include "moduledb/preset/preset_export_zol4.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/path_names.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

namespace {

// The tail is four adjust bytes, three from B_YDelay and three from B_ColorKey. BuildPresetZOL4
// writes them at tail + 0, + 4 and + 7, so a new tail field must raise this value and the text
// budgets that subtract it.
constexpr int kTailSize = 10;
// Byte 0 of the image holds the name length and byte 35 the style, which leaves bytes 1..34 for
// the characters.
constexpr int kNameMax = 34;

// Values outside 0..255 wrap instead of saturating: -1 is stored as 255 and 256 as 0.
BYTE Low(int v) {
    return static_cast<BYTE>(v & 0xFF);
}

// Rate x 1000000, truncated toward zero, as a 32-bit big-endian integer.
void PutRate(BYTE* at, double rate) {
    // A rate of 0.5 becomes 500000, or 0x0007A120, and is stored as 00 07 A1 20.
    double scaled = std::trunc(rate * 1000000.0);
    // NaN is the one value unequal to itself. It has to go before the clamp, which would let it
    // through to the integer cast.
    if (!(scaled == scaled)) scaled = 0; // NaN
    // Converting a double outside the int32_t range is undefined in C++, so rates beyond about
    // 2147.48 in either direction stop at the limit.
    scaled = std::clamp(scaled, static_cast<double>(std::numeric_limits<int32_t>::min()),
                        static_cast<double>(std::numeric_limits<int32_t>::max()));
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(scaled));
    at[0] = static_cast<BYTE>(v >> 24);
    at[1] = static_cast<BYTE>(v >> 16);
    at[2] = static_cast<BYTE>(v >> 8);
    at[3] = static_cast<BYTE>(v);
}

// Fills one 80-byte record but leaves bytes 12..19 and 75..79 alone. They stay zero from the
// caller's memset, except that BuildPresetZOL4 puts module bytes over 75..79 of the fourth record.
void PutWindowRecord(BYTE* r, const timage& im) {
    r[0] = Low(im.I_Flags);
    r[1] = Low(im.I_IsOpen);
    r[2] = Low(im.I_IsCrop);
    r[3] = Low(im.I_IsFullScreen);
    r[4] = Low(im.I_ToBack);
    r[5] = Low(im.I_Source);
    r[6] = Low(im.I_DisplayValue);
    r[7] = Low(im.I_Adjust[0]);  // brightness
    r[8] = Low(im.I_Adjust[2]);  // contrast
    r[9] = Low(im.I_Adjust[1]);  // saturation
    r[10] = Low(im.I_Adjust[6]); // hue
    r[11] = Low(im.I_Adjust[7]); // fifth value
    const double rates[12] = {im.I_CropSourceLeftRate,   im.I_CropSourceTopRate,  im.I_CropSourceRightRate,
                              im.I_CropSourceBottomRate, im.I_CropGoalLeftRate,   im.I_CropGoalTopRate,
                              im.I_CropGoalRightRate,    im.I_CropGoalBottomRate, im.I_SavedRate[0],
                              im.I_SavedRate[1],         im.I_SavedRate[2],       im.I_SavedRate[3]};
    // Twelve rates of four bytes take r[20]..r[67], so the trim bytes start right behind them at
    // 68.
    for (int i = 0; i < 12; ++i)
        PutRate(r + 20 + 4 * i, rates[i]);
    r[68] = Low(im.TrimBottom());
    r[69] = Low(im.TrimRight());
    r[70] = Low(im.TrimTop());
    r[71] = Low(im.TrimLeft());
    r[72] = Low(im.I_Underscan[0]);
    r[73] = Low(im.I_Underscan[2]);
    r[74] = Low(im.I_Underscan[1]);
}

// Writes texts as length and characters. Each text is cut to what one length byte holds and to the
// characters left in the file image, so the file always fits.
class TextWriter {
  public:
    // The budget counts text characters alone. Length bytes and PutByte values are not charged to
    // it, so the caller subtracts them beforehand.
    TextWriter(BYTE* image, int at, int budget) : image_(image), at_(at), budget_(budget) {}
    int Cut(const std::string& text) const {
        return std::max(0, std::min({static_cast<int>(text.size()), 255, budget_}));
    }
    // The length byte and the copied characters both come from the same Cut result, so a reader
    // can step over a shortened text. With the budget used up, a text becomes a single zero length
    // byte.
    void Put(const std::string& text) {
        const int n = Cut(text);
        image_[at_++] = static_cast<BYTE>(n);
        std::memcpy(image_ + at_, text.data(), static_cast<size_t>(n));
        at_ += n;
        budget_ -= n;
    }
    void PutByte(int v) { image_[at_++] = Low(v); }
    int At() const { return at_; }

  private:
    BYTE* image_;
    int at_;
    int budget_;
};

// A label or router record: two values, the sum of the four text lengths, three values, four texts.
void PutTextRecord(TextWriter& w, int a, int b, int c, int d, int e, const std::string (&texts)[4]) {
    // The copy shares the image pointer, so its Put calls write into the image too. That does no
    // harm: the real record starts at the same place, is six bytes longer and overwrites them all.
    // The copy is needed because each text lowers the budget for the next.
    TextWriter probe = w; // the lengths the texts will get, for the sum byte
    int sum = 0;
    for (const std::string& t : texts) {
        const int n = probe.Cut(t);
        sum += n;
        probe.Put(t);
    }
    w.PutByte(a);
    w.PutByte(b);
    // The sum goes through Low and wraps at 256, so four texts of 100 characters give 400 and
    // store 144. Texts "AB", "C" and two empty ones store 3 in a record of 6 + 4 + 3 = 13 bytes.
    w.PutByte(sum);
    w.PutByte(c);
    w.PutByte(d);
    w.PutByte(e);
    for (const std::string& t : texts)
        w.Put(t);
}

// Nibbles of one I_Meter byte of images 0..3: images 0, 1 in the first byte, 2, 3 in the second.
void PutMeterNibbles(BYTE* at, const tmodule& m, int byte) {
    // With nibbles 1, 2, 3, 4 for images 0..3 the two bytes become 0x21 and 0x43.
    const auto nib = [&](int k) { return m.B_Image[0][k].I_Meter.Bytes[byte] & 0x0F; };
    at[0] = static_cast<BYTE>(nib(0) | (nib(1) << 4));
    at[1] = static_cast<BYTE>(nib(2) | (nib(3) << 4));
}

// Writes the block at fixed offsets up to byte 397, then four variable records from 405, and
// returns the offset of the tail. The |= lines need the image zeroed beforehand.
int PutFamily13(BYTE* p, const tmodule& m) {
    for (int k = 0; k < 4; ++k)
        p[385] |= static_cast<BYTE>((m.B_Image[0][k].I_MeterWordA & 1) << k);
    PutMeterNibbles(p + 386, m, 0);
    PutMeterNibbles(p + 388, m, 1);
    for (int k = 0; k < 4; ++k)
        p[390] |= static_cast<BYTE>((m.B_Image[0][k].I_Meter.Bytes[2] & 3) << (2 * k));
    PutMeterNibbles(p + 391, m, 3);
    PutMeterNibbles(p + 393, m, 9);
    const BYTE* a = m.B_AudioSource;
    // Ten audio sources take two bits each, lowest bits first, but the second byte holds just two
    // of them: sources 0..3, then 4..5, then 6..9.
    p[395] = static_cast<BYTE>((a[0] & 3) | ((a[1] & 3) << 2) | ((a[2] & 3) << 4) | ((a[3] & 3) << 6));
    p[396] = static_cast<BYTE>((a[4] & 3) | ((a[5] & 3) << 2));
    p[397] = static_cast<BYTE>((a[6] & 3) | ((a[7] & 3) << 2) | ((a[8] & 3) << 4) | ((a[9] & 3) << 6));

    // Four records of 52 + L bytes; the tail begins on the last record's final zero byte.
    constexpr int kFixedEnd = 612;
    // With empty texts the four records end at 405 + 4 * 52 = 613, and the tail starts one byte
    // earlier, at 612. What remains after tail and trailer is shared by the four label texts, so a
    // long early label shortens the later ones.
    int budget = kPresetFileImageSize - kPresetCrcTrailerSize - kTailSize - kFixedEnd;
    int at = 405;
    for (int k = 0; k < 4; ++k) {
        const timage& im = m.B_Image[0][k];
        BYTE* r = p + at;
        const tmeter& mt = im.I_Meter;
        r[0] = mt.Bytes[8];
        r[1] = Low(mt.Values[1]);
        r[2] = Low(mt.Values[2]);
        const int words[5] = {0, 3, 4, 5, 6};
        // Values 1 and 2 were stored above as single bytes, so the word list skips them.
        for (int i = 0; i < 5; ++i)
            SetWordLE(r + 3 + 2 * i, static_cast<WORD>(mt.Values[words[i]] & 0xFFFF));
        r[13] = static_cast<BYTE>((mt.Bytes[4] & 0x0F) | ((mt.Bytes[5] & 0x0F) << 4));
        r[14] = static_cast<BYTE>((mt.Bytes[6] & 0x0F) | ((mt.Bytes[7] & 0x0F) << 4));
        r[15] = im.I_Border;
        for (int line = 0; line < 3; ++line)
            std::memcpy(r + 16 + 3 * line, im.I_BorderColor[line], 3);
        // The first three bits belong to the image. The show and border tally bits come from the
        // module, as does the tally colour at r + 28, so they repeat in all four records.
        r[25] = static_cast<BYTE>((im.I_SafeArea.I_SafeL1On & 1) | ((im.I_SafeArea.I_SafeL2On & 1) << 1) |
                                  ((im.I_SafeArea.I_Show43 & 1) << 2) | ((m.I_IsShow[0] & 1) << 3) |
                                  ((m.I_IsBorderTally[0] & 1) << 4));
        r[26] = im.I_SafeArea.I_SafeL1Ratio;
        r[27] = im.I_SafeArea.I_SafeL2Ratio;
        std::memcpy(r + 28, m.B_TallyColor[0], 3);
        r[31] = static_cast<BYTE>((im.I_LabelOptions & 0x0F) | ((im.I_LabelSize & 0x0F) << 4));
        const std::string& text = im.OSDString[0];
        const int n = std::max(0, std::min({static_cast<int>(text.size()), 255, budget}));
        budget -= n;
        r[32] = static_cast<BYTE>(n);
        std::memcpy(r + 33, im.I_LabelColor, 3);
        // The second colour starts at byte 4 of I_LabelColor; byte 3 is not exported.
        std::memcpy(r + 36, im.I_LabelColor + 4, 3);
        std::memcpy(r + 39, im.I_AdjustBytes + 2, 9);
        // The text sits at 50 and is followed by two zero bytes, so a five-character label makes a
        // record of 57 bytes. Its length was stored at r[32].
        std::memcpy(r + 50, text.data(), static_cast<size_t>(n));
        at += 52 + n;
    }
    return at - 1;
}

// Writes the part that depends on the family, from byte 385, and returns the offset where the tail
// goes.
int PutFamilyBlock(BYTE* p, const tmodule& m, int family) {
    constexpr int kTextSpace = kPresetFileImageSize - kPresetCrcTrailerSize - kTailSize;
    switch (family) {
    case 8:
    case 9: {
        const int texts = family == 8 ? 8 : 16;
        // The 409 is 385 plus four records of six fixed bytes. The length bytes come off
        // separately: eight for family 8, where two records carry texts, and sixteen for family 9.
        TextWriter w(p, 385, kTextSpace - 409 - texts);
        for (int k = 0; k < 4; ++k) {
            const timage& im = m.B_Image[0][k];
            // For family 8, images 1 and 3 are six zero bytes without any text length bytes.
            if (family == 8 && (k % 2) == 1) {
                for (int i = 0; i < 6; ++i)
                    w.PutByte(0);
                continue;
            }
            PutTextRecord(w, im.I_LabelValues[0], im.I_LabelValues[1], im.I_LabelSize, im.I_LabelPos[0],
                          im.I_LabelPos[1], im.OSDString);
        }
        return w.At();
    }
    case 11: {
        // Ten records of six fixed bytes bring 385 to 445, and their forty texts need forty length
        // bytes.
        TextWriter w(p, 385, kTextSpace - 445 - 40);
        for (int k = 0; k < 10; ++k)
            PutTextRecord(w, m.RouterOSDx[k], m.RouterOSDy[k], m.RouterOSDSize[k], m.RouterOSDFontColor[k],
                          m.RouterOSDFontBackGroundColor[k], m.RouterSourceOSD[k]);
        return w.At();
    }
    case 13:
        return PutFamily13(p, m);
    default:
        return 385; // no family block: the tail follows the fixed part
    }
}

} // namespace

// Writes five bytes behind the block, which must have room for them. The CRC covers the bytes
// before the trailer, not the marker or version, so the block has to be complete first.
void PutPresetCrcTrailer(BYTE* block, int lengthBeforeTrailer, BYTE version) {
    const int crc = CRC16(block, lengthBeforeTrailer);
    BYTE* t = block + lengthBeforeTrailer;
    t[0] = 0x5A;
    t[1] = 0xA5;
    t[2] = version;
    t[3] = static_cast<BYTE>((crc >> 8) & 0xFF);
    t[4] = static_cast<BYTE>(crc & 0xFF);
}

// Fills the shared G_PresetFileImage and returns the byte count including the trailer. Bad indices
// return 0 with the image already cleared, and the next call overwrites the result.
int BuildPresetZOL4(int link, int id, const std::string& name) {
    BYTE* p = G_PresetFileImage;
    std::memset(p, 0, sizeof G_PresetFileImage);
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return 0;
    const tmodule& m = G_Module[link][id];

    const int n = std::min(static_cast<int>(name.size()), kNameMax);
    p[0] = static_cast<BYTE>(n);
    std::memcpy(p + 1, name.data(), static_cast<size_t>(n));
    p[35] = Low(m.I_Style);
    p[36] = Low(m.B_VideoStandard[0]);
    p[37] = Low(m.B_OutputMode[0]);
    p[38] = Low(m.B_FadeTime);
    for (int i = 0; i < 4; ++i)
        p[39 + i] = Low(m.B_InputOffset[0][i]);
    p[43] = Low(m.B_SlaveSeries[1]);
    p[44] = Low(m.B_WndSeries_Slave1[1]);
    p[45] = Low(m.B_WndSeries_Slave2[1]);
    p[46] = Low(m.B_WndTop_ZOL4x[0]);
    p[47] = Low(m.B_FullScreen[0]);
    p[48] = Low(m.B_LayoutNumber);
    // The layout values are not stored in index order: 1, 2, 0, 5, 6, 7 go here, while 3, 4 and 8
    // go to bytes 370, 371 and 374.
    const int lv[6] = {1, 2, 0, 5, 6, 7};
    for (int i = 0; i < 6; ++i)
        p[49 + i] = Low(m.B_LayoutValues[lv[i]]);
    for (int k = 0; k < 4; ++k)
        PutWindowRecord(p + 55 + 80 * k, m.B_Image[0][k]);

    // Module bytes 370..383; 370..374 lie over the last window record's final bytes.
    p[370] = Low(m.B_LayoutValues[3]);
    p[371] = Low(m.B_LayoutValues[4]);
    p[372] = 0;
    // One bit per image: flags set on images 0 and 2 give 5.
    for (int k = 0; k < 4; ++k)
        p[372] |= static_cast<BYTE>((m.B_Image[0][k].I_LabelDirty & 1) << k);
    p[373] = Low(m.B_SerialPortValues[0]);
    p[374] = Low(m.B_LayoutValues[8]);
    p[375] = Low(m.B_LayoutValue);
    p[376] = static_cast<BYTE>(m.B_BaudRateIndex & 0x0F);
    const int group = m.B_GroupIndex[0];
    // The range test comes first so that an index outside the group table, such as 255, stores 0
    // without a lookup.
    p[377] = group < kMaxGroups && G_GroupFullScreen[group] == 1 ? 1 : 0;
    p[378] = m.B_OutputState[0];
    for (int k = 0; k < 4; ++k) {
        p[379 + k] = Low(m.B_Image[0][k].I_Underscan[1]);
        p[383] |= static_cast<BYTE>((m.B_Image[0][k].I_Underscan[4] & 1) << k);
    }
    p[384] = 0;

    // The mask drops bit 7, so styles 0x0D and 0x8D both get the family 13 block.
    const int at = PutFamilyBlock(p, m, m.I_Style & 0x7F);

    BYTE* tail = p + at;
    tail[0] = m.B_Image[0][0].I_AdjustBytes[0];
    tail[1] = m.B_Image[0][0].I_AdjustBytes[1];
    tail[2] = m.B_Image[0][2].I_AdjustBytes[0];
    tail[3] = m.B_Image[0][2].I_AdjustBytes[1];
    std::memcpy(tail + 4, m.B_YDelay, 3);
    std::memcpy(tail + 7, m.B_ColorKey[0], 3);
    // This has to stay the last write, since the CRC includes the tail.
    PutPresetCrcTrailer(p, at + kTailSize, 2);
    return at + kTailSize + kPresetCrcTrailerSize;
}

// Builds the image and writes it under the module's mirror folder or the data folder. It returns
// nothing, so a rejected name or a file that cannot be opened simply ends the call.
void ExportPresetZOL4(int link, int id, const std::string& name, bool toModuleFolder) {
    const int length = BuildPresetZOL4(link, id, name);
    if (length == 0 || !IsSafePathComponent(name)) return;

    std::error_code ec;
    std::filesystem::create_directory(G_DataRoot + G_DataFolder, ec);
    std::filesystem::create_directory(G_DataRoot + G_TempFolder, ec);
    std::string path;
    if (toModuleFolder) {
        // The mirror folder is named for the current link: look at the module's own link.
        const int current = G_V.G_nCom;
        // GetModuleTempFolder takes its link from this global, so it is swapped for the one call
        // and put back at once for the other users of G_nCom.
        G_V.G_nCom = link;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id), 0, &path);
        G_V.G_nCom = current;
        std::filesystem::create_directories(path, ec);
        // The name is appended without a separator, so the folder text has to end in one.
        path += name;
    } else {
        path = G_DataRoot + G_DataFolder + "/" + name;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(G_PresetFileImage, 1, static_cast<size_t>(length), file);
    std::fclose(file);
}
