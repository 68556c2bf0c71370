#pragma once
// The command line. Two rules live side by side:
// - the words "start" and "unload": the argument text is one string (the arguments joined by single
//   blanks) and only the whole text counts, in any letter case: "START" is a word;
// - the options for scripts ("--import", "--settings", ...): parsed in one place, from one table of
//   declarations (kCommandLineOptions in commandline.cpp). An option is added there, with one row.
// Anything else (an unknown option, a missing value, a stray word) is a usage error: the program
// says so on standard error and ends with status 2, and never opens its window for it.
#include <QString>
#include <QStringList>

#include <vector>

namespace pemlyn {

// "start" or "unload": a run that rotates once and closes.
bool IsCommandLineRun(const QString& commandLine);
// "start": the closing also launches the configured program.
bool IsStartCommand(const QString& commandLine);

// What one command line asks for.
struct CommandLineRequest {
    enum class Action {
        Window,      // no arguments: the main window
        Rotate,      // "start" or "unload"
        Help,        // --help
        Version,     // --version
        Import,      // --import SOURCE...
        Export,      // --export FILE
        Settings,    // --settings
        Set,         // --set KEY=VALUE...
        Check,       // --check [FILE]
        Print,       // --print [--next]
        UsageError,  // see `error`
    };
    Action action = Action::Window;
    QStringList sources;      // --import: files, folders, "-" for standard input
    QString target;           // --export: a file, "-" for standard output
    QString table;            // --table: of a legacy database
    QString column;           // --column: of a legacy database
    bool quiet = false;       // --quiet: no progress line
    QStringList assignments;  // --set, in their order
    bool next = false;        // --next: --print changes the tagline first
    QString printTarget;      // --target: --print prints that other signature file
    QString checkFile;        // --check: a database file; empty: the one the settings name
    QString error;            // UsageError: what is wrong, one line
};

// One option: its names (without dashes), the name of its value (empty: it takes none), what
// --help says of it, and what it does to the request.
struct CommandLineOption {
    using Action = CommandLineRequest::Action;
    // The words after the options that an action takes.
    enum class Words { None, Any, AtMostOne };

    QStringList names;
    QString valueName;
    QString help;
    // The run it asks for; Window for an option that goes with another one's run.
    Action action = Action::Window;
    // For an option that goes with another one's run: the runs it goes with.
    std::vector<Action> goesWith;
    Words words = Words::None;
    // Stores the option's values (one per use; none for a switch used once) in the request.
    void (*take)(CommandLineRequest& request, const QStringList& values) = nullptr;
    // What --help calls the words an option without a value takes ("[FILE]").
    QString wordsName;
};

// Every option, in the order --help lists them.
const std::vector<CommandLineOption>& CommandLineOptions();

// The request of the arguments after the program's name.
CommandLineRequest ParseCommandLine(const QStringList& arguments);

// The lines of --help that describe the options, from their declarations.
QString OptionsHelp();

// What a usage error prints: the error and where to read more.
QString UsageErrorText(const QString& error);

}  // namespace pemlyn
