// The Set Output Mode lists as data: per class and rate the entries in their order, each with the
// condition under which it is shown (entries with text are always recognised) or, for an entry
// without text, recognised.
#include "output/output_mode_lists.h"

#include <iterator>

namespace {

using Facts = OutputModeFacts;
using When = bool (*)(const Facts&);

// One row of a list. The order of rows is the order of the result, and the condition is a plain
// function without captures, so the tables can stay constant data.
struct Entry {
    const char* text; // null: recognised only
    int mode;
    When when = nullptr; // null: always (shown, or recognised for an entry without text)
};

// Bit 7 of the type is masked off, so 0x8F and 0x0F are both family 15.
int Family(const Facts& f) {
    return f.type & 0x7F;
}
// Firmware dates are written as hexadecimal digits in year, month, day order, so a numeric
// comparison is also one of time. The limit itself does not pass: 0x20061114 fails against
// 0x20061114, while 0x20061115 holds.
bool After(const Facts& f, DWORD date) {
    return f.fw > date;
}
bool Fam15After(const Facts& f, DWORD date) {
    return Family(f) == 15 && After(f, date);
}
// Family 17 after 0x20070402, in a list refilled by a rate change.
bool Fam17Refilled(const Facts& f) {
    return Family(f) == 17 && After(f, 0x20070402) && f.refill;
}

const Entry kClass0At60[] = {
    {"768x1280", 17},
    {"768x1366", 18},
    {"800x600", 14},
    {"1024x768", 0},
    {"1280x720", 12},
    {"1280x768", 11},
    {"LMD 230 1280x768", 16},
    {"1280x1024", 1},
    {"1360X768", 9},
    {"1400x1050", 28},
    {"JVC 1400x1050", 20},
    {"1600x1200", 2},
    {"1920x1080 (1080p)", 19},
    {"1920x1200", 29},
    {"1680x1050", 33, [](const Facts& f) { return Fam15After(f, 0x20061114); }},
    {"LMD 172/232/322 1280x768", 36,
     [](const Facts& f) {
         // Three separate ways in: family 15 and family 13 by their own dates, and family 17 only
         // while the list is refilled after a rate change.
         return Fam15After(f, 0x20061128) || (Family(f) == 13 && After(f, 0x20061221)) || Fam17Refilled(f);
     }},
    {"1440x900", 38, [](const Facts& f) { return Fam15After(f, 0x20070314) || Fam17Refilled(f); }},
    {"1280x800", 49, [](const Facts& f) { return Fam15After(f, 0x20080102); }},
    {"1600x900", 50, [](const Facts& f) { return Fam15After(f, 0x20090817); }},
    {nullptr, 47, [](const Facts& f) { return Fam15After(f, 0x20090817); }},
};

const Entry kClass0At50[] = {
    {"800x600", 35},
    {"1024x768", 24},
    {"1280x720", 23},
    {"1280x768", 25},
    {"1280x1024", 22},
    {"1360X768", 31},
    {"1400x1050", 27},
    {"JVC 1400x1050", 26},
    {"1600x1200", 32},
    {"1920x1080 (1080p)", 21},
    {"1920x1200", 30},
    {"1680x1050", 34, [](const Facts& f) { return Fam15After(f, 0x20061114); }},
    {"1440x900", 39,
     [](const Facts& f) { return Fam15After(f, 0x20070314) || (Family(f) == 17 && After(f, 0x20070402)); }},
    {nullptr, 48},
};

const Entry kClass1At60[] = {
    {"768x1280", 17},         {"768x1366", 18}, {"1024x768", 0},  {"1280x768", 11},
    {"LMD 230 1280x768", 16}, {"1280x1024", 1}, {"1600x1200", 2}, {"1920x1080 (1080p)", 19},
};

// The order matters beyond display: smaller models get only the first eight rows, which end at
// 1440x900. A new row placed before that point would push another one out of the short list.
const Entry kClass2At60[] = {
    {"800x600", 14},  {"1024x768", 0},   {"1280x720", 12},          {"1280x768", 11},
    {"1280x1024", 1}, {"1360X768", 9},   {"1400x1050", 28},         {"1440x900", 38},
    {"1600x1200", 2}, {"1680x1050", 33}, {"1920x1080 (1080p)", 19}, {"1920x1200", 29},
};

// Cut after eight rows in the same way, so it must keep the same resolutions in the same places as
// the 60 Hz table.
const Entry kClass2At50[] = {
    {"800x600", 35},   {"1024x768", 24},  {"1280x720", 23},          {"1280x768", 25},
    {"1280x1024", 22}, {"1360X768", 31},  {"1400x1050", 27},         {"1440x900", 39},
    {"1600x1200", 32}, {"1680x1050", 34}, {"1920x1080 (1080p)", 21}, {"1920x1200", 30},
};

// Classes 2 and 3.
const Entry kAt75[] = {
    {"800x600", 40},  {"1024x768", 3},   {"1280x720", 41}, {"1280x768", 42},  {"1280x1024", 4},
    {"1360X768", 10}, {"1400x1050", 43}, {"1440x900", 44}, {"1600x1200", 45}, {"1680x1050", 46},
};

// The first row is shown in product mode 3 whatever the firmware, and in product mode 2 only after
// the given date.
const Entry kClass3At60[] = {
    {"640x480", 62,
     [](const Facts& f) { return f.productMode == 3 || (f.productMode == 2 && After(f, 0x20111213)); }},
    {"800x600", 14},
    {"1024x768", 0},
    {"1280x720", 12},
    {"1280x768", 11},
    {"1280x1024", 1},
    {"1360X768", 9},
    {"1400x1050", 28},
    {"1440x900", 38},
    {"1600x1200", 2},
    {"1680x1050", 33},
    {"1920x1080 (1080p)", 19, [](const Facts& f) { return After(f, 0x20061022); }},
    {"1920x1200", 29, [](const Facts& f) { return After(f, 0x20070402); }},
    {nullptr, 63},
};

const Entry kClass3At50[] = {
    {"800x600", 35},
    {"1024x768", 24},
    {"1280x720", 23},
    {"1280x768", 25},
    {"1280x1024", 22},
    {"1360X768", 31},
    {"1400x1050", 27},
    {"1440x900", 39},
    {"1600x1200", 32},
    {"1680x1050", 34},
    {"1920x1080 (1080p)", 21, [](const Facts& f) { return After(f, 0x20061022); }},
    {"1920x1200", 30, [](const Facts& f) { return After(f, 0x20070402); }},
    {nullptr, 64},
};

const Entry kClass3At5994[] = {{"1280x720", 61}};

const Entry kOldAt60[] = {
    {"768x1280", 17}, {"768x1366", 18}, {"800x600", 14},           {"852X480", 7},
    {"1024x768", 0},  {"1280x720", 12}, {"1280x768", 11},          {"1280x1024", 1},
    {"1360X768", 9},  {"1600x1200", 2}, {"1920x1080 (1080p)", 19},
};
const Entry kOldAt75[] = {{"852X480", 8}, {"1024x768", 3}, {"1280x1024", 4}, {"1360X768", 10}};
const Entry kOldAt85[] = {{"1024x768", 5}, {"1280x1024", 6}};
const Entry kOldAt50[] = {{"1400x1050", 27}};

// A half-open range over one of the static tables. It owns nothing, and the default with two null
// pointers is an empty list that the loop in OutputModeList passes over.
struct List {
    const Entry* begin = nullptr;
    const Entry* end = nullptr;
};
// Takes the first n rows, or the whole table when n is larger, so a count can never run past the
// end.
template <size_t N> List Of(const Entry (&e)[N], size_t n = N) {
    return {e, e + (n < N ? n : N)};
}

// Class 2 keeps 12 entries at 60 and 50 Hz on the larger models, else 8; at 75 Hz 10 or 8.
bool Class2Large(const Facts& f) {
    return (f.subType & 0x80) != 0 || f.type == 19 || f.type == 20 ||
           (f.subType == 0x40 && After(f, 0x20090514));
}
// Leaves out the type 19 test of Class2Large, because ListOf gives that type no 75 Hz list at all.
bool Class2Large75(const Facts& f) {
    return f.type == 20 || (f.subType & 0x80) != 0 || (f.subType == 0x40 && After(f, 0x20090514));
}

// Picks the table for a class and rate and cuts it to the model. A pair without a table gives an
// empty list, not an error; the conditions of single rows are left to OutputModeList.
List ListOf(int listClass, int rate, const Facts& f, bool recognised) {
    switch (listClass) {
    case kListClass0:
        if (rate == kRate60) return Of(kClass0At60);
        if (rate == kRate50) return Of(kClass0At50);
        return {};
    case kListClass1:
        return rate == kRate60 ? Of(kClass1At60) : List{};
    case kListClass2: {
        const size_t n = Class2Large(f) ? 12 : 8;
        if (rate == kRate60) return Of(kClass2At60, n);
        if (rate == kRate50) return Of(kClass2At50, n);
        if (rate == kRate75 && f.type != 19) return Of(kAt75, Class2Large75(f) ? 10 : 8);
        return {};
    }
    case kListClass3:
        if (rate == kRate60) return Of(kClass3At60);
        if (rate == kRate50) return Of(kClass3At50);
        // This limit includes its own date, unlike the conditions made with After.
        if (rate == kRate75) return f.fw >= 0x20080529u ? Of(kAt75) : List{};
        if (rate == kRate5994) {
            // Recognising a mode outside a refill needs newer firmware than showing it. With
            // firmware 0x20100101 the 1280x720 row is in the shown list and in a refilled one, but
            // not in the list for recognition at other times.
            const DWORD from = recognised && !f.refill ? 0x20110921u : 0x20080529u;
            return f.fw >= from ? Of(kClass3At5994) : List{};
        }
        return {};
    case kListOldBoards:
        if (rate == kRate60) return Of(kOldAt60);
        if (rate == kRate75) return Of(kOldAt75);
        if (rate == kRate85) return Of(kOldAt85);
        if (rate == kRate50) return Of(kOldAt50);
        return {};
    default:
        return {};
    }
}

} // namespace

// Values outside 0 to 254 also count as old boards, so -1 and 255 give true. The family test
// ignores bit 7: 0x88 is family 8.
bool OldBoardType(int type) {
    const int family = type & 0x7F;
    return family == 8 || family == 9 || family == 11 || type < 0 || type > 254;
}

// With `recognised` false the result is what the user may pick; with it true the result also takes
// in modes that are only identified.
std::vector<OutputModeEntry> OutputModeList(int listClass, int rate, const OutputModeFacts& f,
                                            bool recognised) {
    std::vector<OutputModeEntry> out;
    const List list = ListOf(listClass, rate, f, recognised);
    for (const Entry* e = list.begin; e != list.end; ++e) {
        const bool holds = !e->when || e->when(f);
        // For recognition a row with text passes even if its condition fails. For class 0 at 50 Hz
        // and family 15 firmware 0x20060101, 1680x1050 is missing from the shown list but present
        // for recognition, and mode 48 appears in the latter alone.
        if (e->text ? (recognised || holds) : (recognised && holds))
            out.push_back({e->mode, e->text ? e->text : ""});
    }
    return out;
}
