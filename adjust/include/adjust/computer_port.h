// The computer ports of family-17 modules: which port feeds an image, and how many ports a module has.
#pragma once

// The port of `image` on a module of type code `type` and sub-type `subType`.
int ComputerPort(int type, int subType, int image);
// The ports of a sub-type; `wideColour` counts sub-types 64 and 65 (two ports) as Clear EEPROM does.
int ComputerPortCount(int subType, bool wideColour);
