// The initialising notice shown while a HEX file converts, gone on every way out.
#pragma once

#include <memory>

#include "startup/progress_window.h"

class ConversionNotice {
  public:
    explicit ConversionNotice(CWnd* parent) : m_notice(std::make_unique<D_InitializingNotice>(parent, 1)) {
        m_notice->Create(parent);
        m_notice->RedrawWindow(); // painted now: the conversion blocks the user-interface thread
    }
    ~ConversionNotice() { m_notice->DestroyWindow(); }
    ConversionNotice(const ConversionNotice&) = delete;
    ConversionNotice& operator=(const ConversionNotice&) = delete;

  private:
    std::unique_ptr<D_InitializingNotice> m_notice;
};
