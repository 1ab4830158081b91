// State of the two firmware jobs that outlive one handler call: the network-chip boot loader, whose
// worker a timer of the dialog watches, and the network-chip firmware exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "ctrl_zol/win_types.h"

// The AX11015 boot-loader writer: the worker programs the image over COM1's UART, the dialog's timer
// follows its counters.
struct BootLoaderJob {
    std::atomic<std::intptr_t> m_hBootCom{0}; // the worker's serial port while it owns it
    std::atomic<int> m_nBootCount{0};         // seconds waited during the erase, then bytes programmed
    std::atomic<int> m_nBootStage{0};         // 1 erase started, 3 programming started, 0 nothing new
    int m_nImageLen = 0;                      // image bytes read from the file (0 to 40960)
    std::vector<BYTE> m_pImage;               // 40960 bytes while a job runs
    char m_log_str[100] = {};                 // "OKOK", or the flash programmer's last error
    int m_nEraseSeconds = 9;
    std::atomic<int> m_nBootResult{0}; // 0 done, -1 the port did not open, -2 the erase got no answer
    std::thread m_Worker;
};

// The network chip's boot exchange (DHCP reply, file request, data blocks).
struct NetworkChipJob {
    DWORD m_PCAddress = 0; // host order; 0 none, 127.0.0.1 only the loopback address
    BYTE m_ChipLastOctet = 0;
    uint16_t m_ChipPort = 0;
    std::vector<BYTE> m_pImage; // 512 KiB while a job runs
    int m_nImageLen = 0;
    // Each wait for the boot request and the file request, and for a block's acknowledgement.
    int m_nReceiveTimeoutMs = 10000;
    int m_nAckTimeoutMs = 7000;
};
