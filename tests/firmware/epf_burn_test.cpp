// The Brennic C-A EPF burn at the emulator: the start, every bank's packets by address, the end; the
// window of bank 0 passed over, the last partial packet padded, the header checked before anything goes
// out, and each failure's box with the link closed and the window gone.
#include <map>

#include "upload_fixture.h"

namespace firmware_test::epf_burn_tests {
namespace {

// An EPF image: 20 bytes of header, the three lengths, then the banks' data (each byte names its bank
// and offset).
Bytes Image(uint32_t s0, uint32_t s1, uint32_t s2) {
    Bytes b(20, 'H');
    for (uint32_t s : {s0, s1, s2})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(s >> (8 * i)));
    int bank = 0;
    for (uint32_t s : {s0, s1, s2}) {
        for (uint32_t i = 0; i < s; ++i)
            b.push_back(static_cast<uint8_t>((i >> 9) * 3 + bank * 101 + i));
        ++bank;
    }
    return b;
}

class EpfBurn : public UploadTest {
  protected:
    void SetUp() override {
        UploadTest::SetUp();
        Board(17, 0xFA); // a C-A board
        Prepare(Road::Network);
    }
    // UpdateCPLD of style 7 over IP with the image as the EPF kind's file.
    BOOL Burn(const Bytes& image, std::vector<std::string>* lines = nullptr, const std::string& shot = "") {
        const FirmwareFile f = Chosen("KV-Brennic-C-A-EPF-1.bin", image);
        return Member(
            7, [&](D_UpdataBIOS& d) { return d.UpdateCPLD(f.path, f.name, f.ext); }, lines, shot);
    }
    // "mode bank address" of every frame.
    std::vector<std::string> Plan() {
        std::vector<std::string> out;
        for (const auto& e : store.EpfFrames()) {
            char t[32];
            std::snprintf(t, sizeof t, "%d %d %04X", e.mode, e.bank, e.address);
            out.push_back(t);
        }
        return out;
    }
};

TEST_F(EpfBurn, Bank0PassesOverItsWindowAndBanks1And2StartAt0x8000) {
    const Bytes image = Image(40960, 1024, 1000);
    guikit::DialogAnswers boxes;
    ASSERT_TRUE(Burn(image));
    EXPECT_TRUE(boxes.Asked().empty());
    std::vector<std::string> want{"1 0 0000"};
    for (unsigned a = 0; a < 0x7000; a += 512)
        want.push_back("2 0 " + [a] {
            char t[8];
            std::snprintf(t, sizeof t, "%04X", a);
            return std::string(t);
        }());
    for (unsigned a = 0x8000; a < 0xA000; a += 512) {
        char t[16];
        std::snprintf(t, sizeof t, "2 0 %04X", a);
        want.push_back(t);
    }
    for (const char* p : {"2 1 8000", "2 1 8200", "2 2 8000", "2 2 8200", "3 0 0000"})
        want.push_back(p);
    EXPECT_EQ(Plan(), want);
    const auto frames = store.EpfFrames();
    EXPECT_EQ(frames.size(), 1u + 56 + 16 + 2 + 2 + 1);
    // Each packet carries its bank's bytes at the address's offset (bank 0) or in order (banks 1, 2).
    auto bank = [&](int b, size_t offset, size_t n) {
        const size_t start = 32 + (b > 0 ? 40960 : 0) + (b > 1 ? 1024 : 0) + offset;
        Bytes out(image.begin() + static_cast<std::ptrdiff_t>(start),
                  image.begin() + static_cast<std::ptrdiff_t>(start + n));
        out.resize(513, 0);
        return out;
    };
    EXPECT_EQ(frames[1].block, bank(0, 0, 512));
    EXPECT_EQ(frames[57].block, bank(0, 0x8000, 512)) << "0x7000-0x7FFF never sent";
    EXPECT_EQ(frames[74].block, bank(1, 512, 512));
    EXPECT_EQ(frames[75].block, bank(2, 0, 512));
    EXPECT_EQ(frames[76].block, bank(2, 512, 488)) << "the last partial packet, padded";
    EXPECT_FALSE(G_ZOLNet[1].IsOnline());
    EXPECT_EQ(G_UpdateSucceeded, 1);
}

// Failures: the box ("Error", exclamation), the link closed, the progress window gone, false; a
// header past the bytes read or past the bank's addresses is refused before anything is sent.
TEST_F(EpfBurn, FailuresCloseTheLinkAndShowTheirBox) {
    struct Case {
        const char* label;
        Bytes image;
        size_t refuseFrom; // 0: none
        const char* box;
        UINT icon;
        size_t frames;
    } cases[] = {
        {"start refused", Image(1024, 0, 0), 1, "Burn Eror", MB_ICONEXCLAMATION, 1},
        {"bank 1 packet refused", Image(1024, 1024, 0), 4, "Burn Bank 1 Error", MB_ICONEXCLAMATION, 4},
        {"end refused", Image(512, 0, 0), 3, "Burn Eror", MB_ICONEXCLAMATION, 3},
        {"lengths past the file",
         [] {
             Bytes b = Image(1024, 0, 0);
             b[24] = 1; // S1 = 1, no byte for it
             return b;
         }(),
         0, "Check firmware file again...", MB_ICONHAND, 0},
        {"bank 2 past 0xFFFF", Image(0, 0, 65 * 512), 0, "Check firmware file again...", MB_ICONHAND, 0},
        {"header cut short", Bytes(30, 'H'), 0, "Check firmware file again...", MB_ICONHAND, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        store.RefuseEpfFrom(0);
        const size_t before = store.EpfFrames().size();
        if (c.refuseFrom) store.RefuseEpfFrom(before + c.refuseFrom);
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(Burn(c.image));
        ASSERT_GE(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].text, c.box);
        EXPECT_EQ(boxes.Asked()[0].caption, "Error");
        EXPECT_EQ(boxes.Asked()[0].flags, c.icon);
        EXPECT_EQ(store.EpfFrames().size() - before, c.frames);
        EXPECT_FALSE(G_ZOLNet[1].IsOnline());
    }
    // A bank of 64 packets at most fits: 0x8000 to 0xFE00.
    store.RefuseEpfFrom(0);
    EXPECT_TRUE(Burn(Image(0, 64 * 512, 0)));
    EXPECT_EQ(Plan().back(), "3 0 0000");
    EXPECT_EQ(Plan()[Plan().size() - 2], "2 1 FE00");
}

// A file that cannot be opened: its path and "Unable to open file!!".
TEST_F(EpfBurn, AMissingFileIsNamedInItsBox) {
    guikit::DialogAnswers boxes;
    const std::string path = dir.file("KV-Brennic-C-A-EPF-9.bin");
    EXPECT_FALSE(
        Member(7, [&](D_UpdataBIOS& d) { return d.UpdateCPLD(path, "KV-Brennic-C-A-EPF-9.bin", "bin"); }));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].text, path + "\nUnable to open file!!");
    EXPECT_EQ(boxes.Asked()[0].flags, UINT(MB_ICONEXCLAMATION));
    EXPECT_TRUE(store.EpfFrames().empty());
    EXPECT_FALSE(G_ZOLNet[1].IsOnline());
}

} // namespace
} // namespace firmware_test::epf_burn_tests
