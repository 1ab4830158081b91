// The module information record "ExData": the 8000-series form (flash bank 30, 322 bytes) and the
// Ostrell form (the module file "KV-Ostrell-EXDATA", 422 bytes), both little-endian with NUL-ended
// texts at the same offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CZOL_Net;

enum class ExDataForm { Series8000, Ostrell };

constexpr int kExData8000Size = 322;
constexpr int kExDataOstrellSize = 422;

// The fields the dialog shows.
struct ModuleInfoTexts {
    std::string serial, model, alias, assetID, description;
    std::string cb, mb, ub; // the hardware revisions
};

// "CB %s MB %s UB %s"; a record's text is split by SplitHardwareVersionText, each part cut to 31.
std::string HardwareRevisionText(const std::string& cb, const std::string& mb, const std::string& ub);

// A record's CRC16 field matches its bytes (from the field's end to the record's length).
bool ExDataCrcMatches(const std::vector<uint8_t>& record, ExDataForm form);
// The 8000-series record of module `id` read over `link` (flash bank 30): the buffer's whole 1024
// bytes are offered, a length outside 10-1024 is unreadable, the CRC covers the length given, and
// `record` gets the first 322 bytes at most.
enum class ExDataRead { Good, Unreadable, BadCrc };
ExDataRead ReadModuleExData(CZOL_Net& link, int id, std::vector<uint8_t>* record);
// The Ostrell record of module `id` read over `link` (the file "KV-Ostrell-EXDATA"): a length outside
// 10 to the bytes read is unreadable, the CRC covers the length given, and `record` gets the first 422
// bytes at most.
ExDataRead ReadModuleOstrellExData(CZOL_Net& link, int id, std::vector<uint8_t>* record);
// The texts of a record (its first 322 or 422 bytes).
ModuleInfoTexts ReadExData(const std::vector<uint8_t>& record, ExDataForm form);
// The record to write: `base` (a sound earlier record) or, when it is empty, a new one (SDRAM delays
// 19, switch flag 1), with the texts cut to their fields, the tag, the length and the CRC16.
std::vector<uint8_t> WriteExData(const ModuleInfoTexts& texts, ExDataForm form, std::vector<uint8_t> base);
// The record made whole as it is written: its full size, the length, the tag, the 8000 form's '0' at
// 321 and the CRC16 over the rest; the other bytes as they are.
void SealExData(std::vector<uint8_t>& record, ExDataForm form);
