// Message boxes and common dialogs: scripted answers in tests, Qt dialogs otherwise.
#include "platform/user_dialogs.h"
#include "bridge.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

#include <cstring>
#include <mutex>

#include "fonts.h"
#include "platform/wnd.h"

namespace {

int g_openBoxes = 0; // message boxes on the screen (user-interface thread)

// Guards both g_answerer and g_programName. It is not recursive, so nothing here may call a
// function that takes it, or run an answerer, while holding it.
std::mutex g_answerMutex;
UserDialogAnswerer g_answerer;
std::string g_programName = "Quillon-G";

bool Scripted(const UserDialogRequest& request, UserDialogAnswer* answer) {
    UserDialogAnswerer answerer;
    {
        // The answerer is copied under the lock and called after it is released. It may therefore
        // open another box or replace itself without a deadlock.
        std::lock_guard lock(g_answerMutex);
        answerer = g_answerer;
    }
    // With no answerer set, *answer stays untouched and the caller goes on to the Qt dialog.
    if (!answerer) return false;
    *answer = answerer(request);
    return true;
}

QWidget* WidgetOf(CWnd* w) {
    return w ? w->GetWidget() : nullptr;
}
QString Q(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

} // namespace

// "Bitmap (*.bmp)|*.bmp|All|*.*||" -> "Bitmap (*.bmp);;All (*.*)": a text that shows its pattern
// already is kept as it is (its ';' separators as spaces).
QString QtFileFilter(const std::string& filter) {
    // Skipping empty parts removes the closing "||", so the list is left as text, pattern, text,
    // pattern.
    const QStringList parts = Q(filter).split('|', Qt::SkipEmptyParts);
    QStringList out;
    // Steps through whole pairs; a last text without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        QString text = parts[i];
        // "Images (*.bmp;*.png)" with the pattern "*.bmp;*.png" becomes "Images (*.bmp *.png)",
        // which the next line recognises and keeps. A bare "Images" gets the bracketed patterns
        // appended there.
        text.replace("(" + parts[i + 1] + ")", "(" + patterns + ")"); // Qt separates patterns by spaces
        out << (text.contains("(" + patterns + ")") ? text : text + " (" + patterns + ")");
    }
    return out.join(";;");
}

// Can be true while a box waits because exec() runs a nested event loop, from which other code is
// called. Scripted boxes return before the count goes up and so do not show here.
bool MessageBoxOpen() {
    return g_openBoxes > 0;
}

// Tells the state at the moment of the call only; another thread may change the answerer right
// after.
bool UserDialogAnswererInstalled() {
    std::lock_guard lock(g_answerMutex);
    return g_answerer != nullptr;
}

bool AnswerUserDialog(const UserDialogRequest& request, UserDialogAnswer* answer) {
    return Scripted(request, answer);
}

// An empty answerer turns scripting off. A call that has already copied the old one still finishes
// with it.
void SetUserDialogAnswerer(UserDialogAnswerer answerer) {
    std::lock_guard lock(g_answerMutex);
    g_answerer = std::move(answerer);
}

void SetMessageBoxProgramName(const std::string& name) {
    std::lock_guard lock(g_answerMutex);
    g_programName = name;
}

// A scripted result is returned as it is, without checking that the requested type has such a
// button. Otherwise the type is split into icon, buttons, default button and topmost bit, and the
// pressed Qt button is mapped back to its ID.
int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type) {
    UserDialogRequest request{UserDialogRequest::MessageBox, caption, text, type, {}, {}};
    UserDialogAnswer answer;
    if (Scripted(request, &answer)) return answer.result;

    QMessageBox box(WidgetOf(owner));
    box.setWindowFlags(Qt::Dialog | CaptionFlags(WS_CAPTION | WS_SYSMENU)); // no minimise, no maximise
    box.setWindowTitle(Q(caption));
    box.setText(Q(text));
    // The icons are values of one masked field, not separate bits: MB_ICONEXCLAMATION (0x30)
    // contains the bits of both MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20), so they must be
    // compared whole.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    // The order of the choices matters: the first is the usual default, the second is the one
    // MB_DEFBUTTON2 selects, and a Cancel has to be last for the fallback at the end to find it.
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    // MB_OK and every type not listed above get a single OK button.
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // MB_YESNO with MB_DEFBUTTON2 gives index 1, the No button. The size check keeps the index at
    // 0 when OK is the only choice.
    const std::size_t def = (type & MB_DEFBUTTON2) && choices.size() > 1 ? 1 : 0;
    box.setDefaultButton(choices[def].button);
    // Must follow setWindowFlags above, which replaces all flags, and precede exec(), since
    // changing a flag hides a window already shown.
    if (type & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A count rather than a flag, because a box can open from within another's event loop; closing
    // the inner one then leaves 1.
    ++g_openBoxes;
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    --g_openBoxes;
    for (const auto& c : choices)
        if (c.button == pressed) return c.result;
    // Reached when exec() returns none of the listed buttons. A list ending in Cancel answers
    // IDCANCEL, and a plain OK box answers IDOK.
    return choices.back().result == IDCANCEL ? IDCANCEL : choices.front().result;
}

int AfxMessageBox(const std::string& text, UINT type) {
    std::string caption;
    {
        // The name is copied and the lock released first, since MessageBox takes the same mutex
        // through Scripted.
        std::lock_guard lock(g_answerMutex);
        caption = g_programName;
    }
    return MessageBox(nullptr, text, caption, type);
}

// Appends the extension only when the file name has no dot: "dir.v2/report" with "txt" gives
// "dir.v2/report.txt", while "report.old" stays as it is.
std::string DefaultExtensionPath(const std::string& path, const std::string& defaultExt) {
    std::string ext = defaultExt;
    // Leading dots go, so "txt" and ".txt" both end up with one dot in the result.
    while (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    if (path.empty() || ext.empty()) return path;
    // Only the part after the last slash of either kind is searched, so a dot in a folder name
    // does not count as an extension.
    const auto slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.find('.') == std::string::npos ? path + "." + ext : path;
}

// An open dialog does not ask, even when the flag is set.
bool FileDialogConfirmsOverwrite(BOOL open, DWORD flags) {
    return !open && (flags & OFN_OVERWRITEPROMPT) != 0;
}

// Null strings are stored as empty ones, because a std::string must not be built from a null
// pointer.
CFileDialog::CFileDialog(BOOL open, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_open(open != 0), m_flags(flags), m_defaultExt(defaultExt ? defaultExt : ""),
      m_fileName(fileName ? fileName : ""), m_filter(filter ? filter : ""), m_parent(parent) {}

// Both the scripted and the Qt route end in the same assignment of m_path. A cancelled dialog
// returns before it and leaves the earlier path in place.
INT_PTR CFileDialog::DoModal() {
    UserDialogRequest request{m_open ? UserDialogRequest::FileOpen : UserDialogRequest::FileSave,
                              m_title,
                              m_fileName,
                              m_flags,
                              m_filter,
                              m_initialFolder};
    UserDialogAnswer answer;
    std::string path;
    if (Scripted(request, &answer)) {
        if (answer.result != IDOK) return IDCANCEL;
        path = answer.path;
    } else {
        const QString title = Q(m_title.empty() ? (m_open ? "Open" : "Save As") : m_title);
        // Folder "/tmp" and name "a.txt" start the dialog at "/tmp/a.txt"; with an empty name the
        // text ends in a slash and only selects the folder.
        const QString start = Q(m_initialFolder.empty() ? m_fileName : m_initialFolder + "/" + m_fileName);
        QFileDialog::Options options;
        // Qt asks before overwriting by default, so the option is needed to switch the question
        // off.
        if (!FileDialogConfirmsOverwrite(m_open, m_flags)) options |= QFileDialog::DontConfirmOverwrite;
        const QString chosen = m_open
                                   ? QFileDialog::getOpenFileName(WidgetOf(m_parent), title, start,
                                                                  QtFileFilter(m_filter), nullptr, options)
                                   : QFileDialog::getSaveFileName(WidgetOf(m_parent), title, start,
                                                                  QtFileFilter(m_filter), nullptr, options);
        if (chosen.isEmpty()) return IDCANCEL;
        path = chosen.toLocal8Bit().toStdString();
    }
    // Scripted paths get the default extension too; a path chosen for opening is kept exactly.
    m_path = m_open ? path : DefaultExtensionPath(path, m_defaultExt);
    return IDOK;
}

// Works from the path of the last accepted DoModal, not from the name given to the constructor.
std::string CFileDialog::GetFileName() const {
    const auto slash = m_path.find_last_of("/\\");
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

// The flags are only passed on in the scripted request; the Qt dialog is opened without them.
CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_colour(initial), m_flags(flags), m_parent(parent) {}

INT_PTR CColorDialog::DoModal() {
    UserDialogRequest request{UserDialogRequest::Colour, "Color", {}, m_flags, {}, {}};
    UserDialogAnswer answer;
    if (Scripted(request, &answer)) {
        if (answer.result == IDOK) m_colour = answer.colour;
        return answer.result == IDOK ? IDOK : IDCANCEL;
    }
    // COLORREF keeps red in its lowest byte, unlike QRgb, so the channels are converted one by one
    // in both directions.
    const QColor c = QColorDialog::getColor(
        QColor(GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour)), WidgetOf(m_parent));
    // Qt reports a cancelled dialog as an invalid colour.
    if (!c.isValid()) return IDCANCEL;
    m_colour = RGB(c.red(), c.green(), c.blue());
    return IDOK;
}

// The flags parameter is ignored. A null initial font leaves m_font as its own type initialises
// it.
CFontDialog::CFontDialog(const LOGFONT* initial, DWORD, CWnd* parent) : m_parent(parent) {
    if (initial) m_font = *initial;
}

// The scripted request carries only the face name, but the answer replaces the whole font.
// Cancelling keeps m_font unchanged.
INT_PTR CFontDialog::DoModal() {
    UserDialogRequest request{UserDialogRequest::Font, "Font", m_font.lfFaceName, 0, {}, {}};
    UserDialogAnswer answer;
    if (Scripted(request, &answer)) {
        if (answer.result == IDOK) m_font = answer.font;
        return answer.result == IDOK ? IDOK : IDCANCEL;
    }
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, MakeQFont(m_font), WidgetOf(m_parent));
    if (!ok) return IDCANCEL;
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, f.family().toLocal8Bit().constData(), sizeof lf.lfFaceName - 1);
    // A negative height means character height in pixels. Qt gives a pixel size of -1 for fonts
    // set in points, which are then converted at 96 dpi and rounded: 10 pt is 13.33, giving -13.
    lf.lfHeight = f.pixelSize() > 0 ? -f.pixelSize() : -static_cast<LONG>(f.pointSizeF() * 96 / 72 + 0.5);
    // Only two weights come back, so a light font is returned as FW_NORMAL.
    lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = f.italic();
    lf.lfUnderline = f.underline();
    lf.lfStrikeOut = f.strikeOut();
    m_font = lf;
    return IDOK;
}

// *path is both the starting folder and the result, and is written only on success. With a null
// path the caller learns just whether a folder was chosen.
BOOL BrowseForFolder(CWnd* owner, const std::string& title, std::string* path) {
    UserDialogRequest request{UserDialogRequest::Folder, title, {}, 0, {}, path ? *path : std::string()};
    UserDialogAnswer answer;
    if (Scripted(request, &answer)) {
        if (answer.result == IDOK && path) *path = answer.path;
        return answer.result == IDOK ? TRUE : FALSE;
    }
    const QString dir =
        QFileDialog::getExistingDirectory(WidgetOf(owner), Q(title), path ? Q(*path) : QString());
    if (dir.isEmpty()) return FALSE;
    if (path) *path = dir.toLocal8Bit().toStdString();
    return TRUE;
}
