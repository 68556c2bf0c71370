#pragma once
// The rotation timer: its tick, the timer button with its three captions, and the demonstration
// cycle that shows a new tagline every 2.5 seconds without writing a file.
namespace pemlyn {

class AppContext;

// Tick of tmrMain: the daily or interval change, or the demonstration's next tagline; then the end of
// a command-line run.
void tmrMain_Timer(AppContext& app);
// Click of cmdTimer, by its caption: "Start Timer", "Stop Timer" or "Stop Demo". The context item
// "Start/Stop Timer" and ChangeTag press it too.
void cmdTimer_Click(AppContext& app);
// Setup menu "Demo": starts the demonstration.
void mnuSetupDemo_Click(AppContext& app);
// While the demonstration runs, its mark is set; closing is refused then.
bool DemoRunning(const AppContext& app);

// ChangeTag, then SaveSig. True when the save recorded the change (the tagline was written and found
// in the database), the same condition that moves gLastChange.
bool ChangeAndSaveTag(AppContext& app);
// After the rotation work of a tick or of the "On Load" start-up: a command-line run ("start",
// "unload") unloads the main window, and so does "Terminate after changing tagline" (gTerminate 0)
// when `changed` says a change was written.
void UnloadAfterRotation(AppContext& app, bool changed);

}  // namespace pemlyn
