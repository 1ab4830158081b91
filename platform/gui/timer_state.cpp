/*
 * Looks up a window's timer by id and gives its interval in milliseconds, or 0 unless it is
 * running.
 */
#include "platform/timer_state.h"

#include <QTimer>

#include "wnd_impl.h"

UINT TimerElapse(const CWnd& wnd, UINT_PTR id) {
    const auto& timers = ImplOf(wnd).timers;
    const auto it = timers.find(id);
    if (it == timers.end() || !it->second || !it->second->isActive()) return 0;
    return static_cast<UINT>(it->second->interval());
}
