// libFuzzer entry for the BMP reader.
#include "../bitmap/fuzz_bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzBmpReader(data, size);
}
