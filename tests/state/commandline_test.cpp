// The one parser of the command line: the words, the options and what is refused.
#include "state/commandline.h"

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

using Action = CommandLineRequest::Action;

// Splits only at single spaces and drops empty pieces, so "" gives an empty word list and no test
// word can ever contain a blank.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// Each row gives every field ParseCommandLine must fill; the ones a row leaves as {} or false must
// stay empty or false. For example, "--import a --quiet b" keeps both "a" and "b" as sources
// because --quiet between them does not end the list, and "--import a -- -odd" takes "-odd" as a
// source because it comes after "--".
TEST(CommandLineParser, EachLineAsksForOneRun) {
    // clang-format off
    const struct {
        const char* line;
        Action action;
        QStringList sources;
        QString target;
        QString table;
        QString column;
        bool quiet;
        QStringList assignments;
    } cases[] = {
        {"", Action::Window, {}, {}, {}, {}, false, {}},
        {"unload", Action::Rotate, {}, {}, {}, {}, false, {}},
        {"START", Action::Rotate, {}, {}, {}, {}, false, {}},
        {"--help", Action::Help, {}, {}, {}, {}, false, {}},
        {"-h", Action::Help, {}, {}, {}, {}, false, {}},
        {"--version", Action::Version, {}, {}, {}, {}, false, {}},
        {"--import a b c", Action::Import, {"a", "b", "c"}, {}, {}, {}, false, {}},
        {"--import a --quiet b", Action::Import, {"a", "b"}, {}, {}, {}, true, {}},
        {"--import=a", Action::Import, {"a"}, {}, {}, {}, false, {}},
        {"--import -", Action::Import, {"-"}, {}, {}, {}, false, {}},
        {"-q --import x.mdb --table T --column C", Action::Import, {"x.mdb"}, {}, "T", "C", true, {}},
        {"--import a -- -odd", Action::Import, {"a", "-odd"}, {}, {}, {}, false, {}},
        {"--export -", Action::Export, {}, "-", {}, {}, false, {}},
        {"--export out.txt --quiet", Action::Export, {}, "out.txt", {}, {}, true, {}},
        {"--settings", Action::Settings, {}, {}, {}, {}, false, {}},
        {"--set a=1 --set b=2", Action::Set, {}, {}, {}, {}, false, {"a=1", "b=2"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLineRequest r = ParseCommandLine(words(c.line));
        // Streaming r.error shows the parser's own reason when a row expected a real action but
        // got a usage error.
        EXPECT_EQ(r.action, c.action) << r.error.toStdString();
        EXPECT_EQ(r.sources, c.sources);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.table, c.table);
        EXPECT_EQ(r.column, c.column);
        EXPECT_EQ(r.quiet, c.quiet);
        EXPECT_EQ(r.assignments, c.assignments);
    }
}

// --next is accepted on either side of --print but not alone. Option names match case-sensitively,
// so "--PRINT" is refused, and a bare "print" is not taken as a command word.
TEST(CommandLineParser, PrintAndItsNext) {
    EXPECT_EQ(ParseCommandLine(words("--print")).action, Action::Print);
    EXPECT_FALSE(ParseCommandLine(words("--print")).next);
    for (const char* line : {"--print --next", "--next --print"}) {
        const CommandLineRequest r = ParseCommandLine(words(line));
        EXPECT_EQ(r.action, Action::Print) << line;
        EXPECT_TRUE(r.next) << line;
    }
    EXPECT_EQ(ParseCommandLine(words("--print x")).error,
              QStringLiteral("Unexpected word 'x' after --print."));
    EXPECT_EQ(ParseCommandLine(words("--next")).error, QStringLiteral("--next goes with --print."));
    EXPECT_EQ(ParseCommandLine(words("--PRINT")).action, Action::UsageError);
    EXPECT_EQ(ParseCommandLine(words("print")).action, Action::UsageError);
}

// An empty checkFile is how the request says that --check was given without a file.
TEST(CommandLineParser, CheckTakesAtMostOneFile) {
    const CommandLineRequest own = ParseCommandLine(words("--check"));
    EXPECT_EQ(own.action, Action::Check);
    EXPECT_TRUE(own.checkFile.isEmpty());
    const CommandLineRequest file = ParseCommandLine(words("--check some.mdb"));
    EXPECT_EQ(file.action, Action::Check);
    EXPECT_EQ(file.checkFile, QStringLiteral("some.mdb"));
}

// The messages are compared word for word, so rewording any text in the parser means changing its
// row here. The "unload now" and "now unload" rows show that the order of the extra word does not
// matter: "start" and "unload" are refused unless they are the only word.
TEST(CommandLineParser, WhatIsNotUnderstoodIsAUsageErrorThatSaysWhy) {
    // clang-format off
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"--bogus", "Unknown option 'bogus'."},
        {"--import", "Missing value after '--import'."},
        {"--import a --column", "Missing value after '--column'."},
        {"unload now", "Unknown command 'unload now': the words \"start\" and \"unload\" stand alone."},
        {"now unload", "Unknown command 'now unload': the words \"start\" and \"unload\" stand alone."},
        {"--quiet", "--quiet goes with --import or --export."},
        {"--quiet unload", "--quiet goes with --import or --export."},
        {"--table T --settings", "--table goes with --import, not with --settings."},
        {"--help --version", "--help and --version cannot be used together."},
        {"--export a b", "Unexpected word 'b' after --export."},
        {"--settings=x", "Unexpected value after '--settings'."},
        {"--check a b", "Unexpected word 'b' after --check."},
        {"--check --quiet", "--quiet goes with --import or --export, not with --check."},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLineRequest r = ParseCommandLine(words(c.line));
        EXPECT_EQ(r.action, Action::UsageError);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
    }
}

// Keeps the help text and the option table in step: adding an option to CommandLineOptions without
// a help line fails here.
TEST(CommandLineParser, TheHelpListsEveryDeclaredOption) {
    const QString help = OptionsHelp();
    for (const CommandLineOption& option : CommandLineOptions()) {
        // Only the last entry of names is looked for, followed by a space and the value name when
        // the option takes a value, for example "--import" plus its value name.
        const QString name = QStringLiteral("--") + option.names.constLast();
        EXPECT_TRUE(help.contains(name + (option.valueName.isEmpty() ? QString() : u' ' + option.valueName)))
            << name.toStdString();
    }
    // Every help line must fit in 79 characters, so a long option description has to be wrapped in
    // the help text itself.
    for (const QString& line : help.split(u'\n')) {
        EXPECT_LE(line.size(), 79) << line.toStdString();
    }
}

}  // namespace
}  // namespace pemlyn::test
