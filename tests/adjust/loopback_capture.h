// tshark capturing what the console sends to one emulated board on the loopback interface.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
        char dir[] = "/tmp/adjust_captureXXXXXX";
        if (!mkdtemp(dir)) return Fail("no temporary folder");
        m_pcap = std::string(dir) + "/lo.pcap";
        m_log = std::string(dir) + "/tshark.log";
        const std::string filter = "dst host " + address + " and tcp dst port 20036";
        m_pid = fork();
        if (m_pid == 0) {
            if (!freopen(m_log.c_str(), "w", stderr)) _exit(126);
            execlp("tshark", "tshark", "-i", "lo", "-f", filter.c_str(), "-w", m_pcap.c_str(), nullptr);
            _exit(127);
        }
        if (m_pid < 0) return Fail("fork failed");
        for (int k = 0; k < 200; ++k) {
            if (Log().find("Capturing on") != std::string::npos) return true;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return Fail("tshark ended: " + Log());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Fail("tshark did not start capturing: " + Log());
    }
    // Stops the capture; the TCP payloads captured, one per segment, as lower-case hex.
    std::vector<std::string> Stop() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (m_pid > 0) {
            kill(m_pid, SIGINT);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        std::vector<std::string> out;
        const std::string command = "tshark -r " + m_pcap + " -T fields -e tcp.payload 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        char line[8192];
        while (fgets(line, sizeof line, p)) {
            std::string s(line);
            s.erase(
                std::remove_if(s.begin(), s.end(), [](char c) { return c == ':' || c == '\n' || c == '\r'; }),
                s.end());
            if (!s.empty()) out.push_back(s);
        }
        pclose(p);
        return out;
    }
    const std::string& Error() const { return m_error; }

  private:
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
    std::string m_pcap, m_log, m_error;
};
