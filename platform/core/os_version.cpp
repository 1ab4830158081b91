/*
 * Turns what uname reports into a Windows-style version record. The release text is read as up to
 * three dotted numbers by a cursor passed from one call to the next, and the system and machine
 * names are joined into the service pack text.
 */
#include "platform/os_version.h"

#include <sys/utsname.h>

#include <cctype>

namespace {

// The leading decimal number of `text` from `at`, and `at` moved past it and one separator.
int NextNumber(const std::string& text, size_t& at) {
    int value = 0;
    bool any = false;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Growth stops at nine digits, so the value stays within int.
        if (value < 100000000) value = value * 10 + (text[at] - '0');
        ++at;
        any = true;
    }
    if (!any) {
        // Moving to the end makes the remaining fields 0: "6.8-rc1" gives 6, 8, 0.
        at = text.size();
        return 0;
    }
    if (at < text.size() && text[at] == '.')
        ++at;
    else
        at = text.size();
    return value;
}

} // namespace

OSVersionInfo OSVersionFromRelease(const std::string& release, const std::string& sysname,
                                   const std::string& machine) {
    OSVersionInfo v;
    size_t at = 0;
    v.major = NextNumber(release, at);
    v.minor = NextNumber(release, at);
    v.build = NextNumber(release, at);
    v.csdVersion = sysname;
    if (!machine.empty()) v.csdVersion += (v.csdVersion.empty() ? "" : " ") + machine;
    return v;
}

OSVersionInfo GetOSVersionInfo() {
    utsname u{};
    if (::uname(&u) != 0) return {};
    return OSVersionFromRelease(u.release, u.sysname, u.machine);
}
