/*
 * Turns the arguments after the program's name into one CommandLineRequest, and writes the --help
 * text, both from a single table of option rows. ParseCommandLine first checks the joined text for
 * the bare words "start" and "unload". Otherwise it hands the arguments to QCommandLineParser with
 * every row registered. It then picks the one row whose own action names the run and checks every
 * other option against that run before each row's take function fills the request. The table is a
 * function-local static, built on first call and shared by parsing, help and the error messages.
 */
#include "state/commandline.h"

#include <QCommandLineParser>

#include <algorithm>

namespace pemlyn {

// Lower-cased and compared, not case-folded: folding would also take look-alikes such as "ſtart".
bool IsStartCommand(const QString& commandLine) {
    // Only the whole text matches: "start now" or "start " is not the start command.
    return commandLine.toLower() == QLatin1String("start");
}

bool IsCommandLineRun(const QString& commandLine) {
    const QString word = commandLine.toLower();
    // "Unload" matches, but "unload --quiet" does not and goes on to the option parser.
    return word == QLatin1String("start") || word == QLatin1String("unload");
}

namespace {

using Action = CommandLineRequest::Action;
using Words = CommandLineOption::Words;

// Made on first use: the daily run's "unload" never needs the table.
// clang-format off
const std::vector<CommandLineOption>& optionTable() {
    // Each row gives names, value name, help, action, goesWith, words, take and wordsName in the
    // struct's order. A row whose action is Window only adds to another row's run, which it names
    // in goesWith. A row lists its longer name last.
    static const std::vector<CommandLineOption> table = {
    {{QStringLiteral("h"), QStringLiteral("help")}, {},
     QStringLiteral("print this help and end"),
     Action::Help, {}, Words::None, nullptr, {}},
    {{QStringLiteral("version")}, {},
     QStringLiteral("print the version and end"),
     Action::Version, {}, Words::None, nullptr, {}},
    {{QStringLiteral("import")}, QStringLiteral("SOURCE..."),
     QStringLiteral("add the taglines of every SOURCE to the tagline database the settings name, all of them "
                    "or none: a legacy Jet database (.mdb), a fortune file, a text list (one tagline a line),"
                    " a folder (its fortune files and text lists, not its subfolders; .dat indexes and second"
                    " names of a file are skipped), or - for standard input; prints a summary for each source"
                    " and the total"),
     Action::Import, {}, Words::Any,
     [](CommandLineRequest& r, const QStringList& values) { r.sources << values; }, {}},
    {{QStringLiteral("table")}, QStringLiteral("NAME"),
     QStringLiteral("the table of a legacy database that holds the taglines"),
     Action::Window, {Action::Import}, Words::None,
     [](CommandLineRequest& r, const QStringList& values) { r.table = values.constLast(); }, {}},
    {{QStringLiteral("column")}, QStringLiteral("NAME"),
     QStringLiteral("the column of a legacy database that holds the taglines (without them, "
                    "\"Taglines\".\"TagText\", or the only text column there is)"),
     Action::Window, {Action::Import}, Words::None,
     [](CommandLineRequest& r, const QStringList& values) { r.column = values.constLast(); }, {}},
    {{QStringLiteral("export")}, QStringLiteral("FILE"),
     QStringLiteral("write the taglines of that database to FILE in the order of their record numbers: a text"
                    " list when FILE ends in .txt, otherwise a fortune file (run strfile on it for fortune's "
                    "index); - writes a fortune file to standard output"),
     Action::Export, {}, Words::None,
     [](CommandLineRequest& r, const QStringList& values) { r.target = values.constLast(); }, {}},
    {{QStringLiteral("q"), QStringLiteral("quiet")}, {},
     QStringLiteral("no progress line while a long import or export runs"),
     Action::Window, {Action::Import, Action::Export}, Words::None,
     [](CommandLineRequest& r, const QStringList&) { r.quiet = true; }, {}},
    {{QStringLiteral("settings")}, {},
     QStringLiteral("print the settings, one KEY=VALUE a line"),
     Action::Settings, {}, Words::None, nullptr, {}},
    {{QStringLiteral("set")}, QStringLiteral("KEY=VALUE"),
     QStringLiteral("change a setting (the option may be repeated); each value is checked as the menus check "
                    "it, and a value refused changes nothing"),
     Action::Set, {}, Words::None,
     [](CommandLineRequest& r, const QStringList& values) { r.assignments << values; }, {}},
    {{QStringLiteral("print")}, {},
     QStringLiteral("write the signature file, as it is, to standard output; changes nothing"),
     Action::Print, {}, Words::None, nullptr, {}},
    {{QStringLiteral("next")}, {},
     QStringLiteral("first change the tagline as \"Change Tag Now!\" does and keep the change (the signature "
                    "file, the caches, the position); a running Pemlyn window makes the change itself, and "
                    "when it cannot within a second the current signature is printed and standard error "
                    "says why (status 0)"),
     Action::Window, {Action::Print}, Words::None,
     [](CommandLineRequest& r, const QStringList&) { r.next = true; }, {}},
    {{QStringLiteral("target")}, QStringLiteral("NAME"),
     QStringLiteral("print the other signature file NAME (Options | Other Signature Files...) instead of "
                    "the signature file; with --next, after the change, which writes every one of them"),
     Action::Window, {Action::Print}, Words::None,
     [](CommandLineRequest& r, const QStringList& values) { r.printTarget = values.constLast(); }, {}},
    {{QStringLiteral("check")}, {},
     QStringLiteral("check that database (or FILE) as Pemlyn opens it, with SQLite's own integrity check; "
                    "indexes out of order are rebuilt, and taglines that differ from another only in letter "
                    "case go to NAME.duplicates.txt beside it; exit 0 sound or repaired, 1 damaged (nothing "
                    "changed)"),
     Action::Check, {}, Words::AtMostOne,
     [](CommandLineRequest& r, const QStringList& values) { r.checkFile = values.value(0); },
     QStringLiteral("[FILE]")},
};
    // clang-format on
    return table;
}

QString dashed(const QString& name) {
    // One-letter names take a single dash: "h" gives "-h", "help" gives "--help".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The longest name: what messages call the option.
QString optionName(const CommandLineOption& option) {
    return dashed(option.names.constLast());
}

// Names every row whose own action is in the list, in the list's order: quiet's {Import, Export}
// gives "--import or --export".
QString runsText(const std::vector<Action>& actions) {
    QStringList names;
    for (const Action action : actions) {
        for (const CommandLineOption& option : optionTable()) {
            if (option.action == action) {
                names << optionName(option);
            }
        }
    }
    return names.join(QStringLiteral(" or "));
}

// A request that carries only the error; every other field keeps its default.
CommandLineRequest usageError(const QString& error) {
    CommandLineRequest request;
    request.action = Action::UsageError;
    request.error = error;
    return request;
}

}  // namespace

const std::vector<CommandLineOption>& CommandLineOptions() {
    return optionTable();
}

CommandLineRequest ParseCommandLine(const QStringList& arguments) {
    CommandLineRequest request;
    // No arguments: the default request, Action::Window.
    if (arguments.isEmpty()) {
        return request;
    }
    // The bare words are matched before the parser sees them, so "start" never reaches it as a
    // stray word.
    if (IsCommandLineRun(arguments.join(QLatin1Char(' ')))) {
        request.action = Action::Rotate;
        return request;
    }

    // Every row is registered, so an unknown option or a missing value makes parse fail with the
    // parser's own message.
    QCommandLineParser parser;
    for (const CommandLineOption& option : optionTable()) {
        parser.addOption(QCommandLineOption(option.names, option.help, option.valueName));
    }
    // The parser takes the first word for the program's name.
    if (!parser.parse(QStringList{QStringLiteral("pemlyn")} + arguments)) {
        return usageError(parser.errorText());
    }

    // The run is the single set row whose action is not Window. A second one is refused in table
    // order: --print --settings gives "--settings and --print cannot be used together."
    const CommandLineOption* run = nullptr;
    for (const CommandLineOption& option : optionTable()) {
        if (option.action == Action::Window || !parser.isSet(option.names.constFirst())) {
            continue;
        }
        if (run) {
            return usageError(optionName(*run) + QStringLiteral(" and ") + optionName(option) +
                              QStringLiteral(" cannot be used together."));
        }
        run = &option;
    }
    const QStringList words = parser.positionalArguments();
    // With no run, the first set option in table order is named with the runs it needs: --quiet
    // alone gives "--quiet goes with --import or --export." With no option set, the arguments held
    // only words.
    if (!run) {
        // Options without a run of their own, or words: nothing to do but say what is wrong.
        for (const CommandLineOption& option : optionTable()) {
            if (parser.isSet(option.names.constFirst())) {
                return usageError(optionName(option) + QStringLiteral(" goes with ") +
                                  runsText(option.goesWith) + QStringLiteral("."));
            }
        }
        return usageError(QStringLiteral("Unknown command '") + arguments.join(QLatin1Char(' ')) +
                          QStringLiteral("': the words \"start\" and \"unload\" stand alone."));
    }
    // Words::None allows no word and AtMostOne allows one, so the reported word is the first or
    // the second: --check a b reports 'b'. Any has no limit.
    if ((run->words == Words::None && !words.isEmpty()) ||
        (run->words == Words::AtMostOne && words.size() > 1)) {
        const QString& stray = run->words == Words::None ? words.constFirst() : words.at(1);
        return usageError(QStringLiteral("Unexpected word '") + stray + QStringLiteral("' after ") +
                          optionName(*run) + QStringLiteral("."));
    }

    request.action = run->action;
    for (const CommandLineOption& option : optionTable()) {
        if (!parser.isSet(option.names.constFirst())) {
            continue;
        }
        // Every other set option must list the run's action in goesWith: --table with --export
        // gives "--table goes with --import, not with --export."
        if (&option != run && std::find(option.goesWith.cbegin(), option.goesWith.cend(), run->action) ==
                                  option.goesWith.cend()) {
            return usageError(optionName(option) + QStringLiteral(" goes with ") + runsText(option.goesWith) +
                              QStringLiteral(", not with ") + optionName(*run) + QStringLiteral("."));
        }
        // A switch gets an empty list. A value option gets one entry per use, and the run's own
        // words are appended when it takes words: --import a b c gives sources a, b, c, and
        // --check FILE passes FILE this way. Rows such as --table keep the last entry; --set keeps
        // them all in order.
        if (option.take) {
            QStringList values =
                option.valueName.isEmpty() ? QStringList() : parser.values(option.names.constFirst());
            if (&option == run && run->words != Words::None) {
                values << words;
            }
            option.take(request, values);
        }
    }
    return request;
}

// Each row becomes a head (dashed names, then the value or words name) and its help, wrapped into
// a column that starts at 22 characters so that lines stay within 79.
QString OptionsHelp() {
    constexpr int kColumn = 22;
    constexpr int kWidth = 79;
    QString text;
    for (const CommandLineOption& option : optionTable()) {
        QStringList names;
        for (const QString& name : option.names) {
            names << dashed(name);
        }
        QString head = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!option.valueName.isEmpty()) {
            head += QLatin1Char(' ') + option.valueName;
        } else if (!option.wordsName.isEmpty()) {
            head += QLatin1Char(' ') + option.wordsName;
        }
        // The text wrapped at word boundaries to the width of a terminal.
        QStringList lines{QString()};
        for (const QString& word : option.help.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A word starts a new line when adding it after a blank would pass 57 characters (79
            // minus 22). A longer single word still sits alone on a line, never split.
            if (!lines.constLast().isEmpty() &&
                lines.constLast().size() + 1 + word.size() > kWidth - kColumn) {
                lines << QString();
            }
            lines.last() += (lines.constLast().isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // A head of 22 characters or more gets a line of its own. A shorter one, such as "  -h,
        // --help" (12), is padded to 22 before the first help line, and later lines are padded
        // with blanks.
        if (head.size() >= kColumn) {
            text += head + QLatin1Char('\n');
            head.clear();
        }
        for (const QString& line : lines) {
            text += head.leftJustified(kColumn) + line + QLatin1Char('\n');
            head.clear();
        }
    }
    return text;
}

QString UsageErrorText(const QString& error) {
    return QStringLiteral("pemlyn: ") + error + QStringLiteral("\nTry 'pemlyn --help' for more information.");
}

}  // namespace pemlyn
