/*
 * Defines the four fuzz targets (databases, text files, settings and import sources), each a seed
 * maker plus a runner that writes one input into a scratch folder, runs the program's own code on
 * it and returns a result line and a list of broken promises. Each runner empties the shared
 * scratch folder first, and the database and text runners check it afterwards for files left
 * behind. Run builds an AppContext whose ports give each message box its default answer, start no
 * program and leave the process running, so no run waits on a user. Targets gives each target a
 * page size for page-sized mutations.
 */
#include "fuzz_targets.h"

#include "core/textfiles.h"
#include "engine/engine.h"
#include "platform/settingsstore.h"
#include "signature/sigfiles.h"
#include "state/appcontext.h"
#include "state/settings.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"
#include "support/test_ports.h"
#include "tagdb/jetfile.h"
#include "tagdb/taglinefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <chrono>
#include <memory>

namespace pemlyn::fuzz {

namespace {

// A file that cannot be opened reads as an empty array, so callers comparing bytes see it like an
// empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes the file hold exactly the input's bytes, even when a longer file of that name
// already exists.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

// Empties the scratch folder between inputs.
void clear(const QString& scratch) {
    QDir dir(scratch);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // An entry that remove cannot delete is taken to be a folder and removed with all its
        // contents.
        if (!QFile::remove(dir.filePath(name))) {
            QDir(dir.filePath(name)).removeRecursively();
        }
    }
}

// Hidden and system entries are listed too, so leftovers whose names start with a dot, such as
// .pemlyn- temporaries, are found.
QStringList entries(const QString& scratch) {
    return QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Boxes are the program's answer to a bad input: each is taken, with its default answer.
class TakingDialogs : public Dialogs {
  public:
    QStringList boxes;
    // Each box is kept as "title: text" so runners can count the boxes and show them in a problem.
    int MsgBox(const QString& text, int style, const QString& title) override {
        boxes << title + QStringLiteral(": ") + text;
        return mb::DefaultAnswer(style);
    }
    // The remaining dialogs return empty text, -1 or a silent progress, and show nothing.
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    void ShowOpen(CommonDialogState&) override {}
    void ShowHelp(CommonDialogState&) override {}
    void ShowModal(FormState&) override {}
    void PopupMenu(MenuItemState&, int) override {}
    void EnterWhatsThisMode() override {}
    std::unique_ptr<Progress> ShowProgress(const QString&, const QString&) override {
        return std::make_unique<SilentProgress>();
    }
    int ChooseItem(const QString&, const QString&, const QStringList&) override { return -1; }
};

class NoLauncher : public Launcher {
  public:
    bool start(const QString&) override { return false; }
};

class StayingShell : public Shell {
  public:
    void End(int) override {}
    bool SystemTrayAvailable() override { return false; }
};

// One run of the program's logic on the scratch folder.
struct Run {
    TakingDialogs dialogs;
    test::FixedClock clock;
    test::QueuedRandom random;
    IniSettingsStore settings;
    NoLauncher launcher;
    test::ScriptedInstanceGuard instance;
    test::CountingEventPump events;
    test::FixedScreen screen;
    StayingShell shell;
    std::unique_ptr<AppContext> app;

    // settings is built from settingsFile before the body runs, so AppContext is given a store on
    // that file; the two cache paths are then moved into the scratch folder.
    Run(const QString& scratch, const QString& settingsFile) : settings(settingsFile) {
        Ports ports;
        ports.dialogs = &dialogs;
        ports.clock = &clock;
        ports.random = &random;
        ports.settings = &settings;
        ports.launcher = &launcher;
        ports.instance = &instance;
        ports.events = &events;
        ports.screen = &screen;
        ports.shell = &shell;
        app = std::make_unique<AppContext>(ports, scratch);
        app->state.gSigCachePath = scratch + QStringLiteral("/QV-0032.SMV");
        app->state.gTagCachePath = scratch + QStringLiteral("/QV-0033.SMV");
    }
};

// ---- The database opener: OpenDB, then what start-up and a rotation do with the database ----

// Walks an index from its first record to EOF. A walk must end: more steps than the index can have
// records means it goes round.
void walk(engine::Recordset& rs, const QString& index, long limit, Outcome& out) {
    // An engine error ends the walk without a problem; only a walk longer than limit counts as
    // one.
    try {
        rs.setIndex(index);
        rs.MoveFirst();
        long steps = 0;
        while (!rs.eof()) {
            // current() is read at each step, so every record on the path is decoded, not just
            // stepped over.
            rs.current();
            rs.MoveNext();
            if (++steps > limit) {
                out.problems
                    << QStringLiteral("MoveNext on %1 goes on past %2 records").arg(index).arg(limit);
                return;
            }
        }
    } catch (const PemlynError&) {
        // A number is a clear answer.
    }
}

// Writes the input as fuzz.mdb and opens it through cSig.OpenDB. A refusal must come with exactly
// one box and leave the file unchanged. An opened file is read as the tagline list reads it,
// walked by both indexes, rotated three times with a save each time, and the written files must
// read back. Afterwards no journal, WAL or temporary file may remain.
Outcome runDatabase(const Input& input, const QString& scratch) {
    clear(scratch);
    Outcome out;
    const QString file = scratch + QStringLiteral("/fuzz.mdb");
    writeAll(file, input.bytes);
    // The hash is taken before opening, so after a refusal the file can be checked byte for byte.
    const QByteArray before = QCryptographicHash::hash(input.bytes, QCryptographicHash::Sha256);
    {
        Run run(scratch, scratch + QStringLiteral("/Pemlyn.ini"));
        cSig& sig = run.app->gSig;
        sig.OpenDB(file);
        if (!sig.DBIsOpen) {
            out.result = QStringLiteral("refused: ") + run.dialogs.boxes.value(0);
            if (run.dialogs.boxes.size() != 1) {
                out.problems << QStringLiteral("refused with %1 boxes").arg(run.dialogs.boxes.size());
            }
            if (QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256) != before) {
                out.problems << QStringLiteral("the refused file was changed");
            }
        } else {
            out.result = QStringLiteral("opened");
            // What the tagline list reads, then walks in both orders, then rotations as the timer makes them.
            if (const auto& list = run.app->frmMain.dtaTagline.Recordset()) {
                try {
                    list->ReadRows(0, 50);
                    list->ReadRows(list->RecordCount() / 2, 50);
                    list->MoveLast();
                    list->AbsolutePosition();
                } catch (const PemlynError&) {
                }
            }
            // The walks use a clone of sig's recordset, released before the rotations and CloseDB.
            auto rs = sig.recordset()->Clone();
            // 1000 plus ten steps per counted record, e.g. 700 records give 8000; if RecordCount
            // throws, 1000 stays.
            long limit = 1000;
            try {
                limit += 10 * rs->RecordCount();
            } catch (const PemlynError&) {
            }
            walk(*rs, QStringLiteral("PrimaryKey"), limit, out);
            walk(*rs, QStringLiteral("RecordID"), limit, out);
            rs.reset();
            // Fixed before the rotations: a sequential order, gNeedSaveAs at 0, and a signature
            // file in the scratch folder, so what SaveSig writes can be read back below.
            run.app->state.gSequencer = Sequencer::Sequential;
            run.app->state.gNeedSaveAs = 0;
            sig.SigFileName = scratch + QStringLiteral("/signatur.pce");
            sig.Signature = QStringLiteral("Fuzzed");
            for (int i = 0; i < 3; ++i) {
                sig.ChangeTag();
                sig.SaveSig();
            }
            // What was written reads back.
            if (QFile::exists(sig.SigFileName)) {
                try {
                    ReadTextFile(sig.SigFileName);
                    ReadCacheFile(run.app->state.gTagCachePath);
                } catch (const PemlynError& e) {
                    out.problems
                        << QStringLiteral("a file the program wrote does not read back: %1").arg(e.number());
                }
            }
            sig.CloseDB();
        }
    }
    // -wal, -journal and -shm are SQLite's side files; any of them, or a .pemlyn- temporary, still
    // present after the run is reported.
    for (const QString& name : entries(scratch)) {
        if (name.startsWith(QLatin1String(".pemlyn-")) || name.endsWith(QLatin1String("-wal")) ||
            name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-shm"))) {
            out.problems << QStringLiteral("left behind: ") + name;
        }
    }
    return out;
}

// keep reads a built file into a seed and deletes it, so later seeds start in an empty folder; raw
// builds a file straight from SQL, without the program's own table maker.
std::vector<Input> databaseSeeds(const QString& scratch) {
    std::vector<Input> seeds;
    auto keep = [&](const QString& name) {
        const QString path = scratch + u'/' + name;
        seeds.push_back({QStringLiteral("made:") + name, readAll(path)});
        QFile::remove(path);
    };
    auto raw = [&](const QString& name, const QString& sql) {
        test::RawDb(scratch + u'/' + name).exec(sql);
        keep(name);
    };
    QStringList few;
    // Every seventh tagline gets a non-ASCII tail, so the seed holds both plain and multibyte
    // text.
    for (int i = 1; i <= 40; ++i) {
        few << QStringLiteral("Tagline %1%2").arg(i).arg(i % 7 == 0 ? QStringLiteral(" — Grüße") : QString());
    }
    test::makeTaglineFile(scratch + QStringLiteral("/few.mdb"), few);
    keep(QStringLiteral("few.mdb"));
    QStringList many;
    for (int i = 1; i <= 700; ++i) {
        // 701 is prime and 997 mod 701 = 296 is not 0, so i = 1…700 gives 700 different numbers in
        // scrambled order (296, 592, 187, …), making text order differ from ID order.
        many << QStringLiteral("Saying number %1 of many, in order by text %2").arg(i).arg(997 * i % 701);
    }
    test::makeTaglineFile(scratch + QStringLiteral("/many.mdb"), many);
    keep(QStringLiteral("many.mdb"));
    test::makeTaglineFile(scratch + QStringLiteral("/empty.mdb"), {});
    keep(QStringLiteral("empty.mdb"));
    // The index names are the expected ones, but the unique index uses NOCASE, and printf adds one
    // tagline of 300000 characters.
    raw(QStringLiteral("foreign.mdb"),
        QStringLiteral(
            "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY AUTOINCREMENT, TagText VARCHAR(255));"
            "CREATE INDEX RecordID ON Taglines (ID);"
            "CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText COLLATE NOCASE);"
            "INSERT INTO Taglines (TagText) VALUES ('one'), ('Two'), ('three'), ('Four'), ('five'), "
            "('six'), (printf('%.*c', 300000, 'x'))"));
    // A column of its own named rowid hides SQLite's built-in name for the row number.
    raw(QStringLiteral("rowid.mdb"),
        QStringLiteral(
            "CREATE TABLE Taglines (rowid TEXT, ID INTEGER PRIMARY KEY, TagText TEXT);"
            "CREATE INDEX RecordID ON Taglines (ID); CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText);"
            "INSERT INTO Taglines VALUES ('a', 1, 'one'), ('b', 2, 'two'), ('c', 3, 'three')"));
    // A WITHOUT ROWID table, with no RecordID index.
    raw(QStringLiteral("withoutrowid.mdb"),
        QStringLiteral(
            "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT) WITHOUT ROWID;"
            "CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText); INSERT INTO Taglines VALUES (1, 'x')"));
    return seeds;
}

// ---- The text reader: what ReadTag, StripSig and the extraction dialog read ----

Outcome runText(const Input& input, const QString& scratch) {
    // The same file is read whole and as a cache value; the value may not be longer than the
    // whole. A value that TextFileProblem passes must come back unchanged after WriteTextFile and
    // ReadCacheFile. An error number is a refusal, not a problem, but FileExists must still return
    // -1 for the plain file and no .pemlyn- temporary may remain.
    clear(scratch);
    Outcome out;
    const QString file = scratch + QStringLiteral("/QV-0033.SMV");
    writeAll(file, input.bytes);
    try {
        const QString whole = ReadTextFile(file);
        const QString value = ReadCacheFile(file);
        out.result = QStringLiteral("read");
        if (whole.size() < value.size()) {
            out.problems << QStringLiteral("the cache reads longer than the file");
        }
        // What the program writes of it reads back unchanged, or is refused before anything is written.
        const QString copy = scratch + QStringLiteral("/copy.txt");
        if (TextFileProblem(value).isEmpty()) {
            WriteTextFile(copy, value);
            if (ReadCacheFile(copy) != value) {
                out.problems << QStringLiteral("written and read back, the text changed");
            }
        }
    } catch (const PemlynError& e) {
        out.result = QStringLiteral("refused %1").arg(e.number());
    }
    if (FileExists(file) != -1) {
        out.problems << QStringLiteral("FileExists does not see a plain file");
    }
    for (const QString& name : entries(scratch)) {
        if (name.startsWith(QLatin1String(".pemlyn-"))) {
            out.problems << QStringLiteral("left behind: ") + name;
        }
    }
    return out;
}

// Seeds at the size bound and one byte over, an empty file, and a line holding a NUL byte; the
// explicit length of 10 keeps the NUL and what follows it.
std::vector<Input> textSeeds(const QString&) {
    return {
        {QStringLiteral("made:empty"), QByteArray()},
        {QStringLiteral("made:limit"), QByteArray(kMaxTextFileBytes, 'a')},
        {QStringLiteral("made:over"), QByteArray(kMaxTextFileBytes + 1, 'a')},
        {QStringLiteral("made:nul"), QByteArray("tag\0line\r\n", 10)},
    };
}

// ---- The sources of an import: legacy databases, fortune files, text lists ----

Outcome runSource(const Input& input, const QString& scratch) {
    // Reads the input as whichever kind DetectTaglineFile names, at most three text columns for a
    // Jet file; a source must give one-line taglines and must not be changed by being read.
    clear(scratch);
    Outcome out;
    const QString file = scratch + QStringLiteral("/source");
    writeAll(file, input.bytes);
    // A reader that hangs in a damaged file is given up soon: the fuzzer has many more to try.
    SetJetReaderTimeout(std::chrono::milliseconds(2000));
    try {
        QStringList taglines;
        switch (DetectTaglineFile(file)) {
            case TaglineFileKind::Jet: {
                const std::vector<JetColumn> columns = JetTextColumns(file);
                for (size_t i = 0; i < columns.size() && i < 3; ++i) {
                    taglines << ReadJetColumn(file, columns[i]);
                }
                out.result = QStringLiteral("jet %1 columns").arg(columns.size());
                break;
            }
            case TaglineFileKind::Fortune:
                taglines = ReadFortuneFile(file);
                out.result = QStringLiteral("fortune");
                break;
            case TaglineFileKind::TextList:
                taglines = ReadTextList(file);
                out.result = QStringLiteral("text list");
                for (const QString& line : taglines) {
                    if (line.contains(u'\n') || line.contains(u'\r')) {
                        out.problems << QStringLiteral("a line of a text list holds a line break");
                    }
                }
                break;
        }
        // Checked after the switch: every fortune saying, lines and all, must have been joined
        // into one line.
        if (out.result == QLatin1String("fortune")) {
            for (const QString& saying : taglines) {
                if (saying.contains(u'\n') || saying.contains(u'\r')) {
                    out.problems << QStringLiteral("a saying was not joined into one line");
                }
            }
        }
    } catch (const PemlynError& e) {
        out.result = QStringLiteral("refused %1").arg(e.number());
    }
    // Byte comparison with the input: reading must leave the source as it was.
    if (readAll(file) != input.bytes) {
        out.problems << QStringLiteral("the source was changed by reading it");
    }
    return out;
}

std::vector<Input> sourceSeeds(const QString&) {
    std::vector<Input> seeds;
    for (const char* name : {"jet3-sample.mdb", "jet4-sample.mdb", "jet4-empty.mdb"}) {
        seeds.push_back({QStringLiteral("made:") + QLatin1String(name),
                         readAll(QStringLiteral(PEMLYN_FIXTURES_DIR "/jet/") + QLatin1String(name))});
    }
    // A saying over two lines, one ending in CRLF, and an empty saying between separators.
    seeds.push_back({QStringLiteral("made:fortune"), QByteArray("One\n  saying\n%\nTwo\r\n%\n\n%\n")});
    // A byte that is not valid UTF-8 on its own, mixed line ends, a blank line and a last line
    // with no line end.
    seeds.push_back({QStringLiteral("made:list"), QByteArray("Caf\xe9\r\nplain\n\nlast")});
    return seeds;
}

// ---- The settings reader: LoadSettings, and what a save of it gives back ----

QString snapshot(const AppContext& app) {
    // The values LoadSettings fills, joined by "\n|" into one string, so two loads compare in a
    // single test and a failure prints both.
    const AppState& s = app.state;
    return QStringList{QString::number(s.gNoTag),
                       QString::number(s.gInterval),
                       QString::number(s.gAlert),
                       app.gSig.SigFileName,
                       s.gSequencer.text(),
                       s.gFrequency.text(),
                       s.gLastChange.toString(Qt::ISODate),
                       app.gSig.DBFileName,
                       QString::number(s.gRecord),
                       QString::number(s.gTerminate),
                       QString::number(s.gSpawn),
                       s.gSpawnProgram.FullPath,
                       s.gSpawnProgram.BaseName}
        .join(QStringLiteral("\n|"));
}

// Loads the fuzzed file, saves into a fresh file, loads that, and needs the same snapshot both
// times; any box during the run is a problem.
Outcome runSettings(const Input& input, const QString& scratch) {
    clear(scratch);
    Outcome out;
    const QString file = scratch + QStringLiteral("/Pemlyn.ini");
    writeAll(file, input.bytes);
    Run run(scratch, file);
    LoadSettings(*run.app);
    const QString loaded = snapshot(*run.app);
    out.result = QStringLiteral("loaded");
    // Saved and loaded again, every value comes back.
    IniSettingsStore again(scratch + QStringLiteral("/again.ini"));
    // With the store switched, the second load reads only what SaveSettings wrote, never the
    // fuzzed file.
    run.app->ports.settings = &again;
    SaveSettings(*run.app);
    LoadSettings(*run.app);
    if (snapshot(*run.app) != loaded) {
        out.problems << QStringLiteral("saved and loaded again, the settings changed:\n%1\n%2")
                            .arg(loaded, snapshot(*run.app));
    }
    if (!run.dialogs.boxes.isEmpty()) {
        out.problems << QStringLiteral("a box: ") + run.dialogs.boxes.join(u' ');
    }
    return out;
}

std::vector<Input> settingsSeeds(const QString& scratch) {
    clear(scratch);
    const QString file = scratch + QStringLiteral("/Pemlyn.ini");
    Run run(scratch, file);
    AppState& s = run.app->state;
    // Every value is set away from its default, gRecord to a negative number, so the saved seed
    // holds each key with real content.
    s.gSequencer = Sequencer::Random;
    s.gFrequency = Frequency::OnLoad;
    s.gLastChange = QDate(2026, 2, 28);
    s.gRecord = -123456;
    s.gSpawnProgram = SplitPath(QStringLiteral("/usr/bin/thunderbird"));
    run.app->gSig.SigFileName = QStringLiteral("/home/jane/signatur.pce");
    SaveSettings(*run.app);
    return {{QStringLiteral("made:saved"), readAll(file)}};
}

}  // namespace

const std::vector<Target>& Targets() {
    // Built once on first call; databases use 4096-byte pages, the other targets 1, which leaves
    // the page-over-page mutation to databases alone.
    static const std::vector<Target> targets{
        {"databases", &databaseSeeds, &runDatabase, 4096},
        {"textfiles", &textSeeds, &runText, 1},
        {"settings", &settingsSeeds, &runSettings, 1},
        {"sources", &sourceSeeds, &runSource, 1},
    };
    return targets;
}

}  // namespace pemlyn::fuzz
