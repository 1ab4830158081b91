// The module preset dialog: the preset files of a PC folder or of the current module's own file list as
// a paged strip of thumbnails (two rows of four cells a page), the file name, and a preview of the chosen
// file. Open mode returns the chosen path; save mode writes the current module's preset itself.
#pragma once

#include <memory>
#include <string>

#include "moduledb/mirror/file_list.h"
#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"

class D_OpenSaveFile : public CDialog {
  public:
    static constexpr UINT IDD = 249;
    static constexpr int kFileNameMax = 25;
    enum : UINT {
        IDC_FOLDER = 1269,
        IDC_CHOOSE_FOLDER = 1270,
        IDC_REFRESH = 1032,
        IDC_DELETE = 1033,
        IDC_USE_MODULE_FILES = 1298,
        IDC_STRIP = 1271,
        IDC_PAGE_LEFT = 1203,
        IDC_PAGE_RIGHT = 1204,
        IDC_FILE_NAME = 1272,
        IDC_LOAD_LATEST = 1318,
        IDC_MODEL = 1099,
        IDC_RESOLUTION = 1097,
        IDC_SOURCE1 = 1100, // 1100..1103: images 1..4
        IDC_PREVIEW = 1098,
        IDC_ORDER = 1267,
    };

    // save 1 saves, 0 opens; type is the module type code (bit 0x80 offers the module's own files).
    D_OpenSaveFile(CWnd* parent, int save, int type);
    ~D_OpenSaveFile() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    void OnSelectDirectory();
    void OnPaint();
    void OnPageLeft();
    void OnPageRight();
    void OnLButtonDown(UINT flags, CPoint point);
    void RefreshFileList();
    void OnUseModuleFiles();
    void OnDeleteFile();
    void OnLoadLatest();

    // Builds the strip bitmap for a frame of width x height pixels and draws every listed file into it.
    void BuildStrip(int width, int height);
    // Draws the white grid of the strip (which also clears the selection frame).
    void DrawStripGrid();
    // Draws file index into its cell of the strip; width and height are the strip frame's.
    void DrawFileThumbnail(const std::string& name, const std::string& path, int index, int count, int width,
                           int height);
    // Fills the preview texts and draws the layout and order frames of the file at path.
    void DrawPreview(CDC* dc, const std::string& path);

    // The strip bitmap (null while none exists) and the strip frame in dialog client coordinates.
    const CBitmap* StripBitmap() const { return m_bGdiFreed ? nullptr : m_StripBitmap.get(); }
    RECT FrameRect(int id) const;

    int m_bSave;
    int m_nType;
    CFileItemArray m_FileItems;
    std::string m_strDirectory; // ends with '/'
    std::unique_ptr<CDC> m_MemDC;
    std::unique_ptr<CBitmap> m_StripBitmap;
    CBrush m_GrayBrush{RGB(128, 128, 128)};
    int m_bGdiFreed = 1;
    int m_nSelected = 0;
    int m_isUseFtp = 0;
    int m_nScrollX = 0;
    std::string m_strPattern;
    std::string m_strSelectedPath;
    std::string m_strExt;
    int m_nFileCount = 0;
    std::string m_strFileName;

    CRichEditCtrl m_Folder;
    CButton m_ChooseFolder;
    CButton m_Refresh;
    CButton m_Delete;
    CButton m_UseModuleFiles;
    CButton m_PageLeft;
    CButton m_PageRight;
    CEdit m_FileName;

  private:
    int Family() const { return m_nType & 0x7F; }
    // Pattern and extension of the module's own files (refresh: as Refresh takes them) or of the PC files.
    void TakeModulePattern(bool refresh);
    void TakePcPattern();
    void ListPcFolder();
    int ModuleFileCount() const;
    void TransferToControls();
    // The title of listed file i: its name without the pattern's extension.
    std::string ListedTitle(int i) const { return ListedTitleOf(ListedName(i)); }
    std::string ListedTitleOf(const std::string& name) const;
    std::string ListedName(int i) const;
    std::string ListedPath(int i) const;
    void DrawAllThumbnails();
    void ReleaseStrip();
    // Invalidates a frame less its edges (3 pixels left, right and bottom, 2 at the top), without erasing.
    void InvalidateFrame(int id);
    void WriteModeSetting() const;
    // Save mode: writes the preset; false when the dialog stays open.
    bool SaveTypedName();
    bool ResolutionDiffersOnLink();

    int m_nStripWidth = 0, m_nStripHeight = 0, m_nStripBitmapWidth = 0;
    CFont m_TitleFont;
};

// Pattern ("*.N08") and extension (".N08") of a family's module files; refresh gives those Refresh takes.
void ModulePresetPattern(int family, bool refresh, std::string* pattern, std::string* ext);
