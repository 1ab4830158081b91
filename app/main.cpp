// The console: the application object runs its start-up sequence, then the message loop.
#include <QApplication>

#include "ctrl_zol/host_hooks.h"
#include "platform/blocking_step_painting.h"
#include "platform/clock.h"
#include "platform/console_hooks.h"
#include "platform/ui_script.h"
#include "startup/glimmerly_app.h"

CGlimmerlyApp theApp;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ctrl_zol::SetHostHooks(ConsoleHostHooks());
    ctrl_zol::SetBlockingStepHook(&PaintDuringBlockingStep);
    SetSleepStepHook(&PaintDuringBlockingStep);
    InstallUiScriptFromEnvironment();
    if (theApp.InitInstance()) theApp.Run();
    theApp.ExitInstance();
}
