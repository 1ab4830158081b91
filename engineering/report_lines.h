// The module information report's lines: each formatted into one buffer and appended at once.
#pragma once

#include <cstdarg>
#include <cstdio>

class ReportLines {
  public:
    explicit ReportLines(std::FILE* report) : m_report(report) {}
    // The attribute counts the hidden this as argument 1, so the format is argument 2. Text beyond
    // 1023 characters is cut off.
    [[gnu::format(printf, 2, 3)]] void operator()(const char* format, ...) {
        char text[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::fputs(text, m_report);
    }

  private:
    // Borrowed: the caller opens and closes it.
    std::FILE* m_report;
};

// Bit 0 is the lowest: 5 gives v for bits 0 and 2.
inline const char* ReportMark(int byte, int bit) {
    return (byte >> bit) & 1 ? "v" : "x";
}

inline const char* ReportOnOff(bool on) {
    return on ? "On" : "Off";
}

inline const char* ReportYesNo(bool yes) {
    return yes ? "Yes" : "No";
}

constexpr const char* kReportUnknown = "Unknown";
constexpr const char* kReportSep = "\r\n**************";
