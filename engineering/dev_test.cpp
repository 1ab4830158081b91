// The developer's timer test.
#include "engineering/dev_test.h"

// Handles a button that flips the running flag and a timer that keeps itself going: each tick
// kills the timer, steps the counter and arms the timer again, so one tick leads to the next.
const MessageMap* D_DevTest::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_DevTest::OnStartStop>(IDC_START_STOP),
                                    OnMessage<WM_TIMER, &D_DevTest::OnTimer>(),
                                }};
    return &map;
}

void D_DevTest::OnStartStop() {
    m_bRunning = !m_bRunning;
}

// The counter goes on at 2 after 255.
void D_DevTest::OnTimer(UINT_PTR) {
    KillTimer(kTimer);
    if (m_nStep > 254) m_nStep = 1;
    ++m_nStep;
    SetTimer(kTimer, 1);
    Default();
}
