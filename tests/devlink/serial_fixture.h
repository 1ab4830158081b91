// A CZOL_Net beside an emulated serial line (pseudo-terminal as COM 7, or a loopback TCP link), and a
// recorder of the window texts and DTR changes the library hands to the host.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "common/serial_line.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/serial_port.h"
#include "zolemu/serial_module.h"

namespace serial_test {

using Bytes = std::vector<uint8_t>;

constexpr int kCom = 7;
constexpr int kWaitMs = 3000;
inline const HWND kWnd = reinterpret_cast<HWND>(0x5001);

inline zolemu::ChainModule Mod(int id, int style) {
    zolemu::ChainModule m;
    m.id = static_cast<uint8_t>(id);
    m.style = static_cast<uint8_t>(style);
    return m;
}

// Index of a rate in the baud-rate table.
inline int IndexOf(int baud) {
    for (int i = 0; i < 11; ++i)
        if (ctrl_zol::port::kBaudTable[i] == baud) return i;
    return -1;
}

// Window texts (private messages with a text), per-command trace lines and DTR changes seen by the host.
class HostRecord {
  public:
    struct Text {
        HWND wnd;
        UINT msg;
        std::string text;
    };
    static HostRecord& Get() {
        static HostRecord record;
        return record;
    }
    void Install() {
        {
            std::lock_guard lock(m_mutex);
            m_texts.clear();
            m_dtr.clear();
        }
        ctrl_zol::HostHooks hooks;
        hooks.traceLine = [](HWND wnd, UINT msg, std::string text) {
            auto& r = Get();
            std::lock_guard lock(r.m_mutex);
            r.m_texts.push_back({wnd, msg, std::move(text)});
        };
        ctrl_zol::SetHostHooks(hooks);
        ctrl_zol::port::SetDtrHook([](int, bool on) {
            auto& r = Get();
            std::lock_guard lock(r.m_mutex);
            r.m_dtr.push_back(on);
        });
    }
    void Uninstall() {
        ctrl_zol::SetHostHooks({});
        ctrl_zol::port::SetDtrHook(nullptr);
    }
    std::vector<std::string> Texts(UINT msg) {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const Text& t : m_texts)
            if (t.msg == msg) out.push_back(t.text);
        return out;
    }
    std::vector<Text> All() {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }
    std::vector<bool> Dtr() {
        std::lock_guard lock(m_mutex);
        return m_dtr;
    }

  private:
    std::mutex m_mutex;
    std::vector<Text> m_texts;
    std::vector<bool> m_dtr;
};

// The line device on COM 7 (a pseudo-terminal) and a link object that has not opened it yet.
class SerialLine : public ::testing::Test {
  protected:
    void SetUp() override {
        HostRecord::Get().Install();
        ASSERT_TRUE(PlugSerialLine(dev, kCom));
    }
    void TearDown() override {
        net.m_hComm.Close();
        dev.Stop();
        HostRecord::Get().Uninstall();
    }

    // Opens COM 7 at `baud` as a serial link without any detection.
    ::testing::AssertionResult OpenRaw(int baud) { return OpenSerialLine(net, kCom, baud); }

    // The rates at which the master identify went out, in order.
    std::vector<int> IdentifyRates() {
        std::vector<int> rates;
        for (const auto& f : dev.Frames())
            if (f.address == 0xFF && !f.data.empty() && f.data[0] == 0x19) rates.push_back(f.baud);
        return rates;
    }

    // Rates at which ID `id` was probed, in order (consecutive repeats kept once).
    std::vector<int> ProbeRates(int id) {
        std::vector<int> rates;
        for (const auto& f : dev.Frames())
            if (f.group == ctrl_zol::kGroupProbe && f.id == id && (rates.empty() || rates.back() != f.baud))
                rates.push_back(f.baud);
        return rates;
    }

    // Every byte that went out at `baud`, whether or not the device understood it.
    Bytes SentAt(int baud) { return dev.Received(baud); }

    zolemu::SerialModule dev;
    CZOL_Net net;
};

// The same link object on a network link to the device over loopback TCP (switch boxes, network probes).
class NetLine : public ::testing::Test {
  protected:
    void SetUp() override {
        HostRecord::Get().Install();
        address = dev.ListenTcp();
        ASSERT_FALSE(address.empty());
        net.m_IP = address;
        ASSERT_TRUE(net.m_DataSocket.Connect(address.c_str(), ctrl_zol::kDataPort));
        net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
        net.m_DataSocket.StartThread(&net);
        net.m_LinkMode = kLinkNetwork;
        net.m_IsOnline = 1;
    }
    void TearDown() override {
        dev.Stop();
        HostRecord::Get().Uninstall();
    }

    Bytes Sent() { return dev.Received(); }

    zolemu::SerialModule dev;
    std::string address;
    CZOL_Net net;
};

inline int64_t MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
        .count();
}

} // namespace serial_test
