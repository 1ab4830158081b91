/*
 * Writes a number and a text, reads them back and deletes them again, all against an INI file in a
 * temporary folder.
 */
#include "platform/registry_store.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <fstream>

#include "common/temp_dir.h"

namespace registry_store_tests {

TEST(RegistryStore, KeepsEntriesUnderTheProgramKey) {
    TempDir dir;
    // Has to come before the first access, so that user-scope INI files land in the temporary
    // folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path()));
    SetRegistryKey("Quillon-G Applications");
    EXPECT_EQ(GetProfileInt("Settings", "Count", 5), 5u);
    EXPECT_TRUE(WriteProfileInt("Settings", "Count", 12));
    EXPECT_TRUE(WriteProfileString("Settings", "Name", "abc"));
    // Names are found whatever their letter case.
    EXPECT_EQ(GetProfileInt("settings", "COUNT", 5), 12u);
    EXPECT_EQ(GetProfileString("SETTINGS", "name", "x"), "abc");
    EXPECT_TRUE(std::ifstream(dir.file("Quillon-G Applications/Quillon-G.ini")).good());
    EXPECT_TRUE(WriteProfileString("Settings", "Name", nullptr));
    EXPECT_EQ(GetProfileString("Settings", "Name", "gone"), "gone");
    // A null entry name removes the whole section, so Count falls back to its default.
    EXPECT_TRUE(WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_EQ(GetProfileInt("Settings", "Count", 5), 5u);
}

} // namespace registry_store_tests
