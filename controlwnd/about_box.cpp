// The About box.
#include "controlwnd/about_box.h"

#include <QImage>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "controlwnd/program_identity.h"

namespace {

// Fills the About dialog with its three texts and a logo read from the splash picture file.
// OnInitDialog loads the file, takes the picture's size from its header through this little-endian
// reader, and scales the picture once into a memory DC. OnPaint merely copies that DC to the place
// LogoOrigin computes, and OnDestroy releases it. m_bLogoLoaded says that the file opened, not
// that it decoded, so painting also requires the memory DC.
std::int32_t ReadInt32LE(const std::vector<char>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return static_cast<std::int32_t>(v);
}

} // namespace

D_About::D_About(CWnd* parent) : CDialog(IDD, parent) {}

D_About::~D_About() = default;

const MessageMap* D_About::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<&D_About::OnPaint>(WM_PAINT),
                                    OnMessage<&D_About::OnDestroy>(WM_DESTROY),
                                }};
    return &map;
}

BOOL D_About::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bLogoLoaded = 0;
    m_Text1745 = "Module Controller";
    m_Text1746 = ProgramVersionText();
    m_Text1747 = BuildDateText();
    SetDlgItemText(1747, m_Text1747);
    SetDlgItemText(1746, m_Text1746);
    SetDlgItemText(1745, m_Text1745);

    std::ifstream file(SplashFilePath(), std::ios::binary);
    if (file) {
        m_bLogoLoaded = 1;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        // The information header follows the 14-byte file header; a file too short for it, or a
        // zero width, has no size to scale by and is treated as a picture that did not load.
        if (bytes.size() >= 14 + 40 && ReadInt32LE(bytes, 18) != 0) {
            const std::int32_t width = ReadInt32LE(bytes, 18), height = ReadInt32LE(bytes, 22);
            m_nLogoWidth = kLogoWidth;
            // Keeps the proportions, multiplying first so that integer division loses little. An
            // 800 x 600 picture at a logo width of 400 would get height 600 * 400 / 800 = 300.
            m_nLogoHeight = height * kLogoWidth / width;
            QImage image;
            // Decoding can fail behind a plausible header; m_pMemDC then stays null and OnPaint
            // draws nothing.
            if (image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) {
                m_pPicture = std::make_unique<CBitmap>();
                m_pPicture->Image() = image.convertToFormat(QImage::Format_RGB32);
                m_pMemDC = std::make_unique<CDC>();
                m_pMemDC->CreateCompatibleDC(nullptr);
                m_pBitmap = std::make_unique<CBitmap>();
                m_pBitmap->CreateCompatibleBitmap(m_pMemDC.get(), 1024, 768);
                m_pMemDC->SelectObject(m_pBitmap.get());
                CDC picture;
                picture.CreateCompatibleDC(nullptr);
                picture.SelectObject(m_pPicture.get());
                const SIZE size = m_pPicture->GetSize();
                m_pMemDC->StretchBlt(0, 0, m_nLogoWidth, m_nLogoHeight, &picture, 0, 0, size.cx, size.cy);
            }
        }
    }
    Invalidate();
    return TRUE;
}

// Centres the logo in the left half of the client area and over its full height. With a client of
// 1000 x 600 and a logo of 400 x 300 the origin is (50, 150).
POINT D_About::LogoOrigin() const {
    RECT client;
    GetClientRect(&client);
    return {(client.Width() / 2 - kLogoWidth) / 2, (client.Height() - m_nLogoHeight) / 2};
}

void D_About::OnPaint() {
    CPaintDC dc(this);
    if (m_bLogoLoaded != 1 || !m_pMemDC) return;
    const POINT at = LogoOrigin();
    dc.BitBlt(at.x, at.y, m_nLogoWidth, m_nLogoHeight, m_pMemDC.get(), 0, 0, SRCCOPY);
}

void D_About::OnDestroy() {
    if (m_bLogoLoaded != 1) return;
    if (m_pMemDC) {
        // GDI does not delete a bitmap that is still selected into a DC, so it is deselected
        // first, then the DC goes, and the bitmaps last.
        m_pMemDC->SelectObject(static_cast<CBitmap*>(nullptr));
        m_pMemDC->DeleteDC();
        m_pMemDC.reset();
    }
    m_pBitmap.reset();
    m_pPicture.reset();
}
