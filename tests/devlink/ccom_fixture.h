// A CCOM on COM 7 beside an emulated module chain on a pseudo-terminal, opened without detection.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ctrl_zol/ccom.h"
#include "ctrl_zol/command_frame.h"
#include "serial_fixture.h"
#include "zolemu/serial_module.h"

namespace serial_test {

class CcomLine : public ::testing::Test {
  protected:
    void SetUp() override {
        HostRecord::Get().Install();
        ASSERT_TRUE(PlugSerialLine(dev, kCom));
    }
    void TearDown() override {
        com.m_hComm.Close();
        dev.Stop();
        HostRecord::Get().Uninstall();
    }

    // Opens the port without detection and gives the IDs their styles.
    void OpenWith(std::initializer_list<std::pair<int, int>> styles) {
        ASSERT_EQ(com.OpenCOM_IPConverter(kCom, 9600), 1);
        com.m_ComPort = kCom;
        for (auto [id, style] : styles) {
            com.m_Style[id] = static_cast<BYTE>(style);
            dev.AddModule(Mod(id, style));
        }
    }
    // Answers frames of `group` whose first data byte is `first` (any when -1) with `bytes`.
    void Answer(int group, int first, Bytes bytes) {
        answers.push_back({group, first, std::move(bytes)});
        auto table = answers;
        dev.SetHandler([table](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            for (const auto& a : table)
                if (f.group == a.group && (a.first < 0 || (!f.data.empty() && f.data[0] == a.first)))
                    return zolemu::ReplyOf(a.bytes);
            return std::nullopt;
        });
    }
    // A reply frame of group B from module `id`: 55 AA A ~A N ~N data, trailing sum of the data.
    static Bytes GroupB(int id, const Bytes& data) {
        return ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(id, ctrl_zol::kGroupQuery), data.data(),
                                           data.size(), ctrl_zol::FrameDataSum(data.data(), data.size()));
    }
    static Bytes Ack(uint8_t status) { return {0x00, 0xFF, 0x5A, 0xA5, status}; }

    // Frames the device received, as raw bytes.
    std::vector<Bytes> Raw() {
        std::vector<Bytes> out;
        for (const auto& f : dev.Frames())
            out.push_back(f.raw);
        return out;
    }

    struct Canned {
        int group;
        int first;
        Bytes bytes;
    };
    std::vector<Canned> answers;
    zolemu::SerialModule dev;
    CCOM com;
};

} // namespace serial_test
