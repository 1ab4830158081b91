// The PC-driven apply of small decoded presets: the older work area's entries that the decoder takes
// into the record, a module applied from them with every change flag at "send", and image windows.
#pragma once

#include <string>
#include <vector>

#include "imagewnd/image_wnd.h"
#include "moduledb/tables/name_tables.h"
#include "preset_load_fixture.h"

namespace presets_test {

constexpr int k1280x1024 = 1, k1920x1080 = 19;

// Entries of the older work area (G_PresetZOL4.IDData) that the decoder takes into the record.
struct OlderPreset {
    static int& At(int entry) { return G_PresetZOL4.IDData[entry]; }
    static int& Image(int k, int field) { return At(60 + 30 * k + field); }
    static void Mode(int index) { At(2) = index; }
    static void OutputSize(int w, int h) {
        At(32) = w;
        At(33) = h;
    }
    static void Open(int k, double left, double top, double right, double bottom) {
        Image(k, 0) = 1;
        double* r = G_PresetZOL4.ImageWndCropSideRate + 20 * k + 4;
        r[0] = left;
        r[1] = top;
        r[2] = right;
        r[3] = bottom;
    }
    static void Adjust(int k, int a0, int a2, int a1, int a6, int a7) {
        for (int i = 0; i < 5; ++i)
            Image(k, 3 + i) = std::vector<int>{a0, a2, a1, a6, a7}[static_cast<size_t>(i)];
    }
    static void Series(int s1a, int s1b, int s2a, int s2b, int sa, int sb) {
        const int v[6] = {s1a, s1b, s2a, s2b, sa, sb};
        for (int i = 0; i < 6; ++i)
            At(43 + i) = v[i];
    }
};

class PCPresetApply : public PresetLoadTest {
  protected:
    // A module of `type` with `images` images, applied from an older preset with every change flag at
    // "send" unless a test sets it.
    tmodule& Older(int type, int images) {
        tmodule& m = Target(type, 0x20100101, 0, 0, false);
        m.B_ImageCount[0] = static_cast<short>(images);
        OlderPreset::OutputSize(1920, 1080);
        OlderPreset::Mode(k1920x1080);
        D_Option& o = Panel();
        o.m_bModeSame = o.m_bStandardSame = o.m_bFadeSame = 1;
        for (int k = 0; k < kImagesPerOutput; ++k)
            o.m_bAdjustSame[k] = o.m_bSourceSame[k] = 0;
        return m;
    }
    void Apply() {
        link.emu->ClearRecords();
        Panel().ApplyPresetFromPC(Mirror(0) + "A.N08");
    }
    static int Code(int index) { return G_OutputModeCode[index]; }
};

// An image window of output 0 for the length of a test.
class ImageWindow {
  public:
    explicit ImageWindow(int k) : k_(k), w_(new W_ImageWnd(G_pControlWnd, kLink, kId, 0, k)) {
        guikit::ProcessEvents();
    }
    ~ImageWindow() {
        G_pImageWnd[kLink][kId][0][k_] = nullptr;
        delete w_;
        guikit::ProcessEvents();
    }
    ImageWindow(const ImageWindow&) = delete;
    ImageWindow& operator=(const ImageWindow&) = delete;
    W_ImageWnd* operator->() const { return w_; }

  private:
    int k_;
    W_ImageWnd* w_;
};

} // namespace presets_test
