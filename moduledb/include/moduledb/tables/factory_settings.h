// Factory network addresses that the default Module.sys blocks carry. They come from the program INI
// (G_InitialDataIni), section [FactoryNetwork], as dotted IPv4 texts:
//   ModuleIP   the module address        (default 192.168.0.100)
//   NTPServer  the factory network's NTP server (default 192.168.0.1)
//   NTPGateway the public time server    (default 129.6.15.28)
// A missing INI, key or a text that is not a dotted IPv4 address gives the default.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

struct tfactoryaddresses {
    BYTE moduleIP[4];
    BYTE ntpServer[4];
    BYTE ntpGateway[4];
};

tfactoryaddresses FactoryAddresses();

// "a.b.c.d" with four decimal octets 0..255 into out (first octet first); false leaves out alone.
bool ParseDottedIPv4(const std::string& text, BYTE out[4]);
