#pragma once
// The application state that outlives single handlers; the stored part goes through the settings.
#include "state/modes.h"
#include "state/pathtools.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace pemlyn {

// Flags: true is -1, false 0, any non-zero value counts as true.
constexpr int16_t True = -1;
constexpr int16_t False = 0;

// The signature file's line breaks when the settings say nothing: the platform's own.
constexpr int16_t kDefaultWindowsLineEndings = False;

// A signature file besides the main one: made from a template, the user's text or HTML with
// %TAGLINE% where the tagline goes, written with every rotation.
struct OtherSignature {
    QString name;
    QString templateFile;
    QString outputFile;
    bool windowsLineEndings = false;
    bool operator==(const OtherSignature&) const = default;
};

// Where the main window stood and the size of its client area, in twips; empty (width 0) when no
// shown window has been kept yet.
struct WindowPlace {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const WindowPlace&) const = default;
};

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
    // Non-zero: the signature file gets Windows line breaks (CR LF); 0: LF. Stored.
    int16_t gWindowsLineEndings = kDefaultWindowsLineEndings;
    QString gSigCachePath;
    QString gTagCachePath;
    int16_t gNeedSaveAs = 0;
    int16_t gDialogResult = 0;
    // LoadSettings has run: from then on the state is the user's, and may be saved.
    bool settingsLoaded = false;
    // The store held settings of an earlier run: this is not the first start.
    bool settingsFound = false;
    // The argument text of the command line, as given.
    QString commandLine;
    // A run that only picks a tagline and shows no list ("unload", "start", --print): opening the
    // database does not walk its whole index; what the pick touches is still checked on the way.
    bool pickOnly = false;
    // Where the walk of the tagline index leaves its stamp (the user's cache folder), so that a start
    // on a file unchanged since a walk found it sound need not walk it again. Empty: always walk.
    QString orderStampFolder;
    // When a tagline change was last written (SaveSig stamps it where it moves gLastChange), kept
    // with the settings; until the first change, when counting began. "Variable" counts from here.
    QDateTime lastChangeTime;
    // Options | Other Signature Files...: written with the same tagline as the signature file. Stored.
    std::vector<OtherSignature> otherSignatures;
    // The modes the demonstration replaced, given back when it ends; empty while none runs.
    SequencerMode demoSavedSequencer;
    FrequencyMode demoSavedFrequency;
    // The main window's place and size as the settings kept them; a shown window keeps its own.
    WindowPlace mainWindowPlace;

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
