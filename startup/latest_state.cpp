// The per-module "Latest" flags of start-up.
#include "startup/latest_presets.h"

int G_LatestLoaded[kLinkSlots][kModuleIDs] = {};
int G_LatestMissing[kLinkSlots][kModuleIDs] = {};
