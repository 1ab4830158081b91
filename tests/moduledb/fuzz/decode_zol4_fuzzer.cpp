// libFuzzer entry for the older-family preset decoder.
#include "../preset/fuzz_preset_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzDecodePresetZOL4(data, size);
}
