// libFuzzer target: the background picture converter's header checks and direct row copy over
// random files. A header it accepts never reads past the file, and the picture file it writes is
// exactly its length word plus four bytes.
#include <cstdlib>
#include <vector>

#include "params/background_picture_file.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace background_picture;
    // Most inputs are made bitmaps: "BM" in front of the fuzzer's bytes.
    std::vector<char> file = {'B', 'M'};
    file.insert(file.end(), data, data + size);
    const auto header = ReadBitmapHeader(file);
    if (!header) return 0;
    Check(header->width > 0 && header->height > 0 && header->pixelOffset <= file.size());
    const Size stretched = StretchSize(header->width, header->height);
    Check(stretched.width >= 0 && stretched.width <= kMaxWidth && stretched.height >= 0 &&
          stretched.height <= kMaxHeight);
    if (!TakesDirectPath(*header)) return 0;
    const std::vector<std::uint8_t> out = ConvertDirect(file, *header);
    const std::uint32_t n = std::uint32_t(out[0]) | std::uint32_t(out[1]) << 8 | std::uint32_t(out[2]) << 16 |
                            std::uint32_t(out[3]) << 24;
    Check(out.size() == std::size_t(n) + 4 && n == std::uint32_t(header->width * header->height * 3 + 4));
    return 0;
}
