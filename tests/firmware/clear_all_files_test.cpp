// "Clear All Files" against an emulated module: each listed name shown and deleted, then the burn
// (none on a TEQ-8000); a listing that fails or runs past 31 names deletes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "upload_fixture.h"

namespace firmware_test {
namespace clear_all_files_tests {

class ClearAllFiles : public UploadTest {
  protected:
    // Clear All Files on a module of `style` holding `names`, `fault` set at the emulator first; both
    // boxes answered with OK. The texts shown.
    std::vector<std::string> ClearAll(uint8_t style, const std::vector<const char*>& names,
                                      const std::function<void()>& fault = {}) {
        Board(style, 0);
        Prepare(Road::Network);
        store.ForgetFiles(kId);
        store.ClearFileEvents();
        for (const char* name : names)
            store.SetFile(kId, name, Data(20));
        if (fault) fault();
        guikit::DialogAnswers answers;
        answers.Push(IDOK); // the warning
        answers.Push(IDOK); // the result
        Member(0, [&](D_UpdataBIOS& d) {
            d.OnClearAllFiles();
            return TRUE;
        });
        std::vector<std::string> texts;
        for (const auto& a : answers.Asked())
            texts.push_back(a.text);
        return texts;
    }
};

namespace {

std::vector<zolemu::FileEvent::Kind> Kinds(const std::vector<zolemu::FileEvent>& events) {
    std::vector<zolemu::FileEvent::Kind> k;
    for (const auto& e : events)
        k.push_back(e.kind);
    return k;
}

} // namespace

TEST_F(ClearAllFiles, DeletesEveryListedFileThenBurnsExceptOnTeq8000) {
    using K = zolemu::FileEvent::Kind;
    for (uint8_t style : {15, 19}) {
        // A name with a format directive stays a name.
        EXPECT_EQ(ClearAll(style, {"Module.sys", "System.agi", "P%s%n.pre"}),
                  (std::vector<std::string>{"It will be delete System.agi, Module.sys and all Preset Files!!",
                                            "Success! Please Reboot Module! It will be default status!"}));
        EXPECT_TRUE(store.FileNames(kId).empty()) << int(style);
        const std::vector<K> expected = style == 19
                                            ? std::vector<K>{K::Delete, K::Delete, K::Delete}
                                            : std::vector<K>{K::Delete, K::Delete, K::Delete, K::Burn};
        EXPECT_EQ(Kinds(store.FileEvents()), expected) << int(style);
    }
}

TEST_F(ClearAllFiles, AFailedOrTooLongListingDeletesNothing) {
    for (int names : {3, 32}) {
        Board(15, 0);
        Prepare(Road::Network);
        store.ForgetFiles(kId);
        store.ClearFileEvents();
        for (int i = 0; i < names; ++i)
            store.SetFile(kId, "F" + std::to_string(i) + ".pre", Data(8));
        if (names == 3) store.FailListingStep(2);
        guikit::DialogAnswers answers;
        answers.Push(IDOK);
        Member(0, [&](D_UpdataBIOS& d) {
            d.OnClearAllFiles();
            return TRUE;
        });
        EXPECT_EQ(answers.Asked().size(), 1u) << names; // the warning only
        EXPECT_EQ(store.FileNames(kId).size(), size_t(names));
        EXPECT_TRUE(store.FileEvents().empty()) << names;
    }
}

TEST_F(ClearAllFiles, CancelDoesNothing) {
    Prepare(Road::Network);
    store.SetFile(kId, "Module.sys", Data(20));
    guikit::DialogAnswers answers;
    answers.Push(IDCANCEL);
    Member(0, [&](D_UpdataBIOS& d) {
        d.OnClearAllFiles();
        return TRUE;
    });
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(store.FileNames(kId).size(), 1u);
}

// The module refusing one delete, or the burn: a failure box that names what is left, never the
// success box.
TEST_F(ClearAllFiles, ARefusedDeleteOrBurnEndsWithTheFailureBox) {
    struct Case {
        bool refuseDelete;
        const char* shown;
        size_t left;
    };
    for (const Case& c : {Case{true, "Clear All Files failure! Not deleted: Module.sys", 1},
                          Case{false, "Clear All Files failure! The deletes were not burned to flash.", 0}}) {
        SCOPED_TRACE(c.shown);
        const auto shown = ClearAll(15, {"Module.sys", "System.agi", "P1.pre"}, [&] {
            if (c.refuseDelete)
                store.RefuseDeletes(1);
            else
                store.RefuseBurn(10);
        });
        store.RefuseBurn(0);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], c.shown);
        if (c.refuseDelete) {
            EXPECT_EQ(store.FileNames(kId).size(), c.left);
        }
    }
}

} // namespace clear_all_files_tests
} // namespace firmware_test
