#pragma once
// The one wiring: which handler every form's events, controls, menu items and timers run. The
// program and the tests use it alike, so a control without a handler shows in a test.
#include "forms/dialogforms.h"
#include "state/appcontext.h"

namespace pemlyn {

// frmMain: its window events, every button, menu item, tray item and its timer.
void WireApplication(AppContext& app);

// The small windows, each time one is created.
void WireForm(AppContext& app, FrmSig& form);
void WireForm(AppContext& app, FrmStatus& form);
void WireForm(AppContext& app, FrmAbout& form);
// `about` is the About window the thanks window replaces; it may be null.
void WireForm(AppContext& app, FrmSurprise& form, FrmAbout* about);
void WireForm(AppContext& app, FrmWarn& form);

}  // namespace pemlyn
