#pragma once
// The application state that outlives single handlers; the stored part goes through the settings.
#include "state/modes.h"
#include "state/pathtools.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace pemlyn {

// Flags: true is -1, false 0, any non-zero value counts as true.
constexpr int16_t True = -1;
constexpr int16_t False = 0;

struct AppState {
    SequencerMode gSequencer;
    FrequencyMode gFrequency;
    int16_t gInterval = 0;
    QDate gLastChange;
    int32_t gRecord = 0;
    int16_t gNoTag = 0;
    int16_t gAlert = 0;
    int16_t gTerminate = 0;
    int16_t gSpawn = 0;
    PathParts gSpawnProgram;
    QString gSigCachePath;
    QString gTagCachePath;
    int16_t gNeedSaveAs = 0;
    int16_t gDialogResult = 0;
    // The argument text of the command line, as given.
    QString commandLine;
    // When this run last wrote a tagline change (SaveSig stamps it where it moves gLastChange); the
    // start of the run until then. "Variable" counts its minutes from here. Not stored.
    QDateTime lastChangeTime;
    // The modes the demonstration replaced, given back when it ends; empty while none runs.
    SequencerMode demoSavedSequencer;
    FrequencyMode demoSavedFrequency;

    // The stored flags by what they mean. Alert, Terminate and Spawn switch their behaviour on with
    // 0 (any other value is off); NoTag switches the tagline function on with any value but 0.
    bool warnOnClose() const { return gAlert == 0; }
    void setWarnOnClose(bool on) { gAlert = on ? 0 : 1; }
    bool terminateAfterChange() const { return gTerminate == 0; }
    void setTerminateAfterChange(bool on) { gTerminate = on ? 0 : 1; }
    bool spawnOnClose() const { return gSpawn == 0; }
    void setSpawnOnClose(bool on) { gSpawn = on ? 0 : 1; }
    bool taglineOn() const { return gNoTag != 0; }
    void setTaglineOn(bool on) { gNoTag = on ? 1 : 0; }
};

}  // namespace pemlyn
