// The runner of "NTP  Properties".
#include "osd/ntp_properties.h"

#include <utility>

#include "controlwnd/contract_calls.h"

namespace {

NTPPropertiesRunner& Runner() {
    static NTPPropertiesRunner runner;
    return runner;
}

} // namespace

void SetNTPPropertiesRunner(NTPPropertiesRunner runner) {
    Runner() = std::move(runner);
}

INT_PTR RunNTPProperties(NTPPropertiesParent& parent) {
    if (Runner()) return Runner()(parent);
    RecordContractCall("D_NTPProperties", parent.NTPGroupFlag(), parent.NTPSource());
    return IDCANCEL;
}
