// Private-profile INI files: a line-preserving editor with Windows lookup rules.
#include "platform/profile_ini.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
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

// "[name]": the trimmed text between the first "[" and the last "]" ("[ [Inner] ]" is "[Inner]",
// "[Name] trailing" is "Name"). A line "[Name" without its bracket is no header: it is skipped.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const auto close = line.rfind(']');
    if (close == 0 || close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key, value;
};

// Lines beginning with ";" or "#" are keys like any other: Windows has no comments.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const auto t = Trim(line);
    if (t.empty() || t.front() == '[') return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

bool Quoted(std::string_view v, std::string_view quotes) {
    return v.size() >= 2 && quotes.find(v.front()) != std::string_view::npos && v.back() == v.front();
}

constexpr std::string_view kValueQuotes = "\"'";

std::string Unquote(std::string_view v) {
    if (Quoted(v, kValueQuotes)) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Lines [first, end) of the first section of that name: first is the line after its header.
struct Block {
    std::size_t header, first, end;
};

// The keys before the first header form the section "".
std::optional<Block> OrphanBlock(const IniText& ini) {
    std::size_t end = 0;
    bool keys = false;
    for (; end < ini.lines.size() && !SectionName(ini.lines[end]); ++end)
        keys = keys || ParseKeyLine(ini.lines[end]).has_value();
    if (!keys) return std::nullopt;
    return Block{0, 0, end};
}

std::optional<Block> FindSection(const IniText& ini, std::string_view section) {
    section = Trim(section);
    if (section.empty()) {
        if (const auto orphans = OrphanBlock(ini)) return orphans;
    }
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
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

// The value as the file holds it, trimmed, quotes and all.
std::optional<std::string> RawValueOf(const IniText& ini, std::string_view section, std::string_view key) {
    const auto block = FindSection(ini, section);
    if (!block) return std::nullopt;
    const auto at = FindKey(ini, *block, key);
    if (!at) return std::nullopt;
    return std::string(ParseKeyLine(ini.lines[*at])->value);
}

std::optional<std::string> ValueOf(const IniText& ini, std::string_view section, std::string_view key) {
    if (const auto raw = RawValueOf(ini, section, key)) return Unquote(*raw);
    return std::nullopt;
}

IniText Read(const char* file) {
    IniText ini;
    LoadProfileText(DataPath(file), ini);
    return ini;
}

// NUL-separated names ending in a double NUL. A list that does not fill the buffer returns its length
// without the final NUL; one that fills it or more is cut inside the name that overflows, ends in a
// double NUL and returns size - 2, as Windows does ("Alpha", "Beta" in 10: "Alpha\0Be\0\0"). An
// empty list writes "\0\0" and returns 0.
DWORD CopyList(const std::vector<std::string>& names, char* out, DWORD size) {
    if (size < 2) {
        if (size == 1) out[0] = '\0';
        return 0;
    }
    std::size_t n = 0;
    for (const auto& name : names) {
        const std::size_t room = size - 1 - n; // the final NUL keeps its place
        if (name.size() + 1 >= room) {         // this name and its NUL fill the room: cut inside it
            std::memcpy(out + n, name.data(), room - 1);
            out[size - 2] = '\0';
            out[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(out + n, name.data(), name.size());
        n += name.size();
        out[n++] = '\0';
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

// A quoted text loses its quotes the way Windows removes them: it copies the text after the opening
// quote, closing quote included, cut to the buffer, then drops the last character when the whole text
// had room. So "abcdefghij" (quoted) in 11 characters gives "abcdefghi".
DWORD CopyUnquoted(std::string_view text, std::string_view quotes, char* out, DWORD size) {
    if (!Quoted(text, quotes)) return CopyValue(text, out, size);
    const std::string_view inner = text.substr(1);
    DWORD n = CopyValue(inner, out, size);
    if (size >= inner.size() && n > 0) out[--n] = '\0';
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
    // The default loses its trailing blanks and one pair of double quotes.
    std::string_view d = def ? def : "";
    while (!d.empty() && d.back() == ' ')
        d.remove_suffix(1);
    if (!key) {
        // A key list that comes out empty (no such section, no key fits) gives the default instead.
        const DWORD n = CopyList(KeysOf(ini, section), out, size);
        if (size == 0 || out[0] != '\0' || d.empty()) return n;
        return CopyUnquoted(d, "\"", out, size);
    }
    if (const auto value = RawValueOf(ini, section, key))
        return CopyUnquoted(*value, kValueQuotes, out, size);
    return CopyUnquoted(d, "\"", out, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    if (!section || !key) return 0;
    if (!file) return static_cast<UINT>(def);
    std::lock_guard lock(g_profileMutex);
    const auto value = ValueOf(Read(file), section, key);
    if (!value || value->empty()) return static_cast<UINT>(def);
    return ParseProfileInt(*value);
}

// A name or value ends at its first CR or LF: nothing written can add lines, keys or sections to the
// file. The cut is traced.
std::string_view OneLine(const char* text, const char* what) {
    std::string_view s = text;
    const auto eol = s.find_first_of("\r\n");
    if (eol == std::string_view::npos) return s;
    s = s.substr(0, eol);
    std::fprintf(stderr, "WritePrivateProfileString: %s cut at its line end: \"%.*s\"\n", what, int(s.size()),
                 s.data());
    std::fflush(stderr);
    return s;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    if (!section) return (!key && !value) ? 1 : 0;
    if (!file) return 0;
    const std::string_view name = Trim(OneLine(section, "section name"));
    std::lock_guard lock(g_profileMutex);
    const std::string path = DataPath(file);
    IniText ini;
    LoadProfileText(path, ini);
    if (!key) { // delete the first block of the section; a missing one leaves the file as it is
        const auto block = FindSection(ini, name);
        if (!block) return 1;
        ini.lines.erase(ini.lines.begin() + long(block->header), ini.lines.begin() + long(block->end));
        return SaveProfileText(path, ini) ? 1 : 0;
    }
    const std::string_view keyName = Trim(OneLine(key, "key"));
    const auto block = FindSection(ini, name);
    if (!value) { // delete the key
        if (!block) return 1;
        for (std::size_t i = block->end; i-- > block->first;) {
            const auto kl = ParseKeyLine(ini.lines[i]);
            if (kl && SameName(kl->key, keyName)) ini.lines.erase(ini.lines.begin() + long(i));
        }
        return SaveProfileText(path, ini) ? 1 : 0;
    }
    const std::string line(OneLine(value, "value"));
    if (!block) { // a new section goes right after the last line
        ini.lines.push_back("[" + std::string(name) + "]");
        ini.lines.push_back(std::string(keyName) + "=" + line);
        return SaveProfileText(path, ini) ? 1 : 0;
    }
    if (const auto at = FindKey(ini, *block, keyName)) {
        const std::string spelling(ParseKeyLine(ini.lines[*at])->key); // keeps the file's spelling
        ini.lines[*at] = spelling + "=" + line;
    } else {
        std::size_t insertAt = block->end;
        while (insertAt > block->first && Trim(ini.lines[insertAt - 1]).empty())
            --insertAt;
        ini.lines.insert(ini.lines.begin() + long(insertAt), std::string(keyName) + "=" + line);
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
