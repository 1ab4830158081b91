// Chains of a circular cascade series: each chain is one master followed by its slaves.
#pragma once

#include <array>

#include "ctrl_zol/win_types.h"

constexpr int kChainLength = 15;
constexpr BYTE kNoChainMember = 99;

// Module IDs of one chain, master first; unused entries hold 99.
using CascadeChain = std::array<BYTE, kChainLength>;

struct CascadeChainTable {
    CascadeChain chains[kChainLength];
    int count = 0;
    // The first chain holding `id`; null when none does.
    const CascadeChain* ChainOf(int id) const;
};

// Series entry bytes ((sub-ID << 4) | module ID) of `group` and their count: the low seven bits of
// the length byte, at most 15; 0 for a group without a series (index 64 or more).
int CascadeSeriesOf(int group, const BYTE** entries);

// Splits the series into chains by the Cascade In switch (bit 0 of B_DVISwitch) of each module on
// `link`: a wrap chain first when the series begins with a slave, then one chain per other master.
// Entries whose module ID lies outside 0-14 match no module and are passed over.
CascadeChainTable BuildCascadeChains(int link, const BYTE* entries, int length);
