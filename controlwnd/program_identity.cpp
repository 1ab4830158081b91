/*
 * Supplies the version, build date and splash path, prefixing the path with the software directory
 * when one is set.
 */
#include "controlwnd/program_identity.h"

#include "moduledb/tables/globals.h"
#include "platform/data_root.h"

std::string ProgramVersionText() {
    return G_ProgramVersion;
}

std::string BuildDateText() {
    return G_BuildDate;
}

std::string SplashFilePath() {
    if (G_SoftwareDir.empty()) return G_SplashFile;
    return DataPath(G_SoftwareDir + "\\" + G_SplashFile);
}
