// Message boxes, the common dialogs (file open and save, colour, font, folder) and popup menus.
//
// Each request goes to an answerer when one is installed (tests: answers from a script, the
// request recorded, nothing shown, nothing blocks); otherwise the real Qt dialog runs.
#pragma once

#include <functional>
#include <string>

#include "platform/win_gui_types.h"

class CWnd;
class QString;

struct UserDialogRequest {
    enum Kind { MessageBox, FileOpen, FileSave, Colour, Font, Folder, PopupMenu } kind = MessageBox;
    std::string caption; // message box caption or dialog title
    std::string text;    // message text; file dialogs: the initial file name
    UINT flags = 0;      // message box MB_* flags; the colour dialog's CC_* flags; the file dialogs' OFN_*
    std::string filter;  // file dialogs, Windows form: "Bitmap (*.bmp)|*.bmp|All (*.*)|*.*||"
    std::string folder;  // file and folder dialogs: the initial folder
    POINT point{};       // popup menus: where it opens, in screen pixels
};

struct UserDialogAnswer {
    int result = IDOK; // message boxes: IDOK, IDCANCEL, IDYES, IDNO; common dialogs: IDOK or IDCANCEL;
                       // popup menus: the chosen command, 0 for none
    std::string path;  // file and folder dialogs
    COLORREF colour = 0;
    LOGFONT font;
};

using UserDialogAnswerer = std::function<UserDialogAnswer(const UserDialogRequest&)>;
void SetUserDialogAnswerer(UserDialogAnswerer answerer); // empty: real dialogs
bool UserDialogAnswererInstalled();
// True with the answer when an answerer is installed.
bool AnswerUserDialog(const UserDialogRequest& request, UserDialogAnswer* answer);

int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type = MB_OK);
// True while a message box waits for its answer on the screen.
bool MessageBoxOpen();
// Caption: the program name.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
void SetMessageBoxProgramName(const std::string& name);

// A Windows filter ("Pos File(*.csv)|*.csv||") as the Qt file dialog takes it; each text shows as
// given, its pattern added only when the text does not show it.
QString QtFileFilter(const std::string& filter);

// File dialog flags the layer acts on: a save dialog asks before replacing a file only with this one.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;

// A saved file's path with the default extension added, as the platform adds it: one dot, whether the
// extension is given with its dot or without, and only when the file name has no extension.
std::string DefaultExtensionPath(const std::string& path, const std::string& defaultExt);
// Whether a file dialog with these flags asks before replacing a file: a save dialog with the flag.
bool FileDialogConfirmsOverwrite(BOOL open, DWORD flags);

class CFileDialog {
  public:
    CFileDialog(BOOL open, const char* defaultExt = nullptr, const char* fileName = nullptr, DWORD flags = 0,
                const char* filter = nullptr, CWnd* parent = nullptr);
    INT_PTR DoModal();
    std::string GetPathName() const { return m_path; }
    std::string GetFileName() const;
    std::string m_title;         // empty: "Open" or "Save As"
    std::string m_initialFolder; // empty: the current folder

  private:
    bool m_open;
    DWORD m_flags;
    std::string m_defaultExt, m_fileName, m_filter, m_path;
    CWnd* m_parent;
};

// Flags of the colour and font dialogs.
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;

class CColorDialog {
  public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal();
    COLORREF GetColor() const { return m_colour; }

  private:
    COLORREF m_colour;
    DWORD m_flags;
    CWnd* m_parent;
};

class CFontDialog {
  public:
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal();
    void GetCurrentFont(LOGFONT* lf) const { *lf = m_font; }

  private:
    LOGFONT m_font;
    CWnd* m_parent;
};

// The folder browser; TRUE with the chosen folder in `path`.
BOOL BrowseForFolder(CWnd* owner, const std::string& title, std::string* path);
