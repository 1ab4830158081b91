/*
 * Checks the mapping between Windows folder names and a local root in both directions, along with
 * name checks, file lookup in any case and the tick count across a sleep. The root is shared by
 * the whole process, so a test that sets it saves the old value first and puts it back as its last
 * step. The lookup test works on a real file in the temp folder.
 */
#include "platform/clock.h"
#include "platform/data_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace data_root_tests {

TEST(DataRoot, WindowsFoldersLandBelowTheRoot) {
    const std::string saved = GetDataRoot();
    SetDataRoot("/srv/quillon/");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\\Korvane_ZOL", "/srv/quillon/Korvane_ZOL"},
        {"\\Korvane_ZOL\\Temporary", "/srv/quillon/Korvane_ZOL/Temporary"},
        {"C:\\Korvane_ZOL\\Backup\\", "/srv/quillon/Korvane_ZOL/Backup/"},
        {"c:", "/srv/quillon/"},
        {"/srv/quillon\\Korvane_ZOL\\JRPInitialdata.ini", "/srv/quillon/Korvane_ZOL/JRPInitialdata.ini"},
        {"BMPLOGO.bmp", "BMPLOGO.bmp"},
        {"sub\\file.txt", "sub/file.txt"},
    };
    // A drive letter or leading backslash puts a name below the root, while a path already below
    // it gets no second prefix.
    for (const auto& c : cases)
        EXPECT_EQ(DataPath(c.in), c.out) << c.in;
    SetDataRoot(saved);
}

TEST(DataRoot, LocalPathsInsideTheRootGetTheirDriveForm) {
    const std::string saved = GetDataRoot();
    SetDataRoot("/srv/quillon");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/srv/quillon", "C:\\"},
        {"/srv/quillon/", "C:\\"},
        {"/srv/quillon/Data/", "C:\\Data\\"},
        {"/srv/quillon/Korvane_ZOL/Simulation", "C:\\Korvane_ZOL\\Simulation"},
        {"/srv/quillonx/Data", ""},
        {"/srv", ""},
        {"relative/x", ""},
    };
    // /srv/quillonx begins with the root's letters but is another folder, so it has no drive form.
    for (const auto& c : cases)
        EXPECT_EQ(DriveDataPath(c.in), c.out) << c.in;
    EXPECT_EQ(DataPath(DriveDataPath("/srv/quillon/Data/")), "/srv/quillon/Data/");
    // Bit 2 of the mask, value 4, is drive C.
    EXPECT_EQ(GetLogicalDrives(), 4u);
    EXPECT_EQ(GetLogicalDriveStrings(), std::vector<std::string>{"C:\\"});
    SetDataRoot(saved);
}

TEST(DataRoot, OutsideNamesAreCheckedAsComponents) {
    for (const char* good : {"Latest", "ZOL-8000_ID3", "Module.sys", "a b"})
        EXPECT_TRUE(IsSafeNameComponent(good));
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "a\nb"})
        EXPECT_FALSE(IsSafeNameComponent(bad));
}

TEST(Clock, SleepAdvancesTheTick) {
    const DWORD start = GetTickCount();
    Sleep(20);
    // Unsigned subtraction stays right even if the tick wraps between the readings.
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 2000u);
}

TEST(DataRoot, AFileIsFoundInAnyCaseBeforeANewOneIsNamed) {
    const std::string folder = (std::filesystem::temp_directory_path() / "quillon-anycase-test/").string();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "Show_3.N04") << "x";
    EXPECT_EQ(PathInAnyCase(folder, "show_3.n04"), folder + "Show_3.N04");
    EXPECT_EQ(PathInAnyCase(folder, "SHOW_3.N04"), folder + "Show_3.N04");
    EXPECT_EQ(PathInAnyCase(folder, "Show_4.N04"), folder + "Show_4.N04") << "none yet: the name as given";
    // A missing folder is no error: the names are simply joined.
    EXPECT_EQ(PathInAnyCase(folder + "missing/", "a"), folder + "missing/a");
    std::filesystem::remove_all(folder);
}

} // namespace data_root_tests
