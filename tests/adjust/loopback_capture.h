// tshark capturing what the console sends to one emulated board on the loopback interface.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"

class LoopbackCapture {
  public:
    ~LoopbackCapture() {
        if (m_pid > 0) {
            kill(m_pid, SIGINT);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Captures the TCP segments to the board's data port at `address`; true once tshark runs.
    bool Start(const std::string& address) {
        if (m_dir.path().empty()) return Fail("no temporary folder");
        m_out = m_dir.file("payloads.txt");
        m_log = m_dir.file("tshark.log");
        const std::string filter = "dst host " + address + " and dst port 20036";
        m_pid = fork();
        if (m_pid == 0) {
            if (!freopen(m_log.c_str(), "w", stderr) || !freopen(m_out.c_str(), "w", stdout)) _exit(126);
            execlp("tshark", "tshark", "-l", "-i", "lo", "-f", filter.c_str(), "-T", "fields", "-e",
                   "data.data", nullptr);
            _exit(127);
        }
        if (m_pid < 0) return Fail("fork failed");
        // Live once a probe datagram to the same port shows in the output (tshark starts slowly on a
        // busy machine: the bound only ends a capture that never starts).
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
             std::chrono::steady_clock::now() < end;) {
            if (Log().find("Capturing on") != std::string::npos) {
                Probe(address);
                for (const std::string& p : Payloads())
                    if (p == kProbeHex) return true;
            }
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return Fail("tshark ended: " + Log());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Fail("tshark did not start capturing: " + Log());
    }
    // The TCP payloads captured so far, one per segment, as lower-case hex; waits up to `waitMs` for
    // `enough` to hold of them, then stops the capture.
    std::vector<std::string> Stop(const std::function<bool(const std::vector<std::string>&)>& enough,
                                  int waitMs = 60000) {
        std::vector<std::string> out = Payloads();
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
             !enough(out) && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            out = Payloads();
        }
        if (m_pid > 0) {
            kill(m_pid, SIGINT);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        return Payloads();
    }
    const std::string& Error() const { return m_error; }

  private:
    static constexpr const char* kProbeHex = "70726f6265"; // "probe"
    static void Probe(const std::string& address) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(20036);
        inet_pton(AF_INET, address.c_str(), &to.sin_addr);
        sendto(fd, "probe", 5, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        close(fd);
    }
    std::vector<std::string> Payloads() const {
        std::vector<std::string> out;
        std::ifstream in(m_out);
        std::string line;
        while (std::getline(in, line)) {
            line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ':' || c == '\r'; }),
                       line.end());
            if (!line.empty()) out.push_back(line);
        }
        return out;
    }
    bool Fail(const std::string& why) {
        m_error = why;
        return false;
    }
    std::string Log() const {
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    pid_t m_pid = -1;
    TempDir m_dir; // the capture's files, gone with it
    std::string m_out, m_log, m_error;
};
