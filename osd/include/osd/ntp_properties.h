// "NTP  Properties" (dialog 419) as the Setting Clock dialog runs it: modal over its parent, reading
// and writing the parent's NTP gateway, server and update interval, reading its group flag and source.
#pragma once

#include <functional>

#include "platform/win_gui_types.h"

class CWnd;

class NTPPropertiesParent {
  public:
    virtual ~NTPPropertiesParent() = default;
    virtual CWnd* NTPParentWindow() = 0;
    virtual BYTE* NTPGateway() = 0;  // 4 bytes, first octet first
    virtual BYTE* NTPServer() = 0;   // 4 bytes
    virtual WORD& NTPInterval() = 0; // minutes
    virtual int NTPGroupFlag() const = 0;
    virtual int NTPSource() const = 0;
};

// Runs the dialog modally on `parent` and returns IDOK or IDCANCEL.
using NTPPropertiesRunner = std::function<INT_PTR(NTPPropertiesParent& parent)>;
// The dialog's own runner; empty: the call is recorded by name and answers IDCANCEL.
void SetNTPPropertiesRunner(NTPPropertiesRunner runner);
INT_PTR RunNTPProperties(NTPPropertiesParent& parent);
