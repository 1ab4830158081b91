// Meters, labels and the alarm block of TEQ-8000 audio modules.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace {

// Sends the meter, label and alarm commands of the audio modules. The meter and label setters
// share one path: ValidItems checks the arguments, UploadItems moves the whole item array to the
// controller when flag is 0, and a short frame follows. With flag 1 nothing is uploaded and the
// first item travels inside the frame itself. The alarm setter has no flag and puts its block
// straight into the frame.
constexpr int kMeterItemSize = 17;
constexpr int kLabelItemSize = 51;
constexpr int kMaxAlarmBlock = 33;

// Low byte first: 80 02 gives 640. Two bytes must be readable at p.
int Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

bool FitsByte(int v) {
    return v >= 0 && v <= 0xFF;
}

// Flag 0 writes the items into the controller first (one repeat); a second failure refuses the command.
bool UploadItems(CZOL_Net& net, int id, unsigned char flag, int count, int itemLength, unsigned char* items) {
    // Other flags have nothing to upload and count as success, so the setters can call this
    // without a test of their own.
    if (flag != 0) return true;
    // Ten meters of 17 bytes give 170. ValidItems must have run before: it keeps both factors
    // within 0 to 255, while a negative one would turn into a huge unsigned length here.
    const auto length = static_cast<unsigned long>(count) * static_cast<unsigned long>(itemLength);
    char* data = reinterpret_cast<char*>(items);
    return net.TEQ_Upload_MeterLabel(id, data, length) || net.TEQ_Upload_MeterLabel(id, data, length);
}

// The frame's count and item-length bytes hold the caller's values; an item sent whole must be there.
bool ValidItems(unsigned char flag, int count, int itemLength, const unsigned char* items, int itemSize) {
    if (!FitsByte(count) || !FitsByte(itemLength)) return false;
    if (flag == 0) return items != nullptr;
    // With flag 1 the setters copy a fixed 17 or 51 bytes, whatever itemLength says, so a shorter
    // item is refused. From a longer one only the first itemSize bytes are sent.
    if (flag == 1) return items != nullptr && itemLength >= itemSize;
    return true;
}

} // namespace

int CZOL_Net::TEQ_SetMeter_8000(int id, unsigned char flag, int count, int itemLength, unsigned char* items,
                                int) {
    if (!ValidId(id) || !ValidItems(flag, count, itemLength, items, kMeterItemSize)) return 0;
    m_CommandName = Format("TEQ_SetMeter_8000 Id %d", id);
    if (!UploadItems(*this, id, flag, count, itemLength, items)) return 0;
    TraceLine(*this, IdLabel(*this, id), "RUV_SetTEQMeter_8000");

    std::vector<uint8_t> data = {0x87};
    if (flag == 1) {
        const unsigned char* m = items;
        TraceLinef(
            "TEQ_SetMeter_8000 ID%d  One meter data === tmeter.control=%x  tmeter.MeterID=%x tmeter.X=%x "
            "tmeter.Y=%x tmeter.W=%x tmeter.H=%x tmeter.ZVU=%x tmeter.source=%x tmeter.source2=%x "
            "tmeter.MPHigh=%x tmeter.MPLow=%x",
            id, m[0], m[1], Le16(m + 2), Le16(m + 4), Le16(m + 6), Le16(m + 8), Le16(m + 10), m[12], m[13],
            m[14], m[15]);
        // The byte after the command is 1 when an item follows and 0 when the items were left to
        // the upload. With the item this makes 4 + 17 = 21 bytes.
        data.insert(data.end(), {1, Lo(count), Lo(itemLength)});
        Put(data, items, kMeterItemSize);
    } else {
        data.insert(data.end(), {0, Lo(count), Lo(itemLength)});
    }
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, 4000);
}

int CZOL_Net::TEQ_SetLabel_8000(int id, unsigned char flag, int count, int itemLength, unsigned char* items,
                                int extra) {
    if (!ValidId(id) || !ValidItems(flag, count, itemLength, items, kLabelItemSize)) return 0;
    m_CommandName = Format("TEQ_SetLabel_8000 Id %d", id);
    if (!UploadItems(*this, id, flag, count, itemLength, items)) return 0;
    TraceLine(*this, IdLabel(*this, id), "TEQ_SetLabel_8000");

    std::vector<uint8_t> data = {0x86};
    if (flag == 1) {
        const unsigned char* l = items;
        // The text starts at byte 16 of a 51-byte item, so the limit of 35 in the format ends the
        // read at the item's last byte even if the text has no terminating zero.
        TraceLinef(
            "TEQ_SetLabel_8000 ID%d  One meter data === tlabel.control=%x  tlabel.LabelID=%x tlabel.X=%x "
            "tlabel.Y=%x tlabel.W=%x tlabel.FontSize=%x tlabel.FC[0]=%x tlabel.FC[1]=%x tlabel.FC[2]=%x "
            "tlabel.BC[0]=%x tlabel.BC[1]=%x tlabel.BC[2]=%x tlabel.text=%.35s",
            id, l[0], l[1], Le16(l + 2), Le16(l + 4), Le16(l + 6), l[9], l[10], l[11], l[12], l[13], l[14],
            l[15], reinterpret_cast<const char*>(l + 16));
        // The label form has one byte more, 0x0F, before the item than the meter form, which gives
        // 5 + 51 = 56 bytes.
        data.insert(data.end(), {1, Lo(count), Lo(itemLength), 0x0F});
        Put(data, items, kLabelItemSize);
    } else {
        data.insert(data.end(), {0, Lo(count), Lo(itemLength)});
        // Modules with an earlier BIOS date get the four-byte form without this value.
        if (m_BIOSver[id] >= 0x20080101u) data.push_back(Lo(extra));
    }
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, 4000);
}

int CZOL_Net::TEQ_SetAlarm_8000(int id, int length, unsigned char* block) {
    // A null block is accepted only together with length 0.
    if (!ValidId(id) || length < 0 || length > kMaxAlarmBlock || (length > 0 && block == nullptr)) return 0;
    m_CommandName = Format("TEQ_SetAlarm_8000 Id %d", id);
    TraceLine(*this, IdLabel(*this, id), "TEQ_SetAlarm_8000");
    std::vector<uint8_t> data = {0x88};
    Put(data, block, static_cast<std::size_t>(length));
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, 10000);
}
