// Steps the full-screen operations of the image windows share: the label allowance, the picture
// and overlay resends, the placements, the device full screen, the saved rectangle and the files
// read back from the module.
#pragma once

#include <vector>

#include "ctrl_zol/win_types.h"
#include "platform/geometry_types.h"
#include "platform/input.h"

class W_ImageWnd;
struct tmodule;
struct timage;

// Gates of the behind-the-group full screen and the layer read-back.
constexpr DWORD kFullScreenToBackDate = 0x20111025;
constexpr DWORD kGroupCanvasFillDate = 0x20120531;
constexpr DWORD kPositionReadBackDate = 0x20140212;
// The buffer the module's "Latest" and "Module.sys" are read into.
constexpr int kFullScreenFileSize = 10240;

// Label height of families 13 and 14 with the label on; 0 otherwise.
int FullScreenLabelHeight(const tmodule& m, const timage& im);
// The picture values of image `image` again: Tessel_Set_VideoAdj with the height of `rates` (output
// pixels, less the label height), or with hdForm the twelve HD registers.
void ResendPicture(int link, int id, int out, int image, bool hdForm, const double rates[4]);
// As above with the image's goal rectangle and the form its board takes (I_IsHDBoard).
void ResendPicture(int link, int id, int out, int image);
// Safe area (when one of its switches is on) and border of image `image`; families 13, 15, 18 only.
void ResendOverlays(int link, int id, int out, int image);
// The framed placement of image `image` through `caller`'s geometry hub, with its picture resend
// when `picture` is set.
void PlaceFramed(W_ImageWnd& caller, int image, bool picture);
// The window covers the canvas without its sizing frame; redrawn when `redraw` is set.
void PlaceFullCanvas(W_ImageWnd& wnd, bool redraw);
// The module shows `image` full screen: through the SAA7114 scaler where the image and board take it.
void DeviceFullScreenOn(int link, int id, int out, int image);
// The goal rectangle into the saved rates and (0, 0, 1, 1) in its place; and back.
void SaveFullScreenRect(timage& im);
void RestoreFullScreenRect(timage& im);
// ZOL_HideVideo of the output's open images (every image with `all`).
void HideDeviceWindows(int link, int id, int out, bool all);
// Whether an image of the output other than `image` is in full screen.
bool OtherImageFullScreen(const tmodule& m, int out, int image);
// The control window's client rectangle (the canvas of the shown output).
RECT CanvasClientRect(const W_ImageWnd& wnd);
// A module file of at most kFullScreenFileSize bytes, zero-padded to that size; a missing file or a
// longer one reads as zeros.
std::vector<BYTE> ReadFullScreenFile(int link, int id, int out, const char* name);
// B_LayerOrder[0..7] from bytes 11 to 18 of the module's "Latest".
void ReadLayerOrderFromLatest(int link, int id, int out);
// Product mode 2: the window rectangle of image i read from the module (chip 130: big-endian x, y,
// width, height in output pixels, then the two aspect bytes kept in the window). A rectangle without
// a size or reaching past the output is not used.
void ReadBackWindowRect(int link, int id, int out, int i);
// Images whose rectangle the module keeps are marked for the read-back (B_ImageState 0x20).
bool MarkedForReadBack(const timage& im);
// The window of a stored slot (0..7, below the image count, with a window), or null.
W_ImageWnd* SlotWindow(int link, int id, int out, int slot);
// The image sent behind the rest of the full-screen output: the layer list becomes c, d, b, image,
// the open windows are restacked from the bottom up and the old second entry's window is hidden.
void SendBehindInLayerList(int link, int id, int out, int image, int count);

// A TEQ-8000 (type 19) member with firmware before 0x20080101 in a group full screen: the meters and
// labels of output sid shown again (bit 7 of each meter record; each label's bit 7 from bit 4) or
// hidden (meter bit 7 cleared; label bit 7 kept in bit 4, then cleared), all sent in one block of
// each kind. Nothing for other modules, later firmware, a sub-ID another answers for, or an output
// without meter windows.
void ShowTEQOverlays(int link, int id, int sid, bool show);

// The wait cursor and the window's size tracking held off for the length of an operation and given
// back on every way out.
class FullScreenScope {
  public:
    explicit FullScreenScope(W_ImageWnd& wnd);
    ~FullScreenScope();
    FullScreenScope(const FullScreenScope&) = delete;
    FullScreenScope& operator=(const FullScreenScope&) = delete;

  private:
    W_ImageWnd& m_Wnd;
    HCURSOR m_Cursor;
};
