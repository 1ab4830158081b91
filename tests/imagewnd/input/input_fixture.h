// Image windows over modules on an emulated board and its twin, for the source, signal and input
// setting commands of the image menu: commands go to a window as WM_COMMAND, and what reached the
// board is compared with what the expected library calls send on the twin link.
#pragma once

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../crop/crop_swap_fixture.h"
#include "controlwnd/trace_capture.h"
#include "imagewnd/input/input_support.h"

namespace imagewnd_test {

class InputCommands : public CropSwap {
  protected:
    void SetUp() override {
        CropSwap::SetUp();
        G_MasterID[kLink] = 99;
    }
    void TearDown() override {
        G_MasterID[kLink] = 99;
        std::fill(std::begin(G_ZOLNet[kLink].m_BoardClass), std::end(G_ZOLNet[kLink].m_BoardClass), 0);
        CropSwap::TearDown();
    }
    // The output of the reference script with these arguments, one entry a line.
    static std::vector<std::string> Reference(const std::string& args) {
        const std::string cmd = std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                                "/tests/imagewnd/input/input_reference.py " + args;
        std::vector<std::string> lines;
        std::FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return lines;
        std::string all;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            all += buf;
        ::pclose(p);
        std::istringstream in(all);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static std::vector<uint8_t> Unhex(const std::string& hex) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return out;
    }
    // Board class 1 on both links: the auto gain of the PLOX boards returns without its pause.
    void BoardClass1(int id) { G_ZOLNet[kLink].m_BoardClass[id] = twin.m_BoardClass[id] = 1; }
    // Nothing reached the board.
    bool Quiet() { return Settled(emu).empty(); }
};

} // namespace imagewnd_test
