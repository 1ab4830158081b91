// Emulated network boards with files in their flash, and a fixture that runs start-up detection
// against them with its own data folders.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "startup/detection.h"
#include "startup/glimmerly_app.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace detection_test {

using Bytes = std::vector<uint8_t>;

// A 20-character version entry: head (9 characters, blank-padded), the date MM/DD/YYYY, a blank.
std::string Entry(const std::string& head, const std::string& mdy);
// Four entries of one date.
std::string VersionText(const std::string& mdy = "01/15/2009");

// One network board on a loopback address of its own, with the modules behind it.
class EmulatedBoard {
  public:
    EmulatedBoard();
    bool Start();
    DWORD Address() const; // host order
    std::string Dotted() const { return emu.Address(); }
    // The board the PC connects to, and the modules behind it (ID, style) with their state bytes.
    void Board(uint8_t id, uint8_t style, uint8_t state,
               const std::vector<std::pair<uint8_t, uint8_t>>& others,
               const std::vector<uint8_t>& otherStates);
    void File(int id, const std::string& name, const Bytes& bytes) { store->SetFile(id, name, bytes); }
    // The file and flash commands module `id` received, in order: "write <name>", "read <name>",
    // "delete <name>" and "burn <type>" (listings and other commands left out).
    std::vector<std::string> FileCommands(int id);

    zolemu::Emulator emu;
    std::unique_ptr<zolemu::ModuleModel> model;
    std::unique_ptr<zolemu::FlashStore> store;
};

// A module system file: length word, CRC16 of the bytes from offset 4, body; big-endian unless little.
Bytes SystemFile(Bytes body, bool little = false);
// Module.sys of a ZOL-8000 naming `group`, built over the factory block.
Bytes ZOL8000ModuleSys(uint8_t subType, uint8_t group);
// Software.inf with the speaker ID at 23 and a group-name table.
Bytes SoftwareInf(const std::array<uint8_t, 4>& speaker);

struct Member {
    int link, id, sid, type, subType, group;
};
// The System.agi image of a group table holding the members.
Bytes SystemAgi(const std::vector<Member>& members);

class Detection : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the start-up detection dialog; `inspect` sees it before OK is pressed.
    INT_PTR Run(const std::function<void(D_ConfigurationReport&)>& inspect = {});
    std::vector<std::string> Boxes() const; // "caption: text" of every message box asked
    std::string Row(int row, int column) const;
    std::string MirrorFolder(int link, int id, int sid = 0) const;

    TempDir root;
    std::unique_ptr<guikit::DialogAnswers> answers;
    CGlimmerlyApp app;
    std::vector<std::vector<std::string>> rows; // the report, row by row
};

} // namespace detection_test
