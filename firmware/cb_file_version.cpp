// The version of a C20 or C21 control-board file: its bank image written beside the program's data,
// then the version text found in it by the series its file name names.
#include <cstdio>
#include <fstream>
#include <vector>

#include "firmware/hex_file.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"

namespace {

struct Series {
    char digit = 0; // 0: none
    std::string text;
};

// The series by the file name; a later match replaces the digit or text of an earlier one.
Series SeriesOf(const std::string& name) {
    Series s;
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (starts("KV-RUV7504")) s = {'3', "\tRUV-7504x"};
    if (starts("KV-Ostrell")) s.digit = '7';
    if (starts("ruv-80")) {
        s.digit = '5';
        if (starts("ruv-8004a")) s.text = "\tRUV-8004a Series";
        if (starts("ruv-8004d")) s.text = "\tRUV-8004d Series";
        if (starts("ruv-8004p")) s.text = "\tRUV-8004P Series";
        if (starts("ruv-8004u")) s.text = "\tRUV-8004U Series";
        if (starts("ruv-8004aa")) s.text = "\tRUV-8004aa Series";
    }
    if (starts("ZOL-80") || starts("KV-HYD")) s.digit = '7';
    if (starts("teq")) s.digit = '9';
    return s;
}

} // namespace

// The output file of a converter: the data folder, the file name without its last four characters and
// the output extension.
std::string ConvertedFilePath(const std::string& name, const char* extension) {
    const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    return G_DataRoot + G_DataFolder + "/" + stem + extension;
}

void D_UpdataBIOS::ReadFileVersion(std::string path, std::string name) {
    const Series series = SeriesOf(name);
    const HexFile hex = ReadHexFile(path);
    if (!hex.error.empty()) {
        MessageBox(this, hex.error, "Error", MB_ICONHAND);
        return;
    }
    if (hex.afterEnd) MessageBox(this, "EOF Error", "Error", MB_ICONHAND);
    std::string error;
    const std::vector<uint8_t> image = BankImage(hex, &error);
    if (!error.empty()) {
        MessageBox(this, error, "Error", MB_ICONHAND);
        return;
    }
    const std::string out = ConvertedFilePath(name, ".tbin");
    std::ofstream(out, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // The version of the file just read, also when an older ".tbin" could not be replaced.
    const std::string text =
        series.digit ? FindVersionInFile(image, "1", std::string(1, series.digit)) : std::string();
    SetText(IDC_CB_VERSION,
            text.size() > 15 && text[15] == '2' ? "Version : " + text + series.text : "Version : ");
}
