/*
 * Scripts message boxes and common dialogs through a queue. A test creates a
 * guikit::DialogAnswers, pushes the answer a dialog is to take, opens that dialog as program code
 * would, and then checks both the result and the request recorded in Asked(). A dialog that finds
 * the queue empty is recorded too and gets a default result, so a test can leave answers out on
 * purpose. The overwrite decision and the translation of file filters for Qt are checked as plain
 * functions, with no dialog opened.
 */
#include <gtest/gtest.h>

#include "guikit/gui_kit.h"
#include "platform/user_dialogs.h"

namespace user_dialogs_tests {

TEST(UserDialogs, MessageBoxesAnswerFromTheQueueAndAreRecorded) {
    guikit::DialogAnswers answers;
    answers.Push(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Save to flash?", "WARNING", MB_YESNOCANCEL | MB_ICONEXCLAMATION), IDNO);
    // With the queue empty the result depends on the buttons: a lone OK button yields IDOK, while
    // the Yes/No box below yields IDCANCEL, a value neither of its buttons stands for. Callers
    // must not take "not IDNO" to mean yes.
    EXPECT_EQ(MessageBox(nullptr, "Didn't Find Any Module!!", "Error", MB_OK | MB_ICONHAND),
              IDOK); // empty queue
    EXPECT_EQ(AfxMessageBox("Enters the simulation mode!!", MB_YESNO), IDCANCEL);
    ASSERT_EQ(answers.Asked().size(), 3u);
    EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
    // Button set and icon share one flags word, so each is masked out before it is compared.
    EXPECT_EQ(answers.Asked()[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(answers.Asked()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(answers.Asked()[1].text, "Didn't Find Any Module!!");
    // AfxMessageBox takes no caption argument; the recorded one is supplied by the layer.
    EXPECT_EQ(answers.Asked()[2].caption, "Quillon-G");
    // Counts the second and third boxes, which found the queue empty; the first took IDNO.
    EXPECT_EQ(answers.Unanswered(), 2);
}

TEST(UserDialogs, CommonDialogsAnswerFromTheQueue) {
    guikit::DialogAnswers answers;
    UserDialogAnswer file;
    file.path = "/tmp/logo.bmp";
    // Only the path is filled in, and the dialog still ends with IDOK: a pushed answer counts as
    // accepted by default.
    answers.Push(file);
    CFileDialog open(TRUE, "bmp", nullptr, 0, "Bitmap (*.bmp)|*.bmp|All (*.*)|*.*||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "/tmp/logo.bmp");
    EXPECT_EQ(open.GetFileName(), "logo.bmp");
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::FileOpen);
    EXPECT_EQ(answers.Asked()[0].filter, "Bitmap (*.bmp)|*.bmp|All (*.*)|*.*||");

    UserDialogAnswer colour;
    colour.colour = RGB(1, 2, 3);
    answers.Push(colour);
    CColorDialog pick(RGB(9, 9, 9));
    ASSERT_EQ(pick.DoModal(), IDOK);
    EXPECT_EQ(pick.GetColor(), RGB(1, 2, 3));
    CColorDialog full(RGB(9, 9, 9), CC_FULLOPEN);
    // Nothing is queued, so the result is ignored; the request is recorded all the same, and
    // back() picks it because Asked() keeps growing through the test.
    full.DoModal();
    EXPECT_EQ(answers.Asked().back().flags, CC_FULLOPEN) << "the script sees the flags";

    CColorDialog cancelled(RGB(9, 9, 9)); // empty queue: cancelled, colour kept
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetColor(), RGB(9, 9, 9));

    UserDialogAnswer font;
    std::snprintf(font.font.lfFaceName, sizeof font.font.lfFaceName, "Courier");
    font.font.lfHeight = -20;
    answers.Push(font);
    CFontDialog fonts;
    ASSERT_EQ(fonts.DoModal(), IDOK);
    LOGFONT lf;
    fonts.GetCurrentFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "Courier");
    EXPECT_EQ(lf.lfHeight, -20);

    UserDialogAnswer folder;
    folder.path = "/srv/backup";
    answers.Push(folder);
    // The path goes in as the start folder and comes out as the choice, so the request must hold
    // the value from before the call.
    std::string path = "/start";
    EXPECT_TRUE(BrowseForFolder(nullptr, "Backup folder", &path));
    EXPECT_EQ(path, "/srv/backup");
    EXPECT_EQ(answers.Asked().back().folder, "/start");
    EXPECT_EQ(answers.Asked().back().kind, UserDialogRequest::Folder);
}

// A save dialog adds the default extension with one dot, given with its dot or without, only to a name
// without an extension; an open dialog keeps the chosen path.
TEST(UserDialogs, SaveDialogsAddTheDefaultExtensionWithOneDot) {
    // Each row gives the default extension, the name entered and the path expected. In
    // /tmp/dir.d/report the dot belongs to the directory, so the name still counts as having no
    // extension; an empty default adds nothing, not even a dot.
    const struct {
        const char* ext;
        const char* typed;
        const char* saved;
    } rows[] = {
        {".TXT", "/tmp/ModuleInfo", "/tmp/ModuleInfo.TXT"},
        {"TXT", "/tmp/ModuleInfo", "/tmp/ModuleInfo.TXT"},
        {".erom", "/tmp/name", "/tmp/name.erom"},
        {".TXT", "/tmp/All_FWHWInfo", "/tmp/All_FWHWInfo.TXT"},
        {".TXT", "/tmp/report.log", "/tmp/report.log"},
        {".TXT", "/tmp/dir.d/report", "/tmp/dir.d/report.TXT"},
        {"", "/tmp/plain", "/tmp/plain"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        guikit::DialogAnswers answers;
        UserDialogAnswer file;
        file.path = r.typed;
        answers.Push(file);
        CFileDialog save(FALSE, r.ext, nullptr, 0, "Text File(*.TXT)|*.TXT||");
        ASSERT_EQ(save.DoModal(), IDOK);
        EXPECT_EQ(save.GetPathName(), r.saved);
    }
    // The same kind of bare name with a default extension, but opened: no .bmp may be added.
    guikit::DialogAnswers answers;
    UserDialogAnswer file;
    file.path = "/tmp/pic";
    answers.Push(file);
    CFileDialog open(TRUE, ".bmp", nullptr, 0, "Bitmap File(*.bmp)|*.bmp||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "/tmp/pic");
}

// Only a save dialog given the overwrite flag asks before replacing a file; the script sees the flags.
TEST(UserDialogs, TheOverwritePromptComesOnlyWithItsFlag) {
    EXPECT_TRUE(FileDialogConfirmsOverwrite(FALSE, OFN_OVERWRITEPROMPT));
    // OFN_OVERWRITEPROMPT is bit 0x2: it is set in 0x80802 and clear in 0x801, whatever the other
    // bits are.
    EXPECT_TRUE(FileDialogConfirmsOverwrite(FALSE, 0x80802));
    EXPECT_FALSE(FileDialogConfirmsOverwrite(FALSE, 0x801));
    EXPECT_FALSE(FileDialogConfirmsOverwrite(FALSE, 0));
    EXPECT_FALSE(FileDialogConfirmsOverwrite(TRUE, OFN_OVERWRITEPROMPT));
    guikit::DialogAnswers answers;
    CFileDialog save(FALSE, ".bmp", nullptr, 0x801, "Bitmap File(*.bmp)|*.bmp||");
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::FileSave);
    // The whole word is compared, so the layer may not add flags of its own to the request.
    EXPECT_EQ(answers.Asked()[0].flags, 0x801u);
}

TEST(UserDialogs, WindowsFileFiltersShowTheirTextAsGiven) {
    // A Windows filter is a run of label|pattern pairs closed by an extra bar. A label that
    // already shows its patterns is kept, without repeating them; a bare one such as Presets gets
    // them in parentheses. Qt separates entries by ;; and patterns by spaces, so *.bmp;*.png
    // becomes *.bmp *.png.
    struct Case {
        const char* windows;
        const char* qt;
    };
    for (const Case c :
         {Case{"Pos File(*.csv)|*.csv||", "Pos File(*.csv)"},
          Case{"Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||", "Bitmap (*.bmp);;All Files (*.*)"},
          Case{"Presets|*.pst;*.pre||", "Presets (*.pst *.pre)"},
          Case{"Images (*.bmp;*.png)|*.bmp;*.png||", "Images (*.bmp *.png)"}})
        EXPECT_EQ(QtFileFilter(c.windows).toStdString(), c.qt) << c.windows;
}

} // namespace user_dialogs_tests
