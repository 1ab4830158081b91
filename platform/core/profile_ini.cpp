// Private-profile INI files: a line-preserving editor with Windows lookup rules.
#include "platform/profile_ini.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/data_root.h"
#include "profile_text.h"

namespace {

using platform_detail::LoadProfileText;
using platform_detail::ProfileText;
using platform_detail::SaveProfileText;
using IniText = ProfileText;

std::mutex g_profileMutex;

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t";
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "[name]", or "[name" up to the line end: the trimmed text after the bracket.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    return Trim(line.substr(1, line.find(']') - 1));
}

struct KeyLine {
    std::string_view key, value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const auto t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Lines [first, end) of the first section of that name: first is the line after its header.
struct Block {
    std::size_t header, first, end;
};

std::optional<Block> FindSection(const IniText& ini, std::string_view section, std::size_t from = 0) {
    section = Trim(section);
    for (std::size_t i = from; i < ini.lines.size(); ++i) {
        const auto name = SectionName(ini.lines[i]);
        if (!name || !SameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < ini.lines.size() && !SectionName(ini.lines[end]))
            ++end;
        return Block{i, i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniText& ini, const Block& block, std::string_view key) {
    key = Trim(key);
    for (std::size_t i = block.first; i < block.end; ++i) {
        const auto kl = ParseKeyLine(ini.lines[i]);
        if (kl && SameName(kl->key, key)) return i;
    }
    return std::nullopt;
}

std::vector<std::string> SectionsOf(const IniText& ini) {
    std::vector<std::string> names;
    for (const auto& line : ini.lines)
        if (const auto name = SectionName(line)) names.emplace_back(*name);
    return names;
}

std::vector<std::string> KeysOf(const IniText& ini, std::string_view section) {
    std::vector<std::string> names;
    if (const auto block = FindSection(ini, section))
        for (std::size_t i = block->first; i < block->end; ++i)
            if (const auto kl = ParseKeyLine(ini.lines[i])) names.emplace_back(kl->key);
    return names;
}

std::optional<std::string> ValueOf(const IniText& ini, std::string_view section, std::string_view key) {
    const auto block = FindSection(ini, section);
    if (!block) return std::nullopt;
    const auto at = FindKey(ini, *block, key);
    if (!at) return std::nullopt;
    return Unquote(ParseKeyLine(ini.lines[*at])->value);
}

IniText Read(const char* file) {
    IniText ini;
    LoadProfileText(DataPath(file), ini);
    return ini;
}

// NUL-separated names ending in a double NUL. A list that does not fill the buffer returns its length
// without the final NUL; one that fills it or more is cut after the last name that fits and returns
// size - 2, as Windows does.
DWORD CopyList(const std::vector<std::string>& names, char* out, DWORD size) {
    if (size < 2) {
        if (size == 1) out[0] = '\0';
        return 0;
    }
    std::size_t n = 0;
    bool cut = false;
    for (const auto& name : names) {
        if (n + name.size() + 2 > size) { // this name, its NUL and the final NUL
            cut = true;
            break;
        }
        std::memcpy(out + n, name.data(), name.size());
        n += name.size();
        out[n++] = '\0';
    }
    if (n + 1 == size) cut = true; // an exact fit cannot be told from a cut list
    if (cut) {
        std::memset(out + n, 0, size - n);
        return size - 2;
    }
    out[n] = '\0';
    if (n == 0) out[1] = '\0';
    return static_cast<DWORD>(n);
}

DWORD CopyValue(std::string_view value, char* out, DWORD size) {
    if (size == 0) return 0;
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(value.size(), size - 1));
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return n;
}

// Signed decimal, or 0x / 0o / 0b prefixed; stops at the first character that is not a digit.
UINT ParseProfileInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i + 1 < s.size() && s[i] == '0') {
        const char p = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 1])));
        if (p == 'x') base = 16;
        if (p == 'o') base = 8;
        if (p == 'b') base = 2;
        if (base != 10) i += 2;
    }
    UINT value = 0;
    for (; i < s.size(); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(s[i]));
        const unsigned digit = std::isdigit(c)          ? unsigned(c - '0')
                               : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
                                                        : 99u;
        if (digit >= base) break;
        value = value * base + digit;
    }
    return negative ? UINT(0u - value) : value;
}

} // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, DWORD size,
                              const char* file) {
    if (!out || !file) return 0;
    std::lock_guard lock(g_profileMutex);
    const IniText ini = Read(file);
    if (!section) return CopyList(SectionsOf(ini), out, size);
    if (!key) return CopyList(KeysOf(ini, section), out, size);
    if (const auto value = ValueOf(ini, section, key)) return CopyValue(*value, out, size);
    std::string_view d = def ? def : "";
    while (!d.empty() && d.back() == ' ')
        d.remove_suffix(1);
    return CopyValue(d, out, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    if (!section || !key || !file) return static_cast<UINT>(def);
    std::lock_guard lock(g_profileMutex);
    const auto value = ValueOf(Read(file), section, key);
    if (!value || value->empty()) return static_cast<UINT>(def);
    return ParseProfileInt(*value);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    if (!section) return (!key && !value) ? 1 : 0;
    if (!file) return 0;
    const std::string_view name = Trim(section);
    std::lock_guard lock(g_profileMutex);
    const std::string path = DataPath(file);
    IniText ini;
    LoadProfileText(path, ini);
    if (!key) { // delete every block of the section
        while (const auto block = FindSection(ini, name))
            ini.lines.erase(ini.lines.begin() + long(block->header), ini.lines.begin() + long(block->end));
        return SaveProfileText(path, ini) ? 1 : 0;
    }
    const std::string_view keyName = Trim(key);
    const auto block = FindSection(ini, name);
    if (!value) { // delete the key
        if (!block) return 1;
        for (std::size_t i = block->end; i-- > block->first;) {
            const auto kl = ParseKeyLine(ini.lines[i]);
            if (kl && SameName(kl->key, keyName)) ini.lines.erase(ini.lines.begin() + long(i));
        }
        return SaveProfileText(path, ini) ? 1 : 0;
    }
    if (!block) { // a new section goes right after the last line
        ini.lines.push_back("[" + std::string(name) + "]");
        ini.lines.push_back(std::string(keyName) + "=" + value);
        return SaveProfileText(path, ini) ? 1 : 0;
    }
    if (const auto at = FindKey(ini, *block, keyName)) {
        const std::string spelling(ParseKeyLine(ini.lines[*at])->key); // keeps the file's spelling
        ini.lines[*at] = spelling + "=" + value;
    } else {
        std::size_t insertAt = block->end;
        while (insertAt > block->first && Trim(ini.lines[insertAt - 1]).empty())
            --insertAt;
        ini.lines.insert(ini.lines.begin() + long(insertAt), std::string(keyName) + "=" + value);
    }
    return SaveProfileText(path, ini) ? 1 : 0;
}

std::string GetProfileText(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& def) {
    std::lock_guard lock(g_profileMutex);
    return ValueOf(Read(file.c_str()), section, key).value_or(def);
}

bool ProfileKeyExists(const std::string& file, const std::string& section, const std::string& key) {
    std::lock_guard lock(g_profileMutex);
    return ValueOf(Read(file.c_str()), section, key).has_value();
}

std::vector<std::string> GetProfileSectionNames(const std::string& file) {
    std::lock_guard lock(g_profileMutex);
    return SectionsOf(Read(file.c_str()));
}

std::vector<std::string> GetProfileKeyNames(const std::string& file, const std::string& section) {
    std::lock_guard lock(g_profileMutex);
    return KeysOf(Read(file.c_str()), section);
}
