// State of the network-chip firmware exchange (the boot-loader job is its own class,
// firmware/ax11015_boot_loader_job.h).
#pragma once

#include <cstdint>
#include <vector>

#include "ctrl_zol/win_types.h"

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
