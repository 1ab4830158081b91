// The factory test's timer-driven tests, module checks and trace-file extractor: not built yet; each
// handler traces that it waits.
#include <string>

#include "engineering/korvane_test.h"
#include "moduledb/helpers.h"

void D_KorvaneTest::Waits(const char* name) {
    const std::string line = std::string("D_KorvaneTest::") + name + " waits";
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
}

void D_KorvaneTest::OnTimer(UINT_PTR) {
    Default();
}

void D_KorvaneTest::OnTestCommandStart() {
    Waits("OnTestCommandStart");
}
void D_KorvaneTest::OnTestCommandEnd() {
    Waits("OnTestCommandEnd");
}
void D_KorvaneTest::OnCheckAD9888() {
    Waits("OnCheckAD9888");
}
void D_KorvaneTest::OnTestCommunication() {
    Waits("OnTestCommunication");
}
void D_KorvaneTest::OnModeTest() {
    Waits("OnModeTest");
}
void D_KorvaneTest::OnOpenAllImage() {
    Waits("OnOpenAllImage");
}
void D_KorvaneTest::OnNormal24p() {
    Waits("OnNormal24p");
}
void D_KorvaneTest::OnAdjToDefault() {
    Waits("OnAdjToDefault");
}
void D_KorvaneTest::OnHDDataTest() {
    Waits("OnHDDataTest");
}
void D_KorvaneTest::OnCropOn() {
    Waits("OnCropOn");
}
void D_KorvaneTest::OnCropOff() {
    Waits("OnCropOff");
}
void D_KorvaneTest::OnCheckAllSignal() {
    Waits("OnCheckAllSignal");
}
void D_KorvaneTest::OnMonitor1920x1200() {
    Waits("OnMonitor1920x1200");
}
void D_KorvaneTest::OnMonitor1600x1200() {
    Waits("OnMonitor1600x1200");
}
void D_KorvaneTest::OnTimingFF() {
    Waits("OnTimingFF");
}
void D_KorvaneTest::OnTimingID() {
    Waits("OnTimingID");
}
void D_KorvaneTest::OnGetVCM() {
    Waits("OnGetVCM");
}
void D_KorvaneTest::OnSelectSource(UINT) {
    Waits("OnSelectSource");
}
void D_KorvaneTest::OnIPAsciiCommand() {
    Waits("OnIPAsciiCommand");
}
void D_KorvaneTest::OnCngBugFile() {
    Waits("OnCngBugFile");
}
void D_KorvaneTest::OnCascadeInStatus() {
    Waits("OnCascadeInStatus");
}
