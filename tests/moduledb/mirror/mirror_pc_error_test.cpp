// A PC-side error during a download into the mirror never deletes files on the module: a mirror folder
// that cannot be created, a read-only or full file system and a file-size limit end the download with
// failure and leave every module file in place. A name the PC refuses is still deleted on the module.
// The file-system cases run in a child process with a tmpfs of its own mount namespace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "ctrl_zol/outside_window.h"
#include "mirror_fixture.h"
#include "moduledb/mirror/mirror_download.h"

namespace mirror_test::mirror_pc_error_tests {
namespace {

// Makes the PC side of a download fail in different ways and checks what happens to the files on
// the module. The PcError tests run in this process on the fixture's link, with a blocked data
// root, refused names or symbolic links. For a broken file system DownloadOnTmpfs() forks;
// ChildDownload() mounts a tmpfs, sets up its own link and emulator, lets the case's prepare
// function do the damage, and then downloads. The child reports through a pipe, and the parent
// turns those lines into an Outcome.
constexpr int kId = 2;
constexpr int kChildLink = 3;
constexpr int kType = 17;
// layout1.GP1 is the file at risk: the module is in group 2, and a grouped download that succeeds
// deletes presets of other groups. Its survival shows that the tidying deleted nothing.
const std::vector<std::string> kModuleFiles = {"A.GP2", "Latest", "Module.sys", "layout1.GP1"};

// Module 2 of type 17 on a grouped link, its files in group 2 (".GP2") and one in group 1.
void FillModule(zolemu::FlashStore& store) {
    for (const std::string& name : kModuleFiles)
        store.SetFile(kId, name, HeaderFile(120, static_cast<uint8_t>(name[0])));
}

class PcError : public MirrorLink {
  protected:
    // Declares and fills the module itself, so a test that calls this prepares just the PC side.
    // Returns 1 for a complete download and 0 for a failed one.
    int Run() {
        tmodule& m = Module(kId, kType, 0x20090101, 3);
        m.B_GroupIndex[0] = 1;
        FillModule(*store);
        int count = -1;
        return GetModulePresetInfo(kLink, kId, 0, kType, nullptr, &count);
    }
};

// The lines a trace viewer of this test's own runtime folder receives.
class TraceLines {
  public:
    TraceLines() {
        // Set before the listener is created, so that it comes up in this test's fresh folder and
        // not in that of the user's session.
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
        viewer_ = std::make_unique<ctrl_zol::OutsideWindowListener>(
            "TRACE  DATA  COMMAND", [this](uint32_t, const std::vector<uint8_t>& data) {
                int32_t n = 0;
                if (data.size() >= 4) std::memcpy(&n, data.data(), 4);
                // The first four bytes give the text length. A negative one counts as 0 and one
                // too large is cut to the bytes present: length 10 in a 9-byte message gives 5
                // characters.
                const size_t length = std::min<size_t>(static_cast<size_t>(std::max(n, 0)), data.size() - 4);
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.emplace_back(reinterpret_cast<const char*>(data.data() + 4), length);
                return 1;
            });
    }
    ~TraceLines() {
        // The listener is removed by hand because members are destroyed in reverse order: lines_
        // and mutex_ would otherwise be gone while its callback could still use them.
        viewer_.reset();
        unsetenv("XDG_RUNTIME_DIR");
    }
    bool Listening() const { return viewer_->IsListening(); }
    // The first line holding every part, waiting up to two seconds for it.
    std::string Find(const std::vector<std::string>& parts) {
        for (int wait = 0; wait < 200; ++wait) {
            {
                // The inner block releases the lock before the sleep, so the callback can add
                // lines between two searches.
                std::lock_guard<std::mutex> lock(mutex_);
                for (const std::string& line : lines_)
                    if (std::all_of(parts.begin(), parts.end(),
                                    [&](const std::string& p) { return line.find(p) != std::string::npos; }))
                        return line;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

  private:
    TempDir folder_;
    std::unique_ptr<ctrl_zol::OutsideWindowListener> viewer_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(PcError, AMirrorFolderBelowAPlainFileDeletesNothing) {
    // A plain file in the path stops folder creation even for root, which permission bits would
    // not.
    WritePc(dir_.file("plain"), {1, 2, 3});
    G_DataRoot = dir_.file("plain") + "/root"; // ENOTDIR for every folder below
    TraceLines trace;
    ASSERT_TRUE(trace.Listening());
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(trace.Find({"Mirror folder " + G_DataRoot, "cannot be created"}), "");
    EXPECT_TRUE(FileOps(2).empty());
    EXPECT_TRUE(FileOps(1).empty()) << "nothing is read either";
    EXPECT_EQ(store->FileNames(kId).size(), kModuleFiles.size());
    for (const std::string& name : kModuleFiles)
        EXPECT_TRUE(store->File(kId, name)) << name;
}

TEST_F(PcError, NamesThePcRefusesAreDeletedOnTheModuleAndTheRestIsMirrored) {
    tmodule& m = Module(kId, kType, 0x20090101, 3);
    m.B_GroupIndex[0] = 1;
    store->SetFile(kId, "A.GP2", HeaderFile(120, 1));
    // Last in the listing: the emulator's listing steps by position, so a deletion must not shift it.
    store->SetFile(kId, "what:?.GP2", HeaderFile(120, 2));
    store->SetFile(kId, "CON.GP2", HeaderFile(120, 4)); // unsafe here, but a Windows PC stores it: kept
    int count = -1;
    ASSERT_EQ(GetModulePresetInfo(kLink, kId, 0, kType, nullptr, &count), 1);
    // A Windows file name cannot contain a colon or a question mark, so this file could never be
    // mirrored and is removed. The call still succeeds.
    EXPECT_EQ(FileOps(2), (std::vector<std::string>{"what:?.GP2"}));
    EXPECT_EQ(store->FileNames(kId), (std::vector<std::string>{"A.GP2", "CON.GP2"}));
    const std::string folder = Folder(kType, kId);
    EXPECT_EQ(ReadPc(folder + "A.GP2"), *store->File(kId, "A.GP2"));
}

TEST_F(PcError, ALinkInTheMirrorIsNeverWrittenThrough) {
    TempDir outside;
    const std::string target = outside.file("target");
    const Bytes before = {9, 9, 9};
    WritePc(target, before);
    const std::string folder = Folder(kType, kId);
    fs::create_directories(folder);
    // The link has the very name of a file to be mirrored. A plain open for writing would follow
    // it and overwrite the target outside.
    fs::create_symlink(target, folder + "A.GP2");
    EXPECT_EQ(Run(), 0) << "the file cannot be saved in place of the link";
    EXPECT_EQ(ReadPc(target), before);
    EXPECT_TRUE(fs::is_symlink(folder + "A.GP2"));
    ASSERT_FALSE(progress.errors.empty());
    EXPECT_EQ(progress.errors.back(), "E:" + folder + "A.GP2\nUnable to save file.");
}

TEST_F(PcError, AStalePartFileOrALinkNamedLikeOneIsReplacedNotFollowed) {
    TempDir outside;
    const std::string target = outside.file("target");
    const Bytes before = {7, 7};
    WritePc(target, before);
    const std::string folder = Folder(kType, kId);
    fs::create_directories(folder);
    fs::create_symlink(target, folder + "A.GP2.part");
    // Twenty left-over bytes: if they were appended to instead of replaced, the 120-byte Latest
    // would come out with 140.
    WritePc(folder + "Latest.part", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ReadPc(target), before);
    EXPECT_EQ(ReadPc(folder + "A.GP2"), *store->File(kId, "A.GP2"));
    EXPECT_EQ(ReadPc(folder + "Latest"), *store->File(kId, "Latest"));
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_NE(e.path().extension(), ".part") << e.path();
}

// What a download in the child saw: its result and the module's files and delete operations afterwards.
struct Outcome {
    // Stays -1 if the child sends no result line, so that is not mistaken for a failed download,
    // which gives 0.
    int result = -1;
    std::vector<std::string> files, deletes;
    std::string error;
};

// The child: a private mount namespace, a tmpfs at mountPoint as data root, prepare() to break it, then
// the download against an emulated module. One line per fact goes back through fd.
[[noreturn]] void ChildDownload(int fd, const std::string& mountPoint, const char* options,
                                const std::function<std::string(const std::string&)>& prepare) {
    // Writes straight to the pipe, because the _exit() calls below flush no buffered streams.
    auto say = [fd](const std::string& line) {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t n = write(fd, text.data(), text.size());
    };
    // The order matters: a new mount namespace first, then propagation switched off for the whole
    // tree, then the tmpfs. Without the second step the mount could spread to the parent's
    // namespace. The steps need mount rights, and a refusal goes back as an error line.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("quillon-test", mountPoint.c_str(), "tmpfs", 0, options) != 0) {
        say(std::string("error mount namespace: ") + std::strerror(errno));
        _exit(1);
    }
    // One level below the mount point, because Fill() puts its files beside the data root and
    // RemountReadOnly() takes the root's parent as the mount point.
    const std::string root = mountPoint + "/root";
    fs::create_directories(root + G_TempFolder);
    G_DataRoot = root;
    G_CommMode = 1;
    G_LinkAddressText[kChildLink] = "127.0.0.9";
    ProgressLog progress;
    G_pStartupProgress = &progress;
    // Created after the fork, because threads started in the parent do not exist in the child.
    zolemu::Emulator emu;
    zolemu::ModuleModel model(emu);
    zolemu::FlashStore store(emu, model);
    if (!emu.Start()) {
        say("error emulator");
        _exit(1);
    }
    CZOL_Net& net = G_ZOLNet[kChildLink];
    net.m_IP = emu.Address();
    if (!net.m_DataSocket.Connect(net.m_IP.c_str(), ctrl_zol::kDataPort)) {
        say("error connect");
        _exit(1);
    }
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.m_DataSocket.StartThread(&net);
    net.m_LinkMode = 1;
    net.m_IsOnline = 1;
    emu.WaitDataConnection(kWaitMs);
    net.m_Style[kId] = kType;
    net.m_BIOSver[kId] = 0x20090101;
    net.m_BoardClass[kId] = 3;
    G_MasterID[kChildLink] = kId;
    store.SetStyle(kId, kType);
    store.SetWindowBase(kId, 0x10000);
    tmodule& m = G_Module[kChildLink][kId];
    m.I_Style = kType;
    m.B_SubIdCount = 1;
    m.B_SubIdMask = 1;
    m.B_GroupIndex[0] = 1;
    FillModule(store);

    G_V.G_nCom = kChildLink;
    std::string folder;
    GetModuleTempFolder(kType, kId, 0, &folder);
    G_V.G_nCom = 0;
    // Comes last before the download, since it breaks the file system or the process limits that
    // the setup above relies on. An empty string means the damage was done; other text is the
    // reason it was not.
    if (const std::string failed = prepare(folder); !failed.empty()) {
        say("error " + failed);
        _exit(1);
    }
    int count = -1;
    say("result " + std::to_string(GetModulePresetInfo(kChildLink, kId, 0, kType, nullptr, &count)));
    for (const std::string& name : store.FileNames(kId))
        say("file " + name);
    for (const auto& f : emu.Frames())
        if (f.valid && f.data.size() >= 5 && f.data[0] == 0x10 && f.data[1] == 2) {
            const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
            say("delete " + std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(n)));
        }
    _exit(0);
}

Outcome DownloadOnTmpfs(const char* options, const std::function<std::string(const std::string&)>& prepare) {
    Outcome out;
    // The folder belongs to the parent and outlives the child. The tmpfs mounted on it exists in
    // the child's namespace and goes away with that.
    TempDir mountPoint;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        out.error = "pipe";
        return out;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        ChildDownload(pipeFds[1], mountPoint.path(), options, prepare);
    }
    // The parent must drop its copy of the write end, or read() would never report the end of the
    // data once the child has gone.
    close(pipeFds[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        // Computed again in each round, so the 60 seconds limit the whole run and not a single
        // wait. A poll that times out or is interrupted comes back here.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            kill(child, SIGKILL);
            out.error = "the child did not finish";
            break;
        }
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Split at the first space: file A.GP2 gives the word file and the value A.GP2.
        const std::string word = line.substr(0, line.find(' '));
        const std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
        if (word == "result") out.result = std::stoi(rest);
        if (word == "file") out.files.push_back(rest);
        if (word == "delete") out.deletes.push_back(rest);
        if (word == "error") out.error = rest;
    }
    // A reason sent by the child, or the timeout, is kept; the exit status is reported when there
    // is neither.
    if (out.error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        out.error = "the child ended with status " + std::to_string(status);
    return out;
}

// Fills the file system: files until no inode is left (inodes) or one file until no block is left.
std::string Fill(const std::string& root, bool inodes) {
    const std::string at = root + "/../fill";
    if (inodes) {
        for (int i = 0; i < 100000; ++i) {
            const int fd = open((at + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            // ENOSPC is the wanted state and gives the empty string; a different error means the
            // case could not be set up. With nr_inodes=64 it comes before the 64th file.
            if (fd < 0) return errno == ENOSPC ? "" : std::strerror(errno);
            close(fd);
        }
        return "the inodes never ran out";
    }
    const int fd = open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return std::strerror(errno);
    // With size=256k there is room for at most 64 such blocks, so the loop limit just stops a run
    // on a file system that does not fill up.
    const std::vector<char> block(4096, 1);
    for (int i = 0; i < 100000; ++i)
        if (write(fd, block.data(), block.size()) < 0) {
            // Saved first because close() may change errno.
            const int error = errno;
            close(fd);
            return error == ENOSPC ? "" : std::strerror(error);
        }
    close(fd);
    return "the blocks never ran out";
}

struct BrokenCase {
    const char* name;
    const char* options;
    // Runs in the child with the path of the mirror folder, which may not exist yet. Returns an
    // empty string, or the reason it failed.
    std::function<std::string(const std::string& folder)> prepare;
};

// GoogleTest uses this to print the parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenFileSystem : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFileSystem, EndsTheDownloadWithFailureAndDeletesNothing) {
    const Outcome out = DownloadOnTmpfs(GetParam().options, GetParam().prepare);
    // Ends the test if the setup failed, so that missing mount rights are not mistaken for a wrong
    // download result.
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.deletes, std::vector<std::string>{});
    auto expected = kModuleFiles;
    std::sort(expected.begin(), expected.end());
    auto files = out.files;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
}

std::string RemountReadOnly(const std::string& folder, bool withMirror) {
    // Has to come before the remount, as nothing can be created afterwards. Without the folder the
    // download fails at making it; with it, at writing a file.
    if (withMirror) fs::create_directories(folder);
    const std::string mountPoint = fs::path(G_DataRoot).parent_path().string();
    if (mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("remount: ") + std::strerror(errno);
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    MirrorDownload, BrokenFileSystem,
    ::testing::Values(BrokenCase{"ReadOnlyWithoutTheMirrorFolder", "size=1m",
                                 [](const std::string& f) { return RemountReadOnly(f, false); }},
                      BrokenCase{"ReadOnlyWithTheMirrorFolder", "size=1m",
                                 [](const std::string& f) { return RemountReadOnly(f, true); }},
                      BrokenCase{"NoBlockLeft", "size=256k",
                                 [](const std::string& f) {
                                     // The folder is made before the space is used up, so the
                                     // download gets past creating it and fails when it stores
                                     // data.
                                     fs::create_directories(f);
                                     return Fill(G_DataRoot, false);
                                 }},
                      BrokenCase{"NoInodeLeft", "size=1m,nr_inodes=64",
                                 [](const std::string& f) {
                                     fs::create_directories(f);
                                     return Fill(G_DataRoot, true);
                                 }},
                      BrokenCase{"FileSizeLimit", "size=1m",
                                 [](const std::string& f) {
                                     fs::create_directories(f);
                                     // Exceeding the limit raises SIGXFSZ, which by default ends
                                     // the process. Ignored, it lets write() fail with EFBIG, an
                                     // error the download can handle.
                                     signal(SIGXFSZ, SIG_IGN);
                                     // A limit of 0 keeps regular files from growing, while writes
                                     // to the pipe still reach the parent.
                                     const rlimit none{0, 0};
                                     return setrlimit(RLIMIT_FSIZE, &none) == 0 ? "" : std::strerror(errno);
                                 }}),
    [](const ::testing::TestParamInfo<BrokenCase>& c) { return std::string(c.param.name); });

} // namespace
} // namespace mirror_test::mirror_pc_error_tests
