// libFuzzer entry for the reply readers of the device library: what a module sends is outside input.
#include "module_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzModuleReplies(data, size);
}
