// Factory network addresses from the program INI.
#include "moduledb/tables/factory_settings.h"

#include <cstring>

#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"

namespace {

constexpr const char* kSection = "FactoryNetwork";

// Writes the built-in default first and then lets the INI replace it. A malformed INI text leaves
// the default in place, because ParseDottedIPv4 touches its output only on success.
void Address(const char* key, const char* def, BYTE out[4]) {
    if (!ParseDottedIPv4(def, out)) std::memset(out, 0, 4);
    if (G_InitialDataIni.empty()) return;
    ParseDottedIPv4(GetProfileText(G_InitialDataIni, kSection, key, def), out);
}

} // namespace

bool ParseDottedIPv4(const std::string& text, BYTE out[4]) {
    BYTE octets[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
        int value = 0, digits = 0;
        // Reading up to four digits lets an overlong group be noticed and rejected, while value
        // cannot exceed 9999.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            value = value * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        octets[i] = static_cast<BYTE>(value);
    }
    if (at != text.size()) return false;
    std::memcpy(out, octets, 4);
    return true;
}

tfactoryaddresses FactoryAddresses() {
    tfactoryaddresses a{};
    Address("ModuleIP", "192.168.0.100", a.moduleIP);
    Address("NTPServer", "192.168.0.1", a.ntpServer);
    Address("NTPGateway", "129.6.15.28", a.ntpGateway);
    return a;
}
