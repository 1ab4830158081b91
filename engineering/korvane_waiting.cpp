// The factory test's Open All Image and Adj 0 to default: not built yet; each traces that it waits.
#include <string>

#include "engineering/korvane_test.h"
#include "moduledb/helpers.h"

void D_KorvaneTest::Waits(const char* name) {
    const std::string line = std::string("D_KorvaneTest::") + name + " waits";
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
}

void D_KorvaneTest::OnOpenAllImage() {
    Waits("OnOpenAllImage");
}
void D_KorvaneTest::OnAdjToDefault() {
    Waits("OnAdjToDefault");
}
