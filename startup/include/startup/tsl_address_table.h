// The system's TSL address table and the TSL set-up of the module a link connects to.
#pragma once

// G_SystemUsedTSLAddressIndex from the modules: bit n (0 to 126) is set when one of the first four
// images of output 0 of a found family-15 or type-18 module on an online link uses TSL address n.
void RebuildSystemTSLAddressIndex();

// RUV_ANY type 12 to the link's connected module: the TSL address and option bytes of its first
// four images of output 0, then, from firmware 0x20061124 on, the system's address table.
int SendTSLAddressSetup(int link);

// The TSL tally texts of the three tally kinds back to off, to every module of the link.
void ResetTSLTallies(int link);
