#include "moduledb/tables/baud_rates.h"

#include "moduledb/tables/name_tables.h"

namespace {

// Rates of the serial baud codes; code 11 is a second code for 9600.
constexpr int kCodeRate[12] = {14400, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 9600};
// Codes 12 to 16 name the rates 14400 to 115200 once more (module setting files use them).
constexpr int kMoreCodeRate[5] = {14400, 19200, 38400, 57600, 115200};
// Rates of the entries of G_BaudRateName.
constexpr int kNameRate[11] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};

const std::string kNoName;

} // namespace

int BaudRateOfCode(int code) {
    return code >= 0 && code < 12 ? kCodeRate[code] : 0;
}

int BaudRateNameIndex(int rate) {
    for (int i = 0; i < 11; ++i)
        if (kNameRate[i] == rate) return i;
    return -1;
}

const std::string& BaudRateNameOfCode(int code) {
    const int index = BaudRateNameIndex(BaudRateOfCode(code));
    return index < 0 ? kNoName : G_BaudRateName[index];
}

const std::string& BaudRateNameOfSettingCode(int code) {
    if (code < 12 || code >= 17) return BaudRateNameOfCode(code);
    const int index = BaudRateNameIndex(kMoreCodeRate[code - 12]);
    return index < 0 ? kNoName : G_BaudRateName[index];
}
