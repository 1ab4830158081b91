// libFuzzer entry for the System.agi loader.
#include "../groups/fuzz_system_agi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzLoadSystemAgi(data, size);
}
