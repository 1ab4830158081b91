// libFuzzer entry for the binary preset loader.
#include "../preset/fuzz_preset_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzLoadPresetFile(data, size);
}
