#pragma once
// The one wiring: which handler every form's events, controls, menu items and timers run. The
// program and the tests use it alike, so a control without a handler shows in a test.
#include "forms/dialogforms.h"
#include "signature/frmsig.h"
#include "state/appcontext.h"
#include "ui/statuslogic.h"

namespace pemlyn {

// frmMain: its window events, every button, menu item, tray item and its timer.
void WireApplication(AppContext& app);

// The small windows, each time one is created. Each is wired beside its handlers (frmSig in
// signature/frmsig.h, the information windows in ui/statuslogic.h); the warning window here, with
// the closing it belongs to.
void WireForm(AppContext& app, FrmWarn& form);

}  // namespace pemlyn
