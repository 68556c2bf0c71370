#pragma once
// The application state that outlives single handlers; the stored part goes through the settings.
#include "app/pathtools.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace pemlyn {

// Flags: true is -1, false 0, any non-zero value counts as true.
constexpr int16_t True = -1;
constexpr int16_t False = 0;

// The signature file's line breaks when the settings say nothing: the platform's own.
#ifdef Q_OS_WIN
constexpr int16_t kDefaultWindowsLineEndings = True;
#else
constexpr int16_t kDefaultWindowsLineEndings = False;
#endif

struct AppState {
    QString gSequencer;
    QString gFrequency;
    int16_t gInterval = 0;
    QDate gLastChange;
    int32_t gRecord = 0;
    int16_t gNoTag = 0;
    int16_t gAlert = 0;
    int16_t gTerminate = 0;
    int16_t gSpawn = 0;
    PathParts gSpawnProgram;
    // Non-zero: the signature file gets Windows line breaks (CR LF); 0: LF. Stored.
    int16_t gWindowsLineEndings = kDefaultWindowsLineEndings;
    QString gSigCachePath;
    QString gTagCachePath;
    int16_t gNeedSaveAs = 0;
    int16_t gDialogResult = 0;
    // The argument text of the command line, as given.
    QString commandLine;
    // When this run last wrote a tagline change (SaveSig stamps it where it moves gLastChange); the
    // start of the run until then. "Variable" counts its minutes from here. Not stored.
    QDateTime lastChangeTime;
};

}  // namespace pemlyn
