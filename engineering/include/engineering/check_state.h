// The "Check State" read-out of the factory test: the current module's four video decoder states and
// its audio meter values per window, read once when it opens.
#pragma once

#include "platform/dialog.h"

class D_CheckState : public CDialog {
  public:
    static constexpr UINT IDD = 313;
    explicit D_CheckState(CWnd* parent);

    BOOL OnInitDialog() override;
};
