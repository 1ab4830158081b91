// A clean module table on a known screen, with known control-window frames.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layout/output_geometry.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace layout_test {

constexpr int kLink = 1;
constexpr DWORD kNewFirmware = 0x20120101; // after every firmware gate of the derivation

// Test names of a table: the rows' names.
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& p) {
    return p.param.name;
}

class Geometry : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        ResetOutputModeTables();
        std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
        G_ProductMode = 0;
        G_SimulationMode = 0;
        G_NoSignalSizeReferto = 1;
        Screen(1920, 1080);
        Frames(0, 0, 0, 0);
        for (auto& date : G_ZOLNet[kLink].m_BIOSver)
            date = kNewFirmware;
    }
    static void Screen(int width, int height) {
        G_ScreenWidth = width;
        G_ScreenHeight = height;
    }
    // Frame width, caption, menu and frame height as the re-layout sets the margins from them.
    static void Frames(int frameWidth, int caption, int menu, int frameHeight) {
        G_LeftOffset = G_RightOffset = frameWidth;
        G_HorzMargin = 2 * frameWidth;
        G_TopOffset = menu + caption + frameHeight;
        G_FrameHeight = frameHeight;
        G_VertMargin = menu + caption + 2 * frameHeight;
    }
    // Output 0 of module `id`: the type, the output-mode index and the image count.
    static tmodule& Module(int id, int type, int mode, int images = 1) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_OutputMode[0] = mode;
        m.B_ImageCount[0] = static_cast<short>(images);
        return m;
    }
    // Custom mode entry (mode index 51 + entry) of a module ID: kind at byte 0 (0xFF standard CRT
    // timing), width at byte 5, height at byte 7.
    static void CustomMode(int id, int entry, int width, int height, BYTE kind = 0xFF) {
        BYTE* e = G_ManualVModeImage[id] + 4 + 32 * entry;
        e[0] = kind;
        e[5] = static_cast<BYTE>(width >> 8);
        e[6] = static_cast<BYTE>(width & 0xFF);
        e[7] = static_cast<BYTE>(height >> 8);
        e[8] = static_cast<BYTE>(height & 0xFF);
    }
};

} // namespace layout_test
