// The console binary against emulated modules, from start-up through detection, synchronisation,
// the "Latest" load and module initialisation to the creation of the control window; over a typed
// IP address and over a COM port that is a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "common/temp_dir.h"
#include "console_run_folders.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/crc16.h"
#include "scripted_console.h"
#include "trace_viewer.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"
#include "zolemu/serial_module.h"

namespace end_to_end_tests {

namespace {

namespace fs = std::filesystem;
using namespace scripted_console;
const char* const kControlWindowPoint = "W_ControlWnd Start";

// One emulated family-13 board at ID 0, not yet started.
struct Family13Board {
    Family13Board() {
        zolemu::ModuleSetup setup;
        setup.style = 13;
        setup.versionText = "N5.00.01 01/15/2009 M1.00.00 01/15/2009 ";
        model.SetModule(0, setup);
        model.SetBoard(0, 13);
        store.SetStyle(0, 13);
    }
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
};

// A big-endian module file of `size` bytes: its length, its CRC over the rest, then `body` and zeros.
std::vector<uint8_t> SealedFile(size_t size, const std::vector<uint8_t>& body = {}) {
    std::vector<uint8_t> f(size, 0);
    std::copy(body.begin(), body.end(), f.begin() + 4);
    f[0] = static_cast<uint8_t>(size >> 8);
    f[1] = static_cast<uint8_t>(size & 0xFF);
    const int crc = ctrl_zol::CRC16(f.data() + 4, static_cast<int>(size) - 4);
    f[2] = static_cast<uint8_t>(crc >> 8);
    f[3] = static_cast<uint8_t>(crc & 0xFF);
    return f;
}

// A network board with sub-IDs (family 13 with bit 0x80) at ID 0 that lists two family-13 modules
// behind it at IDs 1 and 2 (they answer as the board does), each module with a sealed Module.sys of
// the family's 263 bytes; not yet started.
struct Family13Chain {
    static constexpr int kModules = 3;
    Family13Chain() {
        zolemu::ModuleSetup board;
        board.style = 0x8D;
        board.versionText = "N5.00.01 01/15/2009 M1.00.00 01/15/2009 ";
        board.subModules = {{1, 13}, {2, 13}};
        model.SetModule(0, board);
        model.SetBoard(0, board.style);
        for (int id = 0; id < kModules; ++id) {
            store.SetStyle(id, id == 0 ? board.style : 13);
            store.SetFile(id, "Module.sys", SealedFile(263));
        }
    }
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
};

// A ZOL-8000 board (type 17, firmware of 2011) at ID 0 with two ZOL-8000s behind it at IDs 1 and 2, of
// sub-types 3, 5 and 4; each with a sealed Module.sys and a "Latest" whose output mode code is 2.
struct ZOL8000Chain {
    static constexpr int kModules = 3;
    ZOL8000Chain() {
        zolemu::ModuleSetup setup;
        setup.style = 17;
        setup.versionText =
            "N5.00.01 06/15/2011 M1.00.00 06/15/2011 O1.00.00 06/15/2011 U1.00.00 06/15/2011 ";
        const uint8_t subTypes[kModules] = {3, 5, 4};
        for (int id = 0; id < kModules; ++id) {
            setup.boardState = subTypes[id];
            setup.subModules.clear();
            if (id == 0) setup.subModules = {{1, 17}, {2, 17}};
            model.SetModule(id, setup);
            store.SetStyle(id, 17);
            store.SetFile(id, "Module.sys", SealedFile(164));
            store.SetFile(id, "Latest", SealedFile(104, {0, 100, 0, 2}));
        }
        model.SetBoard(0, 17);
    }
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
};

class EndToEnd : public ::testing::Test, public ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
    void Ini(const std::string& keys) {
        std::ofstream(data.path() + "/Korvane_ZOL/JRPInitialdata.ini") << "[AllDVI]\n" << keys;
    }
    // Runs the console with the script until it ends (at most 120 s); the exit status, -1 if killed.
    int Run(const std::string& script, const std::vector<std::pair<std::string, std::string>>& env) {
        return RunScripted(program.path(), data.path(), script, env, &log);
    }
    static bool HasSetmode(const std::vector<zolemu::ReceivedFrame>& frames, int id, int code) {
        for (const auto& f : frames)
            if (f.valid && f.id == id && f.group == ctrl_zol::kGroupShortVideo && !f.data.empty() &&
                f.data[0] == code)
                return true;
        return false;
    }

    std::string log;
};

TEST_F(EndToEnd, TypedAddressReachesTheControlWindow) {
    Family13Board board;
    zolemu::Emulator& emu = board.emu;
    ASSERT_TRUE(emu.Start());
    Ini("S_Use_nCommMode=1\n");

    ASSERT_EQ(Run(std::string("dialog 270 1\ndialog 271 1\ndialog 136 1\n") + kCloseControlWindow,
                  {{"QUILLON_DEFAULT_MODULE_IP", emu.Address()}}),
              kSeenExit)
        << log;
    EXPECT_TRUE(viewer->Has(kControlWindowPoint)) << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_EQ(log.find("box "), std::string::npos) << log;
    // The module had no "Latest": module initialisation sent it its output mode.
    EXPECT_TRUE(HasSetmode(emu.Frames(), 0, 2));
    emu.Stop();
}

// Group Reset (33105) from the control window's menu: the found module alone makes an old group (family
// 13), so Group Reset runs Module Reset on it, which sends the module its output mode once more.
TEST_F(EndToEnd, GroupResetFromTheMenuResetsTheFoundModule) {
    Family13Board board;
    zolemu::Emulator& emu = board.emu;
    ASSERT_TRUE(emu.Start());
    Ini("S_Use_nCommMode=1\n");
    const auto setModes = [&] {
        int n = 0;
        for (const auto& f : emu.Frames())
            n += f.valid && f.id == 0 && f.group == ctrl_zol::kGroupShortVideo && !f.data.empty() &&
                 f.data[0] == 2;
        return n;
    };
    const std::string dialogs = "dialog 270 1\ndialog 271 1\ndialog 136 1\n";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QUILLON_DEFAULT_MODULE_IP", emu.Address()}};

    ASSERT_EQ(Run(dialogs + kCloseControlWindow, env), kSeenExit) << log;
    const int plain = setModes();
    emu.ClearRecords();
    ASSERT_EQ(Run(dialogs + "window \" Korvane Quillon-G - \" command 33105\n" + kCloseControlWindow, env),
              kSeenExit)
        << log;
    EXPECT_NE(log.find("window  Korvane Quillon-G -  command 33105"), std::string::npos) << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_EQ(log.find("box "), std::string::npos) << log;
    EXPECT_GE(plain, 1);
    EXPECT_GT(setModes(), plain) << "Module Reset sent the output mode again";
    emu.Stop();
}

// Group Reset on a group of three family-13 modules behind one board (an old group): the output timing
// sends each member its output mode in member order, then each member in turn gets its Module.sys uploaded
// and a Module Reset, and nothing of the newer groups' steps (no "Latest" load, no "zm" text) follows.
TEST_F(EndToEnd, GroupResetOfThreeModulesBehindOneBoardRunsInMemberOrder) {
    Family13Chain chain;
    zolemu::Emulator& emu = chain.emu;
    ASSERT_TRUE(emu.Start());
    Ini("S_Use_nCommMode=1\n");
    const std::string dialogs = "dialog 270 1\ndialog 271 1\ndialog 136 1\n";
    const std::string reset = "window \" Korvane Quillon-G - \" command 33105\n";
    // Exit: the flash question answered No.
    ASSERT_EQ(Run(dialogs + "box IDNO\n" + reset + kCloseControlWindow,
                  {{"QUILLON_DEFAULT_MODULE_IP", emu.Address()}}),
              kSeenExit)
        << log;
    EXPECT_NE(log.find("window  Korvane Quillon-G -  command 33105"), std::string::npos) << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_TRUE(viewer->Has("G 1 Tol module 3  (1,1)\t  (2,1)\t  (3,1)\t")) << "one group of the three";

    const std::vector<zolemu::ReceivedFrame> frames = emu.Frames();
    const auto setmode = [&](size_t i, int id) {
        const auto& f = frames[i];
        return f.valid && !f.rawData && f.id == id && f.group == ctrl_zol::kGroupShortVideo &&
               f.data.size() == 1 && f.data[0] == 2;
    };
    const auto moduleSysWrite = [&](size_t i, int id) {
        const auto& f = frames[i];
        static const std::string name = "Module.sys";
        return f.valid && !f.rawData && f.id == id && f.group == ctrl_zol::kGroupExtended &&
               f.data.size() >= 3 + name.size() && f.data[0] == 0x10 && f.data[1] == 0 &&
               std::string(f.data.end() - static_cast<std::ptrdiff_t>(name.size()), f.data.end()) == name;
    };
    // The output timing: the three output modes with nothing but each member's colour key between them.
    size_t start = frames.size();
    for (size_t i = 0; i + 4 < frames.size() && start == frames.size(); ++i)
        if (setmode(i, 0) && setmode(i + 2, 1) && setmode(i + 4, 2) && frames[i + 1].id == 0 &&
            frames[i + 3].id == 1)
            start = i;
    ASSERT_LT(start, frames.size()) << "the output modes of 0, 1, 2";
    // The members, in member order: its Module.sys and then its Module Reset (its output mode
    // again); every frame of a member's turn goes to that member.
    size_t at = start + 5;
    for (int id = 0; id < Family13Chain::kModules; ++id) {
        SCOPED_TRACE("member ID " + std::to_string(id));
        while (at < frames.size() && !moduleSysWrite(at, id))
            ++at;
        ASSERT_LT(at, frames.size()) << "Module.sys uploaded";
        size_t again = at;
        while (again < frames.size() && !setmode(again, id))
            ++again;
        ASSERT_LT(again, frames.size()) << "Module Reset sent the output mode";
        for (size_t i = at; i < again; ++i)
            EXPECT_TRUE(frames[i].rawData || frames[i].id == id) << "frame " << i;
        at = again;
    }
    const auto events = chain.store.FileEvents();
    for (int id = 0; id < Family13Chain::kModules; ++id)
        EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                                [&](const zolemu::FileEvent& e) {
                                    return e.kind == zolemu::FileEvent::Write && e.id == id &&
                                           e.name == "Module.sys" && e.done;
                                }))
            << "ID " << id;
    // An old group loads no "Latest" and sends no "zm" text.
    EXPECT_TRUE(chain.store.Loaded().empty());
    EXPECT_TRUE(chain.store.Texts().empty());
    EXPECT_EQ(log.find("Initialing Module Error"), std::string::npos) << log;
    emu.Stop();
}

// Group Reset on a group of three current-firmware ZOL-8000s behind one board: no output mode is sent;
// member by member, in member order, its Module.sys is uploaded and its "Latest" saved; then the group
// is told to load "Latest", and only the member with the highest sub-type (ID 1) is probed until it
// answers; the output-mode pass sends nothing (no "zm" text).
TEST_F(EndToEnd, GroupResetOfThreeZOL8000sSavesLoadsLatestAndWaitsForTheHighestSubType) {
    ZOL8000Chain chain;
    zolemu::Emulator& emu = chain.emu;
    ASSERT_TRUE(emu.Start());
    Ini("S_Use_nCommMode=1\n");
    ASSERT_EQ(Run("dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n"
                  "window \" Korvane Quillon-G - \" command 33105\n" +
                      std::string(kCloseControlWindow),
                  {{"QUILLON_DEFAULT_MODULE_IP", emu.Address()}}),
              kSeenExit)
        << log;
    EXPECT_NE(log.find("window  Korvane Quillon-G -  command 33105"), std::string::npos) << log;
    EXPECT_TRUE(viewer->Has("G 1 Tol module 3  (1,1)\t  (2,1)\t  (3,1)\t")) << "one group of the three";

    const std::vector<zolemu::ReceivedFrame> frames = emu.Frames();
    const auto write = [&](size_t i, int id, const std::string& name) {
        const auto& f = frames[i];
        return f.valid && !f.rawData && f.id == id && f.group == ctrl_zol::kGroupExtended &&
               f.data.size() >= 5 + name.size() && f.data[0] == 0x10 && f.data[1] == 0 &&
               std::string(f.data.end() - static_cast<std::ptrdiff_t>(name.size()), f.data.end()) == name;
    };
    const std::string load = "zp 010000 l \"Latest\"";
    size_t broadcast = frames.size();
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        if (f.valid && f.id == 15 && f.group == ctrl_zol::kGroupText && f.data.size() > load.size() &&
            std::string(f.data.begin() + 1, f.data.begin() + 1 + static_cast<std::ptrdiff_t>(load.size())) ==
                load) {
            EXPECT_EQ(broadcast, frames.size()) << "one load of the group";
            broadcast = i;
        }
    }
    ASSERT_LT(broadcast, frames.size()) << "the group's load of \"Latest\"";
    // The members, walked back from the load: member 2's Module.sys and "Latest", member 1's before, then
    // member 0's.
    size_t at = broadcast;
    for (int id = ZOL8000Chain::kModules - 1; id >= 0; --id) {
        SCOPED_TRACE("member ID " + std::to_string(id));
        while (at > 0 && !write(at, id, "Latest"))
            --at;
        ASSERT_TRUE(write(at, id, "Latest")) << "its \"Latest\" saved";
        while (at > 0 && !write(at, id, "Module.sys"))
            --at;
        ASSERT_TRUE(write(at, id, "Module.sys")) << "its Module.sys uploaded before";
    }
    for (size_t i = at; i < broadcast; ++i) {
        const auto& f = frames[i];
        EXPECT_FALSE(f.valid && f.group == ctrl_zol::kGroupShortVideo && !f.data.empty() && f.data[0] < 0x80)
            << "no output mode in frame " << i;
    }
    // The wait: the probes after the load go to ID 1 alone, and it answered the first.
    std::vector<int> probed;
    for (size_t i = broadcast + 1; i < frames.size(); ++i) {
        const auto& f = frames[i];
        if (f.valid && !f.rawData && f.group == ctrl_zol::kGroupExtended && f.data.size() == 1 &&
            f.data[0] == 0x6D)
            probed.push_back(f.id);
    }
    EXPECT_EQ(probed, std::vector<int>{1});
    const auto texts = chain.store.Texts();
    EXPECT_EQ(
        std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("zm", 0) == 0; }),
        0);
    EXPECT_EQ(log.find("Initialing Module Error"), std::string::npos) << log;
    emu.Stop();
}

// Cancel in the detection report deletes the run's mirror (the Temporary folder's link folder) and
// nothing else: the other links' mirrors stay, and nothing is deleted through a link out of the
// data root.
TEST_F(EndToEnd, CancelledDetectionDeletesOnlyTheRunMirrorInsideTheDataRoot) {
    Family13Board board;
    zolemu::Emulator& emu = board.emu;
    ASSERT_TRUE(emu.Start());
    Ini("S_Use_nCommMode=1\n");
    const std::string temporary = data.path() + "/Korvane_ZOL/Temporary";
    const std::string run = "/IP" + emu.Address();
    const std::string script = "dialog 270 1\ndialog 271 1\ndialog 136 2\n";
    const auto put = [](const std::string& file) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << "x";
    };

    put(temporary + "/COM_2/ZOLD2_1/Latest");
    put(temporary + run + "/stale");
    ASSERT_EQ(Run(script, {{"QUILLON_DEFAULT_MODULE_IP", emu.Address()}}), kSeenExit) << log;
    EXPECT_NE(log.find("dialog 136"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(temporary + run)) << "the run's mirror is deleted";
    EXPECT_TRUE(fs::exists(temporary + "/COM_2/ZOLD2_1/Latest")) << "another link's mirror stays";

    // Temporary as a link out of the data root: the run's mirror lies outside and stays.
    TempDir outside;
    fs::remove_all(temporary);
    fs::create_directory_symlink(outside.path(), temporary);
    put(outside.path() + run + "/keep");
    ASSERT_EQ(Run(script, {{"QUILLON_DEFAULT_MODULE_IP", emu.Address()}}), kSeenExit) << log;
    EXPECT_NE(log.find("dialog 136"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(outside.path() + run + "/keep"));
    emu.Stop();
}

// A group preset saved from the Option panel's Save File and loaded back through its Load File: the
// group dialog takes the typed name, the module stores the group's file, the Load dialog lists it and
// the module loads its own copy.
TEST_F(EndToEnd, AGroupPresetSavedFromThePanelLoadsBack) {
    Family13Board board;
    zolemu::Emulator& emu = board.emu;
    ASSERT_TRUE(emu.Start());
    Ini("S_Use_nCommMode=1\n");
    const std::string dialogs = "dialog 270 1\ndialog 271 1\ndialog 136 1\n";
    const std::string save = "window \" Option\" command 1036\ndialog 332 text 1272 Evening\ndialog 332 1\n";
    const std::string load =
        "window \" Option\" command 1035\ndialog 332 pick 1448 Evening.GP1\ndialog 332 1\n";

    ASSERT_EQ(
        Run(dialogs + save + load + kCloseControlWindow, {{"QUILLON_DEFAULT_MODULE_IP", emu.Address()}}),
        kSeenExit)
        << log;
    EXPECT_NE(log.find("window  Option command 1036\ndialog 332"), std::string::npos) << log;
    EXPECT_NE(log.find("window  Option command 1035\ndialog 332"), std::string::npos) << log;
    EXPECT_NE(log.find("dialog 332 pick 1448 Evening.GP1\n"), std::string::npos)
        << "the saved file is listed\n"
        << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_EQ(log.find("box "), std::string::npos) << log;
    const std::vector<std::string> ops = FileOps(emu);
    const auto stored = std::find(ops.begin(), ops.end(), "0 Evening.GP1");
    ASSERT_NE(stored, ops.end()) << "the module stores the group's file";
    EXPECT_EQ(std::count(stored, ops.end(), "1 Evening.GP1"), 1) << "then loads its own copy";
    EXPECT_EQ(std::count(ops.begin(), stored, "1 Evening.GP1"), 0);

    // The stored file: its length word and CRC-16/ARC over the bytes from 4, computed here.
    const auto file = board.store.File(0, "Evening.GP1");
    ASSERT_TRUE(file.has_value());
    ASSERT_GT(file->size(), 4u);
    EXPECT_EQ(size_t(((*file)[0] << 8) | (*file)[1]), file->size());
    unsigned crc = 0;
    for (size_t k = 4; k < file->size(); ++k) {
        crc ^= (*file)[k];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    EXPECT_EQ(crc, unsigned(((*file)[2] << 8) | (*file)[3]));
    emu.Stop();
}

// A module preset saved from the Option panel's Save File once group view is off (32916), and in the
// next session loaded through Load File by a click on its thumbnail: the module preset dialog, on PC
// files, writes the preset into the data folder, nothing goes to the module, and the load sends the
// module its image windows again.
TEST_F(EndToEnd, AModulePresetSavedFromThePanelLoadsBackInTheNextSession) {
    Family13Board board;
    zolemu::Emulator& emu = board.emu;
    ASSERT_TRUE(emu.Start());
    Ini("S_Use_nCommMode=1\n");
    const std::string start = "dialog 270 1\ndialog 271 1\ndialog 136 1\n"
                              "window \" Korvane Quillon-G - \" command 32916\n";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QUILLON_DEFAULT_MODULE_IP", emu.Address()}};
    const auto windowFrames = [&] {
        int n = 0;
        for (const auto& f : emu.Frames())
            n += f.valid && f.id == 0 && f.group == ctrl_zol::kGroupWindowPosition;
        return n;
    };

    ASSERT_EQ(Run(start + "window \" Option\" command 1036\ndialog 249 text 1272 Morning\ndialog 249 1\n" +
                      kCloseControlWindow,
                  env),
              kSeenExit)
        << log;
    EXPECT_NE(log.find("window  Option command 1036\ndialog 249"), std::string::npos) << log;
    EXPECT_EQ(log.find("box "), std::string::npos) << log;
    const std::string file = data.path() + "/Korvane_ZOL/Morning.N0D";
    ASSERT_TRUE(fs::exists(file)) << log;
    EXPECT_GT(fs::file_size(file), 0u);
    for (const std::string& op : FileOps(emu))
        EXPECT_NE(op.rfind("0 ", 0), 0u) << op;
    const int saved = windowFrames();

    emu.ClearRecords();
    ASSERT_EQ(Run(start + "window \" Option\" command 1035\ndialog 249 press 1271 20 20\ndialog 249 1\n" +
                      kCloseControlWindow,
                  env),
              kSeenExit)
        << log;
    EXPECT_NE(log.find("window  Option command 1035\ndialog 249"), std::string::npos) << log;
    EXPECT_EQ(log.find("box "), std::string::npos) << log;
    EXPECT_GT(windowFrames(), saved) << "the load sends the preset's windows";
    emu.Stop();
}

// CRC-16/ARC, written here to check the console's files.
unsigned Arc(const std::vector<uint8_t>& bytes, size_t from) {
    unsigned crc = 0;
    for (size_t k = from; k < bytes.size(); ++k) {
        crc ^= bytes[k];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// A big-endian System.agi naming module 0 (type 13) of the link at `ip` in group 0: length, CRC of
// bytes 4 on, the 103-byte header, one 14-byte member; `tag` changes the CRC.
std::vector<uint8_t> OneMemberAgi(uint32_t ip, uint8_t tag) {
    std::vector<uint8_t> image(4 + 103 + 14, 0);
    image[0] = uint8_t(image.size() >> 8);
    image[1] = uint8_t(image.size());
    image[4 + 1] = 103;
    image[4 + 2] = 1; // one group
    image[4 + 3] = 1; // of one member
    const uint8_t member[14] = {
        0, 14, 1, 0,  uint8_t(ip >> 24), uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip), 0, 0,
        0, 13, 0, tag};
    for (size_t k = 0; k < sizeof member; ++k)
        image[4 + 103 + k] = member[k];
    const unsigned crc = Arc(image, 4);
    image[2] = uint8_t(crc >> 8);
    image[3] = uint8_t(crc);
    return image;
}

// Restore Module Information (33034) from the control window's menu: the Check Module Information
// dialog finds the module's backup in the default backup folder, Restore uploads it and burns it,
// tells the link, and the program ends as its message says (exit status 34; the script never closes
// the window).
TEST_F(EndToEnd, RestoreModuleInformationUploadsTheBackupAndEndsTheProgram) {
    Family13Board board;
    zolemu::Emulator& emu = board.emu;
    ASSERT_TRUE(emu.Start());
    Ini("S_Use_nCommMode=1\n");
    const std::string address = emu.Address();
    uint32_t ip = 0;
    for (size_t at = 0, part = 0; part < 4; ++part) {
        const size_t dot = address.find('.', at);
        ip = ip << 8 | uint32_t(std::stoi(address.substr(at, dot - at)));
        at = dot + 1;
    }
    const std::string backup = data.path() + "/Korvane_ZOL/Backup/IP" + address + "/ZOLD1_1/";
    fs::create_directories(backup);
    const auto put = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(backup + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // The module's System.agi and its backup's differ: the check lists the module as abnormal.
    board.store.SetFile(0, "System.agi", OneMemberAgi(ip, 1));
    const std::vector<uint8_t> agi = OneMemberAgi(ip, 2);
    const std::vector<uint8_t> show = {0, 8, 0, 0, 5, 6, 7, 8};
    put("System.agi", agi);
    put("Show.N0D", show);
    if (const auto sys = board.store.File(0, "Module.sys")) put("Module.sys", *sys);
    board.store.ClearFileEvents();

    // The new member noted, then No to the start-up check's offer of the backup: the restore is the
    // operator's, from the menu.
    ASSERT_EQ(Run(std::string("dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDOK\nbox IDNO\n") +
                      "window \" Korvane Quillon-G - \" command 33034\ndialog 425 2048\n",
                  {{"QUILLON_DEFAULT_MODULE_IP", address}}),
              kSeenExit)
        << log;
    EXPECT_NE(log.find("Information is different from the backup data. Use the backup data instead?"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("window  Korvane Quillon-G -  command 33034\ndialog 425"), std::string::npos) << log;
    EXPECT_NE(log.find("box WARNING: Information restore Successfully, \\nPlease\\n 1.Reboot Module.\\n "
                       "2.Restart Quillon-G."),
              std::string::npos)
        << log;
    std::vector<std::string> written;
    bool burned = false;
    for (const auto& e : board.store.FileEvents()) {
        if (e.kind == zolemu::FileEvent::Write && e.id == 0) written.push_back(e.name);
        if (e.kind == zolemu::FileEvent::Burn && e.id == 0) burned = true;
    }
    EXPECT_NE(std::find(written.begin(), written.end(), "System.agi"), written.end()) << log;
    EXPECT_NE(std::find(written.begin(), written.end(), "Show.N0D"), written.end()) << log;
    EXPECT_TRUE(burned);
    EXPECT_EQ(board.store.File(0, "System.agi"), agi);
    EXPECT_EQ(board.store.File(0, "Show.N0D"), show);
    const std::vector<std::string> texts = board.store.Texts();
    const auto zf = std::find(texts.begin(), texts.end(), "zf 000000 0");
    ASSERT_NE(zf, texts.end());
    EXPECT_NE(std::find(zf, texts.end(), "zp 000000 l \"Latest\""), texts.end());
    EXPECT_TRUE(fs::exists(backup + "Show.N0D")) << "the backup stays";
    emu.Stop();
}

TEST_F(EndToEnd, ComPortReachesTheControlWindow) {
    zolemu::SerialModuleOptions options;
    options.baud = 0; // every rate
    zolemu::SerialModule line(options);
    zolemu::ChainModule module;
    module.id = 0;
    module.style = 9;
    line.AddModule(module);
    line.SetMaster(0);
    const std::string pty = line.OpenSerial();
    ASSERT_FALSE(pty.empty());
    Ini("S_Use_nCommMode=3\nS_Use_nCOM=0\n");

    ASSERT_EQ(Run(std::string("dialog 270 1\ndialog 136 1\n") + kCloseControlWindow, {{"QUILLON_COM1", pty}}),
              kSeenExit)
        << log;
    EXPECT_TRUE(viewer->Has(kControlWindowPoint)) << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_EQ(log.find("box "), std::string::npos) << log;
    line.Stop();
}

} // namespace

} // namespace end_to_end_tests
