// The system's TSL address table and the TSL set-up of the module a link connects to.
#pragma once

// G_SystemUsedTSLAddressIndex from the modules: bit n (0 to 126) is set when one of the first four
// images of output 0 of a found family-15 or type-18 module on an online link uses TSL address n.
void RebuildSystemTSLAddressIndex();

// Where the system's address table goes in a TSL block: FromDate puts it in from firmware 0x20061124
// for every family; ByFamily puts it in for family 15 from that date and for type 18 always; Group as
// ByFamily, but for type 18 only with bit 6 of its sub-type.
enum class TSLTableRule { FromDate, ByFamily, Group };
constexpr int kTSLBlockSize = 24;

// The RUV_ANY type-12 block of output sid: the TSL address and mode bytes of images 0 to 3, then the
// system's address table where the rule puts it (family 15: after the pairs of its images, at most
// four; other families at byte 8); zero elsewhere.
void BuildTSLBlock(int link, int id, int sid, TSLTableRule rule, unsigned char block[kTSLBlockSize]);

// RUV_ANY type 12 to the link's connected module: the TSL address and option bytes of its first
// four images of output 0, then, from firmware 0x20061124 on, the system's address table.
int SendTSLAddressSetup(int link);

// The TSL tally texts of the three tally kinds back to off, to every module of the link.
void ResetTSLTallies(int link);
