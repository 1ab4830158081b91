// Memory of the image windows of 15 modules x 4 outputs x 8 images on a 1920 x 1080 screen (resident
// set before and after creation, and after every window painted once through its drawing surface),
// and the time of one ApplyGeometry pass over output 0 of one module against the emulator, with its
// floor (the mandated pauses plus a round trip per frame) and the ratio to it.
//   image_windows_bench        (offscreen)
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/port/clock.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "platform/wnd.h"
#include "zolemu/emulator.h"

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key)
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    G_ScreenWidth = 1920;
    G_ScreenHeight = 1080;
    G_HorzMargin = G_VertMargin = 0;
    CWnd canvas;
    canvas.Create("Canvas", 0, RECT{0, 0, 1920, 1080}, nullptr);
    constexpr int kLink = 1;
    for (int id = 0; id < kModuleIDs; ++id) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = id % 2 ? 17 : 8;
        G_ZOLNet[kLink].m_Style[id] = static_cast<BYTE>(m.I_Style);
        m.B_SubIdCount = 4;
        m.B_SubIdMask = 0x0F;
        for (int s = 0; s < kOutputs; ++s) {
            m.B_ImageCount[s] = kImagesPerOutput;
            m.B_OutputSize[s] = {1920, 1080};
            m.B_CanvasRect[s] = RECT{0, 0, 1920, 1080};
            for (timage& im : m.B_Image[s]) {
                im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 0.25;
                im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
                im.I_IsOpen = 1;
                im.I_InputSize = {2000, 2000, 0, 0, 1.0};
            }
        }
    }
    const long before = ResidentKiB();
    for (int id = 0; id < kModuleIDs; ++id)
        for (int s = 0; s < kOutputs; ++s)
            for (int i = 0; i < kImagesPerOutput; ++i)
                new W_ImageWnd(&canvas, kLink, id, s, i);
    const long created = ResidentKiB();
    for (auto& m : G_pImageWnd[kLink])
        for (auto& s : m)
            for (W_ImageWnd* w : s)
                w->DrawingDC();
    const long drawn = ResidentKiB();
    for (auto& m : G_pImageWnd[kLink])
        for (auto& s : m)
            for (W_ImageWnd* w : s) {
                w->StripBitmap();
                w->ScreenBitmap();
            }
    const long surfaces = ResidentKiB();
    std::printf("480 image windows: %ld KiB at creation, %ld KiB with their memory DCs, %ld KiB with every\n"
                "strip and whole-screen surface made\n",
                created - before, drawn - before, surfaces - before);

    zolemu::Emulator emu;
    if (!emu.Start()) return 1;
    CZOL_Net& net = G_ZOLNet[kLink];
    net.m_IP = emu.Address();
    if (!net.m_DataSocket.Connect(net.m_IP.c_str(), ctrl_zol::kDataPort)) return 1;
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.m_DataSocket.StartThread(&net);
    net.m_LinkMode = kLinkNetwork;
    net.m_IsOnline = 1;
    emu.WaitDataConnection(3000);
    // One acknowledged frame without its pauses: what a frame of the pass costs beyond them.
    constexpr int kTrips = 32;
    double roundTrip = 0;
    {
        const ctrl_zol::port::SkipSleepsOnThisThread noPauses;
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kTrips; ++k)
            net.PLOX_Set_Crop(0, 0, 0, 0, 100, 100, 0, 0, 100, 100);
        roundTrip =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
            kTrips;
        emu.ClearRecords();
    }
    // The floor of a pass: the pauses the protocol mandates plus one round trip per frame.
    for (int id : {0, 1}) {
        const ctrl_zol::port::TallySleepsOnThisThread pauses;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kImagesPerOutput; ++i)
            G_pImageWnd[kLink][id][0][i]->ApplyGeometry(kLink, id, i, 0, 0, 0);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const std::size_t frames = emu.Frames().size();
        const double floor =
            static_cast<double>(pauses.Milliseconds()) + static_cast<double>(frames) * roundTrip;
        std::printf(
            "ApplyGeometry of 8 images, type %d: %.2f ms (%zu frames); floor %.2f ms (pauses %lld ms + "
            "%zu round trips of %.3f ms); ratio %.2f\n",
            G_Module[kLink][id].I_Style, ms, frames, floor, pauses.Milliseconds(), frames, roundTrip,
            ms / floor);
        emu.ClearRecords();
    }
    net.m_DataSocket.ShutDown();
    net.m_IsOnline = 0;
    emu.Stop();
    for (auto& m : G_pImageWnd[kLink])
        for (auto& s : m)
            for (W_ImageWnd*& w : s) {
                delete w;
                w = nullptr;
            }
    return 0;
}
