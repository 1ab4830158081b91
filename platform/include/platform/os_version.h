// The running system's version in the five fields of the Windows version record.
// From uname(2): the release "A.B.C..." gives major A, minor B and build C (a field that is not a
// number is 0); the platform ID is always 2, the one platform this layer serves; the service-pack
// text is the system name and machine ("Linux x86_64").
#pragma once

#include <string>

struct OSVersionInfo {
    int major = 0;
    int minor = 0;
    int build = 0;
    int platformId = 2;
    std::string csdVersion;
};

OSVersionInfo GetOSVersionInfo();
// The same fields from a release text, system name and machine.
OSVersionInfo OSVersionFromRelease(const std::string& release, const std::string& sysname,
                                   const std::string& machine);
