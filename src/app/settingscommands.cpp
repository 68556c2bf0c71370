/*
 * Serves `--settings` and `--set` from one table of KeyRule entries, each pairing a key with a
 * reader (`show`) that formats the live state and a checker (`take`) that validates a value and
 * writes it into the state. SettingsLines loads the stored settings and runs every `show` in table
 * order. SetSettings refuses while another instance runs, loads the settings, and snapshots
 * StoredSettings. It then runs `take` for each assignment and checks the rules between keys. Only
 * if nothing was refused does it write the stored pairs whose text changed. A changed signature
 * file also deletes the signature cache.
 */
#include "app/settingscommands.h"

#include "app/startup.h"
#include "signature/rotation.h"
#include "signature/sigfiles.h"
#include "state/settings.h"
#include "tagdb/jetfile.h"

#include <QDir>
#include <QFileInfo>

namespace pemlyn {

namespace {

// What the program reads and how a value reaches it. `take` checks a value with the menus' rules
// and puts it into the state, or returns why it is refused; null for a key the program keeps itself.
struct KeyRule {
    SettingsKey key;
    QString (*show)(AppContext& app);
    // Returns an empty string when the value is accepted; any other text is the refusal, which
    // SetSettings prints after the assignment and counts.
    QString (*take)(AppContext& app, const QString& value);
};

QString yesNo(bool on) {
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// yes/no, on/off, true/false, 1/0, in any letter case.
std::optional<bool> parseYesNo(const QString& value) {
    // Surrounding blanks and case are ignored, so " ON " is true and "Off" is false; anything
    // else, the empty string included, is nullopt.
    const QString v = value.trimmed().toLower();
    for (const char* yes : {"yes", "on", "true", "1"}) {
        if (v == QLatin1String(yes)) {
            return true;
        }
    }
    for (const char* no : {"no", "off", "false", "0"}) {
        if (v == QLatin1String(no)) {
            return false;
        }
    }
    return std::nullopt;
}

// A switch of the Options menu, kept as a flag where 0 switches it on.
QString takeSwitch(int16_t& flag, const QString& value) {
    const std::optional<bool> on = parseYesNo(value);
    if (!on) {
        return QStringLiteral("the value is yes or no");
    }
    // Inverted on purpose: "yes" stores 0 and "no" stores 1, matching how `show` reports these
    // flags with `flag == 0`.
    flag = *on ? 0 : 1;
    return {};
}

// "~/" is the home folder, as the shell would have made it; the path is made absolute.
QString fullPath(const QString& value) {
    QString path = value.trimmed();
    // Only a bare "~" or a leading "~/" is expanded; "~name/..." is kept as written, and a
    // relative path resolves against the current directory.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath() + path.mid(1);
    }
    return QFileInfo(path).absoluteFilePath();
}

// The one of `modes` that `value` names, without regard to letter case, blanks or dashes.
QString modeNamed(const QString& value, const QStringList& modes) {
    // Strips blanks and dashes and lowers the case of both sides, so "on-load", "ONLOAD" and "On
    // Load" all reduce to "onload".
    auto plain = [](QString text) {
        return text.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toLower();
    };
    for (const QString& mode : modes) {
        if (plain(mode) == plain(value)) {
            // The table's own spelling is returned, not the user's, so fromText always receives an
            // exact caption.
            return mode;
        }
    }
    return {};
}

QStringList sequencerNames() {
    return {QStringLiteral("Static"), QStringLiteral("Random"), QStringLiteral("Shuffle"),
            QStringLiteral("Sequential")};
}
QStringList frequencyNames() {
    return {QStringLiteral("Daily"), QStringLiteral("On Load"), QStringLiteral("Variable")};
}

// Made on first use: the daily run never needs the table.
// clang-format off
const std::vector<KeyRule>& keyRules() {
    // A function-local static is built once, on first call, so the pointers ruleNamed hands out
    // stay valid for the program's life.
    static const std::vector<KeyRule> rules = {
    {{QStringLiteral("signature"), QStringLiteral("the signature file (a plain file, or a new one in an existing folder)")},
     [](AppContext& app) { return app.gSig.SigFileName; },
     [](AppContext& app, const QString& value) -> QString {
         const QString path = fullPath(value);
         const QFileInfo info(path);
         // Tested on the value as typed rather than on the resolved path, which is never judged
         // empty here.
         if (value.trimmed().isEmpty()) {
             return QStringLiteral("a signature file is needed");
         }
         // A path that exists must also pass the program's own FileExists test before it can be
         // used.
         if (info.exists() && FileExists(path) == 0) {
             return QStringLiteral("it is not a file that can be read");
         }
         if (!info.exists() && !info.absoluteDir().exists()) {
             return QStringLiteral("the folder ") + info.absolutePath() + QStringLiteral(" does not exist");
         }
         // An existing file must itself be writable; a new one needs a writable folder in which it
         // can be created.
         if (info.exists() ? !info.isWritable() : !QFileInfo(info.absolutePath()).isWritable()) {
             return QStringLiteral("it cannot be written");
         }
         app.gSig.SigFileName = path;
         return {};
     }},
    {{QStringLiteral("database"), QStringLiteral("the tagline database (an existing one of Pemlyn's)")},
     [](AppContext& app) { return app.gSig.DBFileName; },
     [](AppContext& app, const QString& value) -> QString {
         const QString path = fullPath(value);
         // Tested before existence, so a legacy file gets the pointer to --import instead of a
         // general refusal.
         if (IsJetFile(path)) {
             return QStringLiteral("it is a legacy database: bring its taglines into one of Pemlyn's with --import");
         }
         if (!QFileInfo(path).isFile()) {
             return QStringLiteral("there is no such file");
         }
         // Opened as "Select DB" opens it: a file it refuses is said on the way.
         app.gSig.OpenDB(path);
         const bool opened = app.gSig.DBIsOpen != 0;
         app.gSig.CloseDB();
         if (!opened) {
             return QStringLiteral("it cannot be used as a tagline database");
         }
         app.gSig.DBFileName = path;
         return {};
     }},
    {{QStringLiteral("sequencer"), QStringLiteral("Static, Random, Shuffle or Sequential")},
     [](AppContext& app) { return app.state.gSequencer.text(); },
     [](AppContext& app, const QString& value) -> QString {
         const QString mode = modeNamed(value, sequencerNames());
         if (mode.isEmpty()) {
             return QStringLiteral("the sequencer is Static, Random, Shuffle or Sequential");
         }
         app.state.gSequencer = SequencerMode::fromText(mode);
         return {};
     }},
    {{QStringLiteral("frequency"), QStringLiteral("Daily, On Load or Variable (with interval)")},
     [](AppContext& app) { return app.state.gFrequency.text(); },
     [](AppContext& app, const QString& value) -> QString {
         const QString mode = modeNamed(value, frequencyNames());
         if (mode.isEmpty()) {
             return QStringLiteral("the frequency is Daily, On Load or Variable");
         }
         app.state.gFrequency = FrequencyMode::fromText(mode);
         return {};
     }},
    {{QStringLiteral("interval"), QStringLiteral("minutes between changes for Variable, 1 to 59")},
     [](AppContext& app) { return QString::number(app.state.gInterval); },
     [](AppContext& app, const QString& value) -> QString {
         const std::optional<int16_t> minutes = IntervalFromEntry(value);
         // Both an unparsable entry and a number outside 1 to 59 are refused with the same
         // message.
         if (!minutes || *minutes < 1 || *minutes > 59) {
             return QStringLiteral("the interval is a number of minutes from 1 to 59");
         }
         app.state.gInterval = *minutes;
         return {};
     }},
    {{QStringLiteral("warn-on-close"), QStringLiteral("yes or no: the close warning of the main window")},
     [](AppContext& app) { return yesNo(app.state.gAlert == 0); },
     [](AppContext& app, const QString& value) { return takeSwitch(app.state.gAlert, value); }},
    {{QStringLiteral("terminate"), QStringLiteral("yes or no: end after changing the tagline")},
     [](AppContext& app) { return yesNo(app.state.gTerminate == 0); },
     [](AppContext& app, const QString& value) { return takeSwitch(app.state.gTerminate, value); }},
    {{QStringLiteral("disable-tagline"), QStringLiteral("yes or no: no tagline is changed")},
     [](AppContext& app) { return yesNo(app.state.gNoTag == 0); },
     [](AppContext& app, const QString& value) -> QString {
         const std::optional<bool> on = parseYesNo(value);
         if (!on) {
             return QStringLiteral("the value is yes or no");
         }
         // Same encoding as takeSwitch: "yes" stores 0.
         app.state.gNoTag = *on ? 0 : 1;
         return {};
     }},
    {{QStringLiteral("start-on-close"), QStringLiteral("yes or no: start the mail reader on closing")},
     [](AppContext& app) { return yesNo(app.state.gSpawn == 0); },
     [](AppContext& app, const QString& value) { return takeSwitch(app.state.gSpawn, value); }},
    {{QStringLiteral("mail-reader"), QStringLiteral("the program started on closing (empty: none)")},
     [](AppContext& app) { return app.state.gSpawnProgram.FullPath; },
     [](AppContext& app, const QString& value) -> QString {
         if (value.trimmed().isEmpty()) {
             // An empty value is accepted and clears the program, so nothing is launched.
             app.state.gSpawnProgram = SplitPath(QString());
             return {};
         }
         const QString path = fullPath(value);
         const QFileInfo info(path);
         if (!info.isFile() || !info.isExecutable()) {
             return QStringLiteral("it is not a program that can be started");
         }
         app.state.gSpawnProgram = SplitPath(path);
         return {};
     }},
    {{QStringLiteral("windows-line-endings"), QStringLiteral("yes or no: the signature file in CR LF")},
     [](AppContext& app) { return yesNo(app.state.gWindowsLineEndings != 0); },
     [](AppContext& app, const QString& value) -> QString {
         const std::optional<bool> on = parseYesNo(value);
         if (!on) {
             return QStringLiteral("the value is yes or no");
         }
         // The reverse of the switches: here a nonzero flag means on.
         app.state.gWindowsLineEndings = *on ? True : False;
         return {};
     }},
    {{QStringLiteral("last-change"), {}},
     [](AppContext& app) { return app.state.gLastChange.toString(Qt::ISODate); }, nullptr},
    {{QStringLiteral("record"), {}},
     [](AppContext& app) { return QString::number(app.state.gRecord); }, nullptr},
};
    // clang-format on
    return rules;
}

const KeyRule* ruleNamed(const QString& name) {
    for (const KeyRule& rule : keyRules()) {
        // Key names match without regard to case and surrounding blanks, so " Sequencer" finds
        // "sequencer".
        if (rule.key.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            return &rule;
        }
    }
    return nullptr;
}

QStringList keyNames(bool settableOnly) {
    QStringList names;
    for (const KeyRule& rule : keyRules()) {
        // With `settableOnly`, the keys with a null `take` are left out, so error messages list
        // only keys --set can change.
        if (!settableOnly || rule.take) {
            names << rule.key.name;
        }
    }
    return names;
}

}  // namespace

const std::vector<SettingsKey>& SettingsKeys() {
    // A copy of the table's keys in table order, made once; it never calls `show` or `take`.
    static const std::vector<SettingsKey> keys = [] {
        std::vector<SettingsKey> all;
        for (const KeyRule& rule : keyRules()) {
            all.push_back(rule.key);
        }
        return all;
    }();
    return keys;
}

QStringList SettingsLines(AppContext& app) {
    // The store is read afresh, so the lines show what is stored, not earlier in-memory changes.
    LoadSettings(app);
    QStringList lines;
    for (const KeyRule& rule : keyRules()) {
        lines << rule.key.name + QLatin1Char('=') + rule.show(app);
    }
    return lines;
}

int SetSettings(AppContext& app, const QStringList& assignments,
                const std::function<void(const QString&)>& refused) {
    if (app.instance().PrevInstance()) {
        refused(
            QStringLiteral("pemlyn: Pemlyn is running and saves its own settings when it closes: close it "
                           "first. Nothing was changed."));
        return 1;
    }
    // Set before loading so the signature cache path is known when it may be deleted at the end.
    SetCachePaths(app);
    LoadSettings(app);
    // Snapshot of the stored text, compared after the changes so only keys whose text differs are
    // written.
    const auto before = StoredSettings(app);
    const QString signatureBefore = app.gSig.SigFileName;
    bool frequencyGiven = false;
    int refusals = 0;
    auto refuse = [&](const QString& assignment, const QString& why) {
        refused(QStringLiteral("pemlyn: --set ") + assignment + QStringLiteral(": ") + why +
                QLatin1Char('.'));
        ++refusals;
    };
    for (const QString& assignment : assignments) {
        // Split at the first '=', so "signature=/a=b" gives the value "/a=b"; equals is -1 without
        // '=' and 0 for an empty key, both refused.
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            refuse(assignment, QStringLiteral("a setting is KEY=VALUE, the keys being ") +
                                   keyNames(true).join(QStringLiteral(", ")));
            continue;
        }
        const QString name = assignment.left(equals);
        const KeyRule* rule = ruleNamed(name);
        if (!rule) {
            refuse(assignment, QStringLiteral("there is no setting '") + name +
                                   QStringLiteral("'; the keys are ") +
                                   keyNames(true).join(QStringLiteral(", ")));
            continue;
        }
        if (!rule->take) {
            refuse(assignment, QStringLiteral("the program keeps this one itself"));
            continue;
        }
        // `take` changes the in-memory state at once, and the loop goes on after a refusal so
        // every bad assignment gets its own line. A key given twice keeps the later accepted
        // value.
        const QString why = rule->take(app, assignment.mid(equals + 1));
        if (!why.isEmpty()) {
            refuse(assignment, why);
        }
        // Noted even when the frequency value was refused; it matters only when there were no
        // refusals.
        frequencyGiven = frequencyGiven || rule->key.name == QLatin1String("frequency");
    }
    // The rules between keys, checked on the result as the Setup menu keeps them.
    AppState& st = app.state;
    // Example: the stored sequencer is Static and only "frequency=Daily" is given; it is refused,
    // even though the same frequency with "sequencer=Random" would pass.
    if (refusals == 0 && frequencyGiven && st.gSequencer == Sequencer::Static) {
        refuse(QStringLiteral("frequency=") + st.gFrequency.text(),
               QStringLiteral("the sequencer Static changes no tagline; set sequencer=Random, "
                              "sequencer=Shuffle or sequencer=Sequential too"));
    }
    // The interval can come from the store rather than this call, so "frequency=Variable" alone
    // fails when the stored interval is outside 1 to 59.
    if (refusals == 0 && st.gFrequency == Frequency::Variable && (st.gInterval < 1 || st.gInterval > 59)) {
        refuse(QStringLiteral("frequency=Variable"), QStringLiteral("it needs interval=MINUTES, 1 to 59"));
    }
    // The in-memory state may already hold accepted values, but none are written.
    if (refusals > 0) {
        refused(QStringLiteral("pemlyn: nothing was changed."));
        return 2;
    }
    // Applied after the checks, so "sequencer=Static" alone passes and clears the frequency.
    if (st.gSequencer == Sequencer::Static) {
        st.gFrequency = Frequency::None;  // as choosing "Static" in the Setup menu does
    }
    std::vector<std::pair<QString, QString>> changed;
    const auto after = StoredSettings(app);
    // The index-by-index comparison holds only because StoredSettings lists the same keys in the
    // same order on both calls.
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            changed.push_back(after[i]);
        }
    }
    if (!changed.empty()) {
        SaveSettingValues(app, changed);
    }
    // A new signature file: its body comes from the file itself at the next run, as from a file chosen
    // in the File menu (without a display: the whole file).
    if (app.gSig.SigFileName != signatureBefore && FileExists(st.gSigCachePath) == -1 &&
        !QFile::remove(st.gSigCachePath)) {
        // The settings are already written at this point; only the stale cache remains, and the
        // status is 1.
        refused(QStringLiteral("pemlyn: ") + st.gSigCachePath +
                QStringLiteral(" cannot be deleted: the signature body of the old file is kept."));
        return 1;
    }
    return 0;
}

}  // namespace pemlyn
