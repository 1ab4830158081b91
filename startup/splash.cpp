// The start-up splash window.
#include "startup/splash.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "moduledb/exported_helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/picture_file.h"
#include "startup/startup_state.h"
#include "startup/startup_trace.h"

// Sizes, loads and paints the start-up picture. OnInitDialog reads the whole file, takes the
// picture's size from its header, fits and centres the window, then has the picture rendered into
// a memory DC. OnPaint only copies from that DC, and OnDestroy frees it with the bitmap and
// picture behind it. Without a readable file of sufficient length no DC is made, and OnPaint draws
// nothing.
SIZE SplashDisplaySize(int width, int height) {
    // Tested first, so a picture both tall and wide is fitted here: 800 by 600 becomes 400 by 300.
    if (height > 300 && width != 0) return {400, height * 400 / width};
    if (width > 1024 && height != 0) return {width * 300 / height, 300};
    return {width, height};
}

D_Splash::D_Splash(CWnd* parent) : CDialog(IDD, parent) {}

D_Splash::~D_Splash() = default;

const MessageMap* D_Splash::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_Splash::OnPaint>(),
                                    OnMessage<WM_DESTROY, &D_Splash::OnDestroy>(),
                                }};
    return &map;
}

BOOL D_Splash::OnInitDialog() {
    CDialog::OnInitDialog();
    const WRect& monitor = G_monitorinfo.rect[0];
    StartupTrace("G_monitorinfo w " + std::to_string(monitor.width) + " h " + std::to_string(monitor.height));
    std::ifstream file(G_SplashFile, std::ios::binary);
    if (!file) return TRUE;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A BMP has a 14-byte file header and a 40-byte info header; requiring both keeps the reads at
    // 18 (width) and 22 (height) inside the buffer.
    if (bytes.size() < 14 + 40) return TRUE;
    const SIZE shown = SplashDisplaySize(ReadInt32LE(bytes, 18), ReadInt32LE(bytes, 22));
    m_nWidth = shown.cx;
    m_nHeight = shown.cy;
    MoveWindow((monitor.width - m_nWidth) / 2, (monitor.height - m_nHeight) / 2, m_nWidth, m_nHeight);

    if (!LoadPictureIntoMemoryDC(bytes, m_nWidth, m_nHeight, &m_pPicture, &m_pMemDC, &m_pBitmap)) return TRUE;
    Invalidate();
    return TRUE;
}

void D_Splash::OnPaint() {
    CPaintDC dc(this);
    if (m_pMemDC) dc.BitBlt(0, 0, m_nWidth, m_nHeight, m_pMemDC.get(), 0, 0, SRCCOPY);
}

void D_Splash::OnDestroy() {
    if (m_pMemDC) {
        // GDI does not delete a bitmap still selected into a DC, so it is deselected before the DC
        // and then the bitmap go.
        m_pMemDC->SelectObject(static_cast<CBitmap*>(nullptr));
        m_pMemDC->DeleteDC();
        m_pMemDC.reset();
    }
    m_pBitmap.reset();
    m_pPicture.reset();
}
