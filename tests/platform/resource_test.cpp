// The program's resource files: every one loads, every number is defined once, every dialog class
// has its template; a broken file names itself and its line.
#include <QDirIterator>
#include <QFile>
#include <QPixmap>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "common/temp_dir.h"
#include "platform/dialog_template.h"
#include "platform/image_list.h"
#include "platform/menu.h"

namespace resource_tests {

namespace fs = std::filesystem;

namespace {

// A file that cannot be read gives an empty text.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files of the source tree below resources/<sub> with the extension.
std::vector<fs::path> SourceFiles(const std::string& sub, const std::string& ext) {
    std::vector<fs::path> out;
    const fs::path root = fs::path(QUILLON_SOURCE_DIR) / "resources" / sub;
    // The directory iterator would throw on a missing folder. An empty list lets the callers fail
    // on their own checks for too few files.
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    return out;
}

// Dialog numbers named by `IDD = n` in the console's sources (tests and tools excluded), with the
// file that names them.
std::map<UINT, std::string> DialogClassTemplates() {
    // Keyed by number: when two sources name the same one, the later file replaces the earlier,
    // which only changes the file shown in a failure.
    std::map<UINT, std::string> out;
    // Matches decimal literals that end in a semicolon: "IDD = 102;" gives 102, while a symbolic
    // name or "enum { IDD = 102 }" is passed over.
    const std::regex idd(R"(\bIDD\s*=\s*(\d+)\s*;)");
    const std::set<std::string> skip{"tests", "bench", "emulator", "devlink", "cmake", "resources", "build"};
    for (const auto& top : fs::directory_iterator(QUILLON_SOURCE_DIR)) {
        const std::string name = top.path().filename().string();
        // Filters top-level folders only, including hidden ones and those such as "build-debug"; a
        // folder called tests further down is still scanned.
        if (!top.is_directory() || name[0] == '.' || skip.count(name) || name.rfind("build", 0) == 0)
            continue;
        for (const auto& e : fs::recursive_directory_iterator(top.path())) {
            if (!e.is_regular_file() || (e.path().extension() != ".h" && e.path().extension() != ".cpp"))
                continue;
            // Needs to be a named variable, because the regex iterator points into it.
            const std::string text = ReadText(e.path());
            for (std::sregex_iterator m(text.begin(), text.end(), idd), end; m != end; ++m)
                out[UINT(std::stoul((*m)[1]))] = fs::relative(e.path(), QUILLON_SOURCE_DIR).string();
        }
    }
    return out;
}

} // namespace

TEST(Resources, EveryDialogFileLoadsAndEveryNumberIsDefinedOnce) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& p : SourceFiles("dialogs", ".rc"))
        files.emplace_back(fs::relative(p, QUILLON_SOURCE_DIR).string(), ReadText(p));
    // Guards against a wrong source folder, where the loops below would pass without checking
    // anything.
    ASSERT_GE(files.size(), 10u);
    std::vector<DialogTemplate> dialogs;
    // All files go through one call, so that a number used in two files can be noticed.
    const auto errors = ParseDialogTemplateFiles(files, &dialogs);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // Each file sits in the folder of a subsystem, not at the top.
    for (const auto& [name, text] : files)
        EXPECT_NE(fs::path(name).parent_path().filename(), "dialogs") << name;
    // What the program loads is the same set.
    for (const auto& d : dialogs)
        EXPECT_NE(FindDialogTemplate(d.number), nullptr) << d.source;
}

TEST(Resources, EveryMenuFileLoadsAndEveryNumberIsDefinedOnce) {
    // Menus and accelerators are counted apart, so one of each may share a number. The stored path
    // is the first file that used it.
    std::map<UINT, std::string> menus, accelerators;
    for (const auto& p : SourceFiles("menus", ".rc")) {
        std::vector<MenuTemplate> m;
        std::vector<AcceleratorTemplate> a;
        std::string error;
        EXPECT_TRUE(ParseMenuTemplates(ReadText(p), &m, &a, &error)) << p << ": " << error;
        for (const auto& t : m)
            EXPECT_TRUE(menus.emplace(t.number, p.string()).second) << "menu " << t.number << " twice: " << p;
        for (const auto& t : a)
            EXPECT_TRUE(accelerators.emplace(t.number, p.string()).second) << "accelerators " << t.number;
    }
    // Fails only when both kinds are missing.
    EXPECT_FALSE(menus.empty() && accelerators.empty());
}

TEST(Resources, IconsAndBitmapsAreNamedByTheirNumbers) {
    for (const auto& [sub, ext] : {std::pair{"icons", ".png"}, std::pair{"bitmaps", ".bmp"}}) {
        std::set<UINT> seen;
        for (const auto& p : SourceFiles(sub, ext)) {
            const std::string stem = p.stem().string();
            // Stops before std::stoul, which throws on a name without digits.
            ASSERT_TRUE(std::regex_match(stem, std::regex("[0-9]+"))) << p;
            // Compares numbers, not names, so 7.png and 007.png clash, as do equal names in
            // different subfolders.
            EXPECT_TRUE(seen.insert(UINT(std::stoul(stem))).second) << p;
        }
        EXPECT_FALSE(seen.empty()) << sub;
    }
    for (const auto& p : SourceFiles("icons", ".png")) {
        // Goes through the program's own lookup, so the icon must be loadable and not just present
        // in the source tree.
        const HICON icon = LoadIcon(UINT(std::stoul(p.stem().string())));
        ASSERT_NE(icon, nullptr) << p;
        EXPECT_EQ(IconPixmap(icon)->size(), QSize(32, 32)) << p;
    }
    // An unknown number gives null, so no icon file may be numbered 1.
    EXPECT_EQ(LoadIcon(1), nullptr);
}

// Goes from the sources to the templates: each number found in the code must have one. The minimum
// of eight notices a pattern or folder that no longer matches.
TEST(Resources, EveryDialogClassHasItsTemplate) {
    const auto classes = DialogClassTemplates();
    ASSERT_GE(classes.size(), 8u);
    for (const auto& [number, file] : classes)
        EXPECT_NE(FindDialogTemplate(number), nullptr) << "IDD " << number << " of " << file;
}

TEST(Resources, ABrokenTemplateNamesItsFileAndLine) {
    TempDir dir;
    fs::create_directories(fs::path(dir.path()) / "startup");
    std::ofstream(fs::path(dir.path()) / "startup" / "good.rc") << "dialog 9500\n  size 10 10\nend\n";
    std::ofstream(fs::path(dir.path()) / "startup" / "broken.rc")
        << "# a comment\ndialog 9501\n  size 10 10\n"
           "  control 5 knob \"\" 1 2 3 4\nend\n";
    std::ofstream(fs::path(dir.path()) / "twice.rc") << "\n\ndialog 9500\nend\n";
    std::vector<DialogTemplate> dialogs;
    const auto errors = LoadDialogTemplateFolder(dir.path(), &dialogs);
    // One error for each bad file, expected in path order: startup/broken.rc and then twice.rc.
    // Since good.rc is read before twice.rc, the repeat is blamed on twice.rc.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    const std::string broken = (fs::path(dir.path()) / "startup" / "broken.rc").string();
    EXPECT_EQ(errors[0].substr(0, broken.size() + 9), broken + ": line 4:") << errors[0];
    EXPECT_NE(errors[0].find("expected: control"), std::string::npos);
    const std::string twice = (fs::path(dir.path()) / "twice.rc").string();
    EXPECT_EQ(errors[1], twice + ": line 3: dialog 9500 is already defined at " +
                             (fs::path(dir.path()) / "startup" / "good.rc").string() + ": line 1");
    // Only the dialog of good.rc remains; neither the broken 9501 nor the repeated 9500 is added.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].number, 9500u);
}

} // namespace resource_tests
