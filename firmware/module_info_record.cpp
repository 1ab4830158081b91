/*
 * Turns a module's ExData record into texts and back, and guards it with a CRC16. The two read
 * functions fetch the raw bytes over a link, take the length from the first two bytes and check
 * the CRC; ReadExData then cuts the texts out. In the other direction WriteExData puts texts into
 * a base record and SealExData finishes it with length, tag and CRC. Both forms share the text
 * offsets but swap the places of tag and CRC in the ten-byte head.
 */
#include "firmware/module_info_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ctrl_zol/crc16.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/hardware_version_text.h"

namespace {

struct Field {
    size_t offset, size;
};
// The fields lie back to back: 10 + 32 = 42, and so on up to 188 + 128 = 316, where the bytes that
// WriteExData presets begin.
constexpr Field kSerial{10, 32}, kModel{42, 32}, kAlias{74, 32}, kAssetID{106, 32}, kDescription{138, 50},
    kHardware{188, 128};

size_t SizeOf(ExDataForm form) {
    return form == ExDataForm::Series8000 ? kExData8000Size : kExDataOstrellSize;
}
size_t CrcAt(ExDataForm form) {
    return form == ExDataForm::Series8000 ? 8 : 2;
}
size_t TagAt(ExDataForm form) {
    return form == ExDataForm::Series8000 ? 2 : 4;
}

// Stops at a NUL, the field's end or the record's end, so a short record gives shorter or empty
// texts.
std::string TextAt(const std::vector<uint8_t>& r, Field f) {
    std::string text;
    for (size_t i = f.offset; i < f.offset + f.size && i < r.size() && r[i]; ++i)
        text += static_cast<char>(r[i]);
    return text;
}

// At most size - 1 characters and a NUL.
void PutText(std::vector<uint8_t>& r, Field f, const std::string& text) {
    // The whole field is zeroed first, so a shorter text leaves no tail of the old one and the NUL
    // is already in place.
    std::fill(r.begin() + long(f.offset), r.begin() + long(f.offset + f.size), 0);
    const size_t n = std::min(text.size(), f.size - 1);
    std::memcpy(&r[f.offset], text.data(), n);
}

// Covers the bytes after the CRC field up to length, which must not exceed the record's size. For
// Series8000 that starts at 10 and leaves the tag out; for Ostrell it starts at 4 and takes the
// tag in.
int CrcOf(const std::vector<uint8_t>& r, ExDataForm form, size_t length) {
    const size_t from = CrcAt(form) + 2;
    return length > from ? ctrl_zol::CRC16(&r[from], static_cast<int>(length - from)) : 0;
}

} // namespace

std::string HardwareRevisionText(const std::string& cb, const std::string& mb, const std::string& ub) {
    return "CB " + cb + " MB " + mb + " UB " + ub;
}

ExDataRead ReadModuleExData(CZOL_Net& link, int id, std::vector<uint8_t>* record) {
    constexpr unsigned kCapacity = 1024;
    std::vector<char> buffer(kCapacity, 0);
    if (link.RUV_8000_GetExDATA(id, buffer.data(), kCapacity) != 1) return ExDataRead::Unreadable;
    // Copied to unsigned bytes before the length is put together: a negative char would
    // sign-extend and spoil it.
    const std::vector<uint8_t> whole(buffer.begin(), buffer.end());
    const size_t length = whole[0] | (whole[1] << 8);
    if (length < 10 || length > kCapacity) return ExDataRead::Unreadable;
    record->assign(whole.begin(), whole.begin() + long(std::min<size_t>(length, kExData8000Size)));
    // The CRC is checked over the whole reply, because the copy in record may be cut shorter than
    // the length the CRC covers. On BadCrc the record is still filled; on Unreadable it is
    // untouched.
    return ExDataCrcMatches(whole, ExDataForm::Series8000) ? ExDataRead::Good : ExDataRead::BadCrc;
}

ExDataRead ReadModuleOstrellExData(CZOL_Net& link, int id, std::vector<uint8_t>* record) {
    constexpr int kCapacity = kReplyBufSize; // a file read may bring the link's whole reply
    std::vector<char> buffer(kCapacity, 0);
    std::string name = "KV-Ostrell-EXDATA";
    int got = kCapacity;
    if (link.PLOX_ReadWriteFile(id, 1, name.data(), buffer.data(), &got, 0) != 1)
        return ExDataRead::Unreadable;
    // The count comes back from the link, so it is limited to the buffer before it serves as an
    // iterator offset.
    got = std::clamp(got, 0, kCapacity);
    const std::vector<uint8_t> whole(buffer.begin(), buffer.begin() + got);
    const size_t length = got >= 2 ? whole[0] | (whole[1] << 8) : 0;
    if (length < 10 || length > whole.size()) return ExDataRead::Unreadable;
    record->assign(whole.begin(), whole.begin() + long(std::min<size_t>(length, kExDataOstrellSize)));
    return ExDataCrcMatches(whole, ExDataForm::Ostrell) ? ExDataRead::Good : ExDataRead::BadCrc;
}

bool ExDataCrcMatches(const std::vector<uint8_t>& record, ExDataForm form) {
    const size_t at = CrcAt(form);
    if (record.size() < at + 2) return false;
    const size_t length = std::min(record.size(), size_t(record[0] | (record[1] << 8)));
    const int stored = record[at] | (record[at + 1] << 8);
    // A record that ends right after its CRC field has nothing to sum, so it matches only a stored
    // 0.
    return length >= at + 2 && CrcOf(record, form, length) == stored;
}

// Does not check the CRC; callers do that beforehand.
ModuleInfoTexts ReadExData(const std::vector<uint8_t>& record, ExDataForm form) {
    std::vector<uint8_t> r(record.begin(), record.begin() + long(std::min(record.size(), SizeOf(form))));
    ModuleInfoTexts t;
    t.serial = TextAt(r, kSerial);
    t.model = TextAt(r, kModel);
    t.alias = TextAt(r, kAlias);
    t.assetID = TextAt(r, kAssetID);
    t.description = TextAt(r, kDescription);
    const HardwareVersionParts parts = SplitHardwareVersionText(TextAt(r, kHardware));
    t.cb = parts.cb.substr(0, 31);
    t.mb = parts.mb.substr(0, 31);
    t.ub = parts.ub.substr(0, 31);
    return t;
}

std::vector<uint8_t> WriteExData(const ModuleInfoTexts& texts, ExDataForm form, std::vector<uint8_t> base) {
    const size_t size = SizeOf(form);
    // A base that is too short is dropped entirely and replaced by presets. A full one keeps its
    // bytes outside the text fields, so editing a record that was read preserves them.
    if (base.size() < size) {
        base.assign(size, 0);
        std::fill(base.begin() + 316, base.begin() + 320, 19);
        base[320] = 1;
    }
    base.resize(size);
    PutText(base, kSerial, texts.serial);
    PutText(base, kModel, texts.model);
    PutText(base, kAlias, texts.alias);
    PutText(base, kAssetID, texts.assetID);
    PutText(base, kDescription, texts.description);
    // Three revisions of 31 characters plus 11 for the labels make 104, which fits the 127 this
    // field can hold.
    PutText(base, kHardware, HardwareRevisionText(texts.cb, texts.mb, texts.ub));
    SealExData(base, form);
    return base;
}

// Has to run after the last change to the record: the CRC is computed at the end, over the tag
// (Ostrell) and byte 321 (Series8000) set just before it. The length is stored low byte first, so
// 322 would become 0x42, 0x01.
void SealExData(std::vector<uint8_t>& record, ExDataForm form) {
    const size_t size = SizeOf(form);
    record.resize(size, 0);
    record[0] = static_cast<uint8_t>(size & 0xFF);
    record[1] = static_cast<uint8_t>(size >> 8);
    std::memcpy(&record[TagAt(form)], "ExData", 6);
    if (form == ExDataForm::Series8000) record[321] = '0';
    const int crc = CrcOf(record, form, size);
    record[CrcAt(form)] = static_cast<uint8_t>(crc & 0xFF);
    record[CrcAt(form) + 1] = static_cast<uint8_t>(crc >> 8);
}
