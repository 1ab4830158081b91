// "Cng BUGFile": the tagged pieces of a saved trace file copied into "GoalBUG_Num.TXT" beside it.
#include <cstdio>
#include <string>

#include "engineering/korvane_test.h"
#include "platform/user_dialogs.h"

namespace {

constexpr const char* kTags[] = {"MWnd", "KWnd", "CWnd", "AWnd", "OWnd"};
constexpr DWORD kOpenFlags = 0x801; // read-only box checked, the path must exist
constexpr int kLineLength = 255;
constexpr size_t kAfterTag = 5; // the tag and the blank after it

// One line of up to 255 characters without its "\n"; the rest of a longer line is passed over, not
// read as a line of its own. False at the end of the file.
bool ReadLine(std::FILE* f, std::string* line) {
    char buffer[kLineLength + 1];
    if (!std::fgets(buffer, sizeof buffer, f)) return false;
    line->assign(buffer);
    if (!line->empty() && line->back() == '\n') {
        line->pop_back();
        return true;
    }
    for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
    }
    return true;
}

// Reads the file to its first empty line, calling take(line) for each line before it; false with the
// message said when it cannot be opened.
template <class Take> bool ReadToEmptyLine(CWnd* owner, const std::string& path, Take take) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        MessageBox(owner, "Open " + path + " error!!", "Error", MB_ICONHAND);
        return false;
    }
    std::string line;
    while (ReadLine(f, &line) && !line.empty())
        take(line);
    std::fclose(f);
    return true;
}

std::string Beside(const std::string& path, const char* name) {
    const size_t slash = path.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

} // namespace

void D_KorvaneTest::OnCngBugFile() {
    CFileDialog input(TRUE, ".TXT", nullptr, kOpenFlags, "Firmware File(*.TXT)|*.TXT||", nullptr);
    if (input.DoModal() != IDOK) return;
    const std::string path = input.GetPathName();
    // The input is read whole before the output replaces a file of that name: the previous output
    // chosen as input keeps its lines.
    std::string pieces;
    ReadToEmptyLine(this, path, [&pieces](const std::string& line) {
        for (const char* tag : kTags) {
            const size_t at = line.find(tag);
            if (at == std::string::npos) continue;
            // The text after the tag and its blank, within the line.
            pieces += tag + (at + kAfterTag < line.size() ? line.substr(at + kAfterTag) : "") + "\r\n";
        }
    });
    if (std::FILE* out = std::fopen(Beside(path, "GoalBUG_Num.TXT").c_str(), "wb")) {
        std::fwrite(pieces.data(), 1, pieces.size(), out);
        std::fclose(out);
    }
    CFileDialog header(TRUE, ".h", nullptr, kOpenFlags, "Firmware File(*.h)|*.h||", nullptr);
    if (header.DoModal() != IDOK) return;
    ReadToEmptyLine(this, header.GetPathName(), [](const std::string&) {});
}
