// The Update BIOS dialog's Build button of the clock row.
#include "osd/update_bios_clock.h"

#include "moduledb/tables/globals.h"
#include "osd/build_clock_osd.h"
#include "osd/clock_osd_files.h"
#include "platform/profile_ini.h"

bool BuildClockFile(CWnd* parent, D_Progress** progressSlot, ClockFileChoice* choice) {
    D_BuildClockOSD dialog(parent, progressSlot);
    // Leaving the dialog in another way than OK touches neither the caller's choice nor the ini
    // file.
    if (dialog.DoModal() != IDOK) return false;
    choice->path = ClockBundlePath();
    choice->name = kClockBundleName;
    choice->ext = "OSD";
    // The three keys are written from the filled choice, so the ini file is given the same path,
    // name and extension as the caller gets.
    const char* ini = G_InitialDataIni.c_str();
    WritePrivateProfileString("Firmware", "CLOCKpathname", choice->path.c_str(), ini);
    WritePrivateProfileString("Firmware", "CLOCKname", choice->name.c_str(), ini);
    WritePrivateProfileString("Firmware", "CLOCKext", choice->ext.c_str(), ini);
    return true;
}
