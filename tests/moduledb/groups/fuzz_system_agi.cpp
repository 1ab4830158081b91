#include "fuzz_system_agi.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "moduledb/groups/group_table.h"

namespace {
struct ttable {
    tgroupmembers m;
};
} // namespace

// The first byte picks the byte order (type code), the rest is the file image.
int FuzzLoadSystemAgi(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    BYTE type = data[0];
    // A copy of exactly the input's size, so reading past it is caught.
    std::vector<BYTE> image(data + 1, data + size);
    tgroupheader header;
    static const std::unique_ptr<ttable> table = std::make_unique<ttable>();
    int groups = LoadSystemAgiImage(image.data(), static_cast<int>(image.size()), &header, &table->m, type);
    if (groups < 0 || groups > kMaxGroups || groups != header.groupCount) std::abort();
    for (int g = 0; g < kMaxGroups; ++g)
        if (header.memberCount[g] < 0 || header.memberCount[g] > kMaxGroupMembers) std::abort();
    WORD crc = 0;
    CalcSystemAgiCrcLE(image.data(), static_cast<int>(image.size()), type, &crc);
    return 0;
}
