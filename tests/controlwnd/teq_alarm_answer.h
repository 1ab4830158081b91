// Answers the next TEQ alarm dialogs by real clicks: "Enable" (choice 1), "Disable" (0) or neither
// (255), then OK or Cancel; records each dialog's caption and mode.
#pragma once

#include <string>
#include <vector>

#include "audio/teq_alarm_dialog.h"
#include "guikit/gui_kit.h"
#include "platform/dialog.h"

namespace controlwnd_test {

class TEQAlarmAnswer {
  public:
    TEQAlarmAnswer(int result, int choice) {
        CDialog::SetModalObserver([this, result, choice](CDialog& d) {
            auto& teq = static_cast<D_TEQAlarm&>(d);
            opened.push_back({teq.m_nCom, teq.m_nID, teq.m_nSID, teq.m_nMode});
            if (choice == 1) guikit::Click(&d, 1991);
            if (choice == 0) guikit::Click(&d, 1992);
            guikit::Click(&d, result);
        });
    }
    ~TEQAlarmAnswer() { CDialog::SetModalObserver(nullptr); }
    TEQAlarmAnswer(const TEQAlarmAnswer&) = delete;
    TEQAlarmAnswer& operator=(const TEQAlarmAnswer&) = delete;

    // Link, module ID, sub-ID and mode of each dialog opened.
    std::vector<std::vector<int>> opened;
};

} // namespace controlwnd_test
