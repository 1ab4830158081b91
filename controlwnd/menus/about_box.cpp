// The About box.
#include "controlwnd/about_box.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "platform/ddx.h"
#include "platform/picture_file.h"

namespace {

// G_SoftwareDir + "\" + G_SplashFile, as a local path.
std::string SplashFilePath() {
    // Without a software folder the bare file name is returned and DataPath is not applied.
    if (G_SoftwareDir.empty()) return G_SplashFile;
    return DataPath(G_SoftwareDir + "\\" + G_SplashFile);
}

} // namespace

D_About::D_About(CWnd* parent) : CDialog(IDD, parent) {}

D_About::~D_About() = default;

const MessageMap* D_About::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_About::OnPaint>(),
                                    OnMessage<WM_DESTROY, &D_About::OnDestroy>(),
                                }};
    return &map;
}

// The texts are set before UpdateData(FALSE), which moves them into the controls through
// DoDataExchange.
BOOL D_About::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bLogoLoaded = 0;
    m_Text1745 = "Module Controller";
    m_Text1746 = G_ProgramVersion;
    m_Text1747 = G_BuildDate;
    UpdateData(FALSE);

    std::ifstream file(SplashFilePath(), std::ios::binary);
    if (file) {
        // Set as soon as the file opens, before its size is checked, so the flag alone does not
        // prove there is a picture. OnPaint therefore tests m_pMemDC as well.
        m_bLogoLoaded = 1;
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        // The information header follows the 14-byte file header; a file too short for it, or a
        // zero width, has no size to scale by and is treated as a picture that did not load.
        if (bytes.size() >= 14 + 40 && ReadInt32LE(bytes, 18) != 0) {
            const std::int32_t width = ReadInt32LE(bytes, 18), height = ReadInt32LE(bytes, 22);
            m_nLogoWidth = kLogoWidth;
            // Multiplying before dividing keeps the ratio in integer arithmetic: a 400 x 200
            // picture becomes kLogoWidth wide and half of that high.
            m_nLogoHeight = height * kLogoWidth / width;
            LoadPictureIntoMemoryDC(bytes, m_nLogoWidth, m_nLogoHeight, &m_pPicture, &m_pMemDC, &m_pBitmap);
        }
    }
    Invalidate();
    return TRUE;
}

void D_About::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEXT1, m_Text1745);
    DDX_Text(pDX, IDC_TEXT2, m_Text1746);
    DDX_Text(pDX, IDC_TEXT3, m_Text1747);
}

POINT D_About::LogoOrigin() const {
    RECT client;
    GetClientRect(&client);
    // Centres the logo in the left half of the client area: at a width of 600, x is (300 -
    // kLogoWidth) / 2.
    return {(client.Width() / 2 - kLogoWidth) / 2, (client.Height() - m_nLogoHeight) / 2};
}

void D_About::OnPaint() {
    CPaintDC dc(this);
    if (m_bLogoLoaded != 1 || !m_pMemDC) return;
    const POINT at = LogoOrigin();
    dc.BitBlt(at.x, at.y, m_nLogoWidth, m_nLogoHeight, m_pMemDC.get(), 0, 0, SRCCOPY);
}

void D_About::OnDestroy() {
    // The picture objects are created only after the flag is set, so without it there is nothing
    // to release.
    if (m_bLogoLoaded != 1) return;
    if (m_pMemDC) {
        // The memory DC goes before the bitmap, so the bitmap is not released while a DC still
        // draws from it.
        m_pMemDC->SelectObject(static_cast<CBitmap*>(nullptr));
        m_pMemDC->DeleteDC();
        m_pMemDC.reset();
    }
    m_pBitmap.reset();
    m_pPicture.reset();
}
