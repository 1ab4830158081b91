// The Background Picture dialog against an emulated Halvard 4H with a picture store: the listed
// entries, Save's upload name, kind and packets by firmware date with the converter's bytes at the
// module, a replacement by letter case, the name limits, the setting block sends, Delete, Load, OK
// and Cancel, the failure messages, and pictures of the dialog and of the progress window.
#include <gtest/gtest.h>

#include <QListView>
#include <QTest>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>

#include "../common/temp_dir.h"
#include "../controlwnd/module_params_fixture.h"
#include "command_output.h"
#include "params/background_picture.h"
#include "params/background_picture_file.h"
#include "startup/progress_window.h"

namespace background_picture_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using controlwnd_test::kLink;

constexpr int kEnable = 1991, kList = 1448, kDelete = 1033, kLoad = 3, kSave = 1349;
const std::string kSingleName = "KV-Halvard-4H-BACKGROUND.osd";

std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes Converted(const std::string& path) {
    const std::vector<char> file = ReadFile(path);
    const auto header = background_picture::ReadBitmapHeader(file);
    return header ? background_picture::ConvertBitmapToPictureFile(file, *header).value_or(Bytes{}) : Bytes{};
}

// A picture file of w x h as the module would hold it.
Bytes PictureFile(int w, int h) {
    return background_picture::EmptyPictureFile(w, h);
}

class BackgroundPicture : public controlwnd_test::ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            boxes.push_back(r);
            if (onBox) onBox(r);
            UserDialogAnswer a;
            if (r.kind == UserDialogRequest::FileSave) {
                a.path = savePath;
                a.result = savePath.empty() ? IDCANCEL : IDOK;
            } else if (!answers.empty()) {
                a.result = answers.front();
                answers.pop_front();
            }
            return a;
        });
    }
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        ModuleParams::TearDown();
    }
    // The current module: a Halvard 4H of that firmware date with its picture store, output 0 of
    // 1920 x 1200, the background picture on.
    tmodule& Halvard(DWORD bios, const std::vector<std::string>& pictures = {}) {
        G_ProductMode = 2;
        tmodule& m = Module(17, bios);
        Window();
        m.B_OutputSize[0] = {1920, 1200};
        m.SetExtOutputWord(0x0201);
        store.ForgetFiles(0);
        for (const std::string& p : pictures)
            store.SetFile(0, p, PictureFile(4, 2));
        store.KeepPictureDirectory(0, kSingleName);
        store.ClearFileEvents();
        return m;
    }
    std::string Bitmap(const std::string& name, const std::string& size = "5x3") {
        const std::string path = dir.file(name);
        EXPECT_EQ(Output("convert -size " + size + " gradient:red-blue -type TrueColor BMP3:'" + path +
                         "' && echo ok"),
                  "ok\n");
        return path;
    }
    INT_PTR Run(const std::function<void(D_BackgroundPicture&)>& script) {
        D_BackgroundPicture d(nullptr);
        d.m_ID = 0;
        d.m_Options = d.m_SavedOptions = G_Module[kLink][0].ExtOutputWord();
        return guikit::RunModal(d, [&](CDialog& dlg) { script(static_cast<D_BackgroundPicture&>(dlg)); });
    }
    static std::vector<std::string> Listed(D_BackgroundPicture& d) {
        std::vector<std::string> names;
        for (int i = 0; i < d.m_FileList.GetItemCount(); ++i)
            names.push_back(d.m_FileList.GetItemText(i, 0));
        return names;
    }
    static void ClickRow(D_BackgroundPicture& d, int row) {
        QListView* view = d.GetDlgItem(kList)->GetWidget()->findChild<QListView*>();
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        guikit::ProcessEvents(20);
    }
    static bool Enabled(D_BackgroundPicture& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            if (b.kind == UserDialogRequest::MessageBox) out.push_back(b.text);
        return out;
    }
    std::vector<zolemu::FileEvent> Events(zolemu::FileEvent::Kind kind) {
        std::vector<zolemu::FileEvent> out;
        for (const auto& e : store.FileEvents())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    TempDir dir;
    std::string savePath;
    std::deque<int> answers;
    std::function<void(const UserDialogRequest&)> onBox;
};

// Save by firmware date: the upload name and packet size, the bytes the converter made, and the
// setting block sent twice (bit 0x200 cleared, then set) by single-picture firmware.
TEST_F(BackgroundPicture, SaveUploadsByFirmwareDate) {
    struct Case {
        DWORD bios;
        bool list;
        std::vector<size_t> packets;
    };
    std::vector<size_t> small(70, 1280);
    small.push_back(90008 - 70 * 1280);
    const Case cases[] = {
        {0x20110101, false, {65536, 90008 - 65536}}, {0x20110520, false, small}, {0x20110704, true, small}};
    for (const Case& c : cases) {
        tmodule& m = Halvard(c.bios);
        savePath = Bitmap("wide.bmp", "300x100");
        const Bytes expected = Converted(savePath);
        ASSERT_EQ(expected.size(), 90008u);
        store.ExpectPackets(expected.size(), c.packets[0]);
        const size_t before = store.UploadPackets().size();
        boxes.clear();
        emu.ClearRecords();
        Run([&](D_BackgroundPicture& d) {
            EXPECT_EQ(Enabled(d, kList), c.list);
            guikit::Click(&d, kSave);
            if (c.list) {
                EXPECT_EQ(Listed(d), (std::vector<std::string>{"wide.bmp"}));
            }
            guikit::Click(&d, IDCANCEL);
        });
        const std::string name = c.list ? "wide.bmp" : kSingleName;
        EXPECT_EQ(store.File(0, name), expected) << std::hex << c.bios;
        const auto packets = store.UploadPackets();
        EXPECT_EQ(std::vector<size_t>(packets.begin() + std::ptrdiff_t(before), packets.end()), c.packets)
            << std::hex << c.bios;
        EXPECT_EQ(Texts(), (std::vector<std::string>{"Save File Successful!!"}));
        EXPECT_EQ(m.ExtOutputWord(), 0x0201);
        // The two setting blocks reach the board (on single-picture firmware only).
        const auto sent = FramesOf([&](CZOL_Net& t) {
            BYTE block[24];
            std::copy_n(m.B_ExtOutput, 24, block);
            block[4] &= BYTE(~0x02);
            t.RUV_ANY(0, 24, block, 0);
        });
        const auto raw = Raw(emu);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::find(raw.begin(), raw.end(), sent[0]) != raw.end(), !c.list) << std::hex << c.bios;
    }
}

// A name differing from an entry only in letter case replaces that entry under the entry's name;
// entry 0 is never listed nor taken as existing; a directory of 3 disables Save.
TEST_F(BackgroundPicture, ReplacementByLetterCaseAndTheFullDirectory) {
    tmodule& m = Halvard(0x20120101, {"Photo.BMP"});
    savePath = Bitmap("photo.bmp");
    const Bytes expected = Converted(savePath);
    store.ExpectPackets(expected.size(), 1280);
    Run([&](D_BackgroundPicture& d) {
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Photo.BMP"}));
        guikit::Click(&d, kSave);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{"photo.bmp already exists. \nDo you want to replace it?",
                                                 "Save File Successful!!"}));
    ASSERT_EQ(Events(zolemu::FileEvent::Delete).size(), 1u);
    EXPECT_EQ(Events(zolemu::FileEvent::Delete)[0].name, "Photo.BMP");
    EXPECT_EQ(store.File(0, "Photo.BMP"), expected);
    EXPECT_FALSE(store.File(0, "photo.bmp"));
    EXPECT_EQ(m.ExtOutputWord(), 0x0201);

    // Entry 0's name is not "existing"; two pictures fill the directory.
    boxes.clear();
    savePath = Bitmap(kSingleName.substr(0, kSingleName.size() - 4) + ".bmp");
    store.SetFile(0, "Second.bmp", PictureFile(4, 2));
    store.KeepPictureDirectory(0, "KV-Halvard-4H-BACKGROUND.bmp");
    Run([&](D_BackgroundPicture& d) {
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Photo.BMP", "Second.bmp"}));
        EXPECT_EQ(d.m_nfile, 3);
        EXPECT_FALSE(Enabled(d, kSave));
        guikit::SaveScreenshot(&d, "background_picture_list");
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(BackgroundPicture, NameLimits) {
    Halvard(0x20120101);
    struct Case {
        std::string name;
        const char* message; // nullptr: uploaded
    };
    const Case cases[] = {{std::string(36, 'a') + ".bmp", nullptr},
                          {std::string(37, 'b') + ".bmp", "File name is too longer (limit 40 character)!!"},
                          {"caf\xC3\xA9.bmp", "File name must be printable ASCII characters!!"}};
    for (const Case& c : cases) {
        boxes.clear();
        savePath = Bitmap(c.name);
        store.ExpectPackets(Converted(savePath).size(), 1280);
        Run([&](D_BackgroundPicture& d) {
            guikit::Click(&d, kSave);
            guikit::Click(&d, IDCANCEL);
        });
        EXPECT_EQ(bool(store.File(0, c.name)), c.message == nullptr) << c.name;
        EXPECT_EQ(Texts(), (std::vector<std::string>{c.message ? c.message : "Save File Successful!!"}))
            << c.name;
    }
}

// Delete, Load and OK by m_Loaded; Cancel after a toggle sends the setting word of the opening.
TEST_F(BackgroundPicture, DeleteLoadOkAndCancel) {
    tmodule& m = Halvard(0x20120101, {"Big.bmp", "small.bmp"});
    store.SetFile(0, "Big.bmp", PictureFile(2000, 1300));
    store.KeepPictureDirectory(0, kSingleName);
    Run([&](D_BackgroundPicture& d) {
        EXPECT_FALSE(Enabled(d, kDelete));
        ClickRow(d, 0);
        EXPECT_EQ(d.m_SelectedName, "Big.bmp");
        EXPECT_EQ(d.m_Loaded, 0);
        EXPECT_EQ(d.m_Resolution.GetWindowText(), "Resolution :2000 x 1300");
        EXPECT_EQ(d.m_Size.GetWindowText(), "Size :7800000 Bytes");
        guikit::Click(&d, kLoad); // larger than the output: refused
        EXPECT_EQ(d.m_Loaded, 0);
        ClickRow(d, 1);
        guikit::Click(&d, kLoad);
        EXPECT_EQ(d.m_Loaded, 1);
        answers = {IDCANCEL};
        guikit::Click(&d, kDelete);
        answers = {IDOK};
        store.RefuseDeletes(1);
        guikit::Click(&d, kDelete);
        guikit::Click(&d, kDelete);
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Big.bmp"}));
        EXPECT_FALSE(Enabled(d, kDelete));
        ClickRow(d, 0);
        guikit::Click(&d, IDOK); // chosen, not shown: OK shows it
    });
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "The system has detected that the size of the picture (pixel) you have selected is "
                  "greater than the Halvard's output resolution. The system is unable to display the "
                  "background picture.",
                  "Load File Successful!!", "Are you sure delete 'small.bmp'?",
                  "Are you sure delete 'small.bmp'?", "small.bmp file delete failure",
                  "Are you sure delete 'small.bmp'?", "Delete File Successful!!"}));
    EXPECT_EQ(store.Loaded(), (std::vector<std::string>{"load small.bmp", "load Big.bmp"}));

    // Cancel after switching off: the block with the bit cleared, then the word of the opening.
    emu.ClearRecords();
    boxes.clear();
    Run([&](D_BackgroundPicture& d) {
        guikit::Click(&d, kEnable);
        EXPECT_FALSE(Enabled(d, kSave));
        EXPECT_FALSE(Enabled(d, kList));
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(m.ExtOutputWord(), 0x0201);
}

// Failure messages of Save: not a bitmap, a picture larger than the output (with the progress window
// on screen), an upload that fails.
TEST_F(BackgroundPicture, SaveFailures) {
    tmodule& m = Halvard(0x20110601);
    m.B_OutputSize[0] = {800, 600};
    const std::string text = dir.file("text.bmp");
    std::ofstream(text) << "not a bitmap at all";
    savePath = text;
    Run([&](D_BackgroundPicture& d) {
        guikit::SaveScreenshot(&d, "background_picture_single");
        guikit::Click(&d, kSave);
        savePath = Bitmap("big.bmp", "1000x700");
        answers = {IDCANCEL};
        onBox = [&](const UserDialogRequest& r) {
            if (r.caption == "WARNING" && G_pControlWnd->m_pProgress)
                guikit::SaveScreenshot(G_pControlWnd->m_pProgress, "background_picture_progress");
        };
        guikit::Click(&d, kSave);
        onBox = nullptr;
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "It isn't Bitmap !!...",
                  "The system has detected that the size of the picture (pixel) you have selected is "
                  "greater than the Halvard\u2019s output resolution. The system is unable to display the "
                  "background picture. Do you wish to continue?"}));
    EXPECT_TRUE(store.UploadPackets().empty());
    EXPECT_FALSE(G_pControlWnd->m_pProgress);
}

// The rest of the failure table: a refused upload, a replaced entry that cannot be deleted, and a
// picture the module cannot show (Load and OK).
TEST_F(BackgroundPicture, UploadDeleteAndShowFailures) {
    Halvard(0x20120101, {"Photo.bmp"});
    savePath = Bitmap("photo.bmp");
    Run([&](D_BackgroundPicture& d) {
        store.RefuseDeletes(1);
        guikit::Click(&d, kSave);
        savePath = Bitmap("other.bmp");
        store.ExpectPackets(Converted(savePath).size(), 1280);
        store.RefuseWriteData(1);
        guikit::Click(&d, kSave);
        ClickRow(d, 0);
        store.ForgetFiles(0); // listed, but gone from the module
        guikit::Click(&d, kLoad);
        ClickRow(d, 0);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{"photo.bmp already exists. \nDo you want to replace it?",
                                                 "Photo.bmp file delete failure", "Update failure!!",
                                                 "Load file failure", "Load file failure"}));
    EXPECT_FALSE(G_pControlWnd->m_pProgress);
}

// A directory count above 16 lists the 15 entries after the first that the block holds; names take
// all 40 bytes when they have no NUL.
TEST_F(BackgroundPicture, DirectoryCountAbove16) {
    Halvard(0x20120101);
    std::vector<uint8_t> directory(707, 0);
    directory[0] = 255;
    for (int i = 0; i < 16; ++i)
        std::memset(directory.data() + 1 + i * 44, 'A' + i, 40);
    model.SetMemory(0, 0x81, 255, 0, directory);
    Run([&](D_BackgroundPicture& d) {
        const auto listed = Listed(d);
        ASSERT_EQ(listed.size(), 15u);
        // Items go in at position 9: from the tenth on, each new one stands before the later ones.
        std::string order;
        for (const std::string& name : listed)
            order += name == std::string(40, name[0]) ? name[0] : '?';
        EXPECT_EQ(order, "BCDEFGHIJPONMLK");
        guikit::Click(&d, IDCANCEL);
    });
}

} // namespace
} // namespace background_picture_tests
