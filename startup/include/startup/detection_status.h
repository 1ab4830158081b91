// Detection reports its steps in the start-up status window (when there is one) and repaints it at once.
#pragma once

#include <string>

void SetDetectionStatus(const std::string& text);     // the status line
void SetDetectionSecondLine(const std::string& text); // the second line
void ZeroDetectionProgress();                         // the progress bar back to 0
