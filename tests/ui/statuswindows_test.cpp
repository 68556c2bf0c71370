/*
 * Checks the status, About and thanks windows through the logic layer, with the test app's
 * scripted dialogs in place of real windows. Each test sets the app's state and queues an
 * expectModal callback under the form's name. It then calls ShowStatusWindow or ShowAboutWindow,
 * and the callback reads or presses the form's controls while that form is open. The status tests
 * cover the six-line label, the signature box, centring in twips and that the texts are fixed at
 * load. The About tests cover the text's shape, the version and the date taken from the test
 * clock, and how a press on the clock icon swaps About for the thanks window.
 */
#include "app/wiring.h"
#include "support/test_app.h"
#include "ui/statuslogic.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

// Converts to std::string so that a failed comparison prints readable text.
std::string S(const QString& s) {
    return s.toStdString();
}

// ---- Status window ----------------------------------------------------------------------------

struct StatusCase {
    // Names the case in failure output, and through PrintTo in the parameterised test's printout.
    const char* what;
    // Sequencer and frequency are given as text and parsed with fromText before use, while the
    // command line is stored exactly as written, blanks and case included.
    QString sequencer, frequency, commandLine;
    // The cases show the rules: gAlert 1 disables the closing warning and any other value (-1, 0,
    // 2) enables it; gNoTag 0 disables taglines and -1, 1 or 7 leave them on.
    int16_t alert, terminate, noTag;
    // The six expected label lines, joined with CR LF before they are compared.
    QStringList lines;
};

// Lets gtest print a case by its description rather than as a raw byte dump.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.what;
}

class StatusLinesTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLinesTest, ShowsTheSixLines) {
    const StatusCase& c = GetParam();
    test::TestApp t;
    t->state.gSequencer = SequencerMode::fromText(c.sequencer);
    t->state.gFrequency = FrequencyMode::fromText(c.frequency);
    t->state.commandLine = c.commandLine;
    t->state.gAlert = c.alert;
    t->state.gTerminate = c.terminate;
    t->state.gNoTag = c.noTag;
    // A copy of the state, kept so the checks below can show the window only reads it.
    const AppState before = t->state;

    QString label;
    // Runs while frmStatus is modal and takes the label caption as built at load.
    t.dialogs.expectModal(QStringLiteral("frmStatus"), [&](FormState& form) {
        label = static_cast<FrmStatus&>(form).lblStatus.caption();
    });
    ShowStatusWindow(*t);

    // The label is the six lines joined with CR LF, so no break follows the last line, as the next
    // check confirms.
    EXPECT_EQ(S(label), S(c.lines.join(QStringLiteral("\r\n")))) << c.what;
    EXPECT_FALSE(label.endsWith(QLatin1Char('\n')));
    // Only read.
    EXPECT_EQ(S(t->state.gSequencer.text()), S(before.gSequencer.text()));
    EXPECT_EQ(S(t->state.commandLine), S(before.commandLine));
    // gTerminate could have been changed by the terminate branch, so it is checked along with the
    // other fields.
    EXPECT_EQ(t->state.gTerminate, before.gTerminate);
}

const QString kSeqRandom = QStringLiteral("Sequencer is set to: Random");
const QString kFreqDaily = QStringLiteral("Frequency is set to: Daily");
const QString kNotUsed = QStringLiteral("Command Line Arguement is: Not Used");
// Used whenever gAlert is anything other than 1.
const QString kWarnOn = QStringLiteral("Warning screen on closing is enabled (default).");
const QString kWarnOff = QStringLiteral("Warning screen on closing is disabled.");
// Chosen when the command line is exactly Unload or START in any case, whatever gTerminate holds,
// or otherwise when gTerminate is 0. For example, "unload now" with gTerminate 1 gives kNoTerm,
// and with gTerminate 0 it gives kTerm.
const QString kTerm = QStringLiteral("Pemlyn will terminate after changing tagline.");
const QString kNoTerm = QStringLiteral("Pemlyn will not terminate after changing tagline.");
const QString kTagOn = QStringLiteral("Tagline function enabled (default)");
const QString kTagOff = QStringLiteral("Tagline function disabled");

// Each case drives one branch of the six lines. The " start" case shows that the command line is
// matched without trimming, so a leading blank falls through to the gTerminate rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLinesTest,
    ::testing::Values(
        StatusCase{"defaults, empty command line",
                   "Random",
                   "Daily",
                   "",
                   0,
                   0,
                   -1,
                   {kSeqRandom, kFreqDaily, kNotUsed, kWarnOn, kTerm, kTagOn}},
        StatusCase{"Unload keeps its case and terminates whatever gTerminate says",
                   "Random",
                   "Daily",
                   "Unload",
                   1,
                   1,
                   1,
                   {kSeqRandom, kFreqDaily, "Command Line Arguement is: Unload", kWarnOff, kTerm, kTagOn}},
        StatusCase{"START in capitals also terminates",
                   "Random",
                   "Daily",
                   "START",
                   0,
                   1,
                   -1,
                   {kSeqRandom, kFreqDaily, "Command Line Arguement is: START", kWarnOn, kTerm, kTagOn}},
        StatusCase{
            "'unload now' is shown as typed and the fifth line follows gTerminate",
            "Random",
            "Daily",
            "unload now",
            0,
            1,
            -1,
            {kSeqRandom, kFreqDaily, "Command Line Arguement is: unload now", kWarnOn, kNoTerm, kTagOn}},
        StatusCase{"'unload now' with gTerminate 0 terminates",
                   "Random",
                   "Daily",
                   "unload now",
                   0,
                   0,
                   -1,
                   {kSeqRandom, kFreqDaily, "Command Line Arguement is: unload now", kWarnOn, kTerm, kTagOn}},
        StatusCase{"blanks around a command word are not trimmed",
                   "Random",
                   "Daily",
                   " start",
                   0,
                   -1,
                   -1,
                   {kSeqRandom, kFreqDaily, "Command Line Arguement is:  start", kWarnOn, kNoTerm, kTagOn}},
        StatusCase{
            "Static with an empty frequency",
            "Static",
            "",
            "",
            0,
            0,
            -1,
            {"Sequencer is set to: Static", "Frequency is set to: ", kNotUsed, kWarnOn, kTerm, kTagOn}},
        StatusCase{"gAlert 1 disables the warning, gNoTag 0 disables taglines",
                   "Sequential",
                   "On Load",
                   "",
                   1,
                   -1,
                   0,
                   {"Sequencer is set to: Sequential", "Frequency is set to: On Load", kNotUsed, kWarnOff,
                    kNoTerm, kTagOff}},
        StatusCase{"gAlert other than 1 counts as enabled",
                   "Random",
                   "Demo",
                   "",
                   -1,
                   5,
                   1,
                   {kSeqRandom, "Frequency is set to: Demo", kNotUsed, kWarnOn, kNoTerm, kTagOn}},
        StatusCase{"gAlert 2 counts as enabled",
                   "Random",
                   "Daily",
                   "",
                   2,
                   0,
                   7,
                   {kSeqRandom, kFreqDaily, kNotUsed, kWarnOn, kTerm, kTagOn}}));

// The box holds the signature, a CR LF, the tag and a final CR LF. Empty inputs give "\r\n\r\n",
// and a body that already ends in a break gets a second one.
TEST(StatusWindow, SignatureBoxHoldsBodyTagAndTwoLineBreaks) {
    struct Case {
        QString signature, tag, expected;
    };
    const Case cases[] = {
        {"", "", "\r\n\r\n"},
        {"Jo Bloggs\r\nSomewhere", "A tagline.", "Jo Bloggs\r\nSomewhere\r\nA tagline.\r\n"},
        {"Body ending in a break\r\n", "  blanks kept  ",
         "Body ending in a break\r\n\r\n  blanks kept  \r\n"},
    };
    for (const Case& c : cases) {
        test::TestApp t;
        // The box is filled from gSig when the form loads, so both fields are set before the
        // window is shown.
        t->gSig.Signature = c.signature;
        t->gSig.Tag = c.tag;
        QString box;
        t.dialogs.expectModal(QStringLiteral("frmStatus"), [&](FormState& form) {
            box = static_cast<FrmStatus&>(form).txtStatusSig.text();
        });
        ShowStatusWindow(*t);
        EXPECT_EQ(S(box), S(c.expected));
        // Building the box must not write back into gSig.
        EXPECT_EQ(S(t->gSig.Signature), S(c.signature));
        EXPECT_EQ(S(t->gSig.Tag), S(c.tag));
    }
}

// A 9600 x 7200 twip screen and the 6165 x 3435 designed window give left (9600 - 6165) / 2 =
// 1717.5 and top (7200 - 3435) / 2 = 1882.5.
TEST(StatusWindow, LoadsCentredAndDoneUnloads) {
    test::TestApp t;
    t.screen.width = 9600;
    t.screen.height = 7200;
    bool stillLoadedAfterDone = true;
    double left = -1, top = -1;
    t.dialogs.expectModal(QStringLiteral("frmStatus"), [&](FormState& form) {
        auto& status = static_cast<FrmStatus&>(form);
        left = form.left();
        top = form.top();
        // Pressing Done inside the callback unloads the form at once, which isLoaded then reports.
        status.cmdDone.press();
        stillLoadedAfterDone = form.isLoaded();
    });
    ShowStatusWindow(*t);
    EXPECT_FALSE(stillLoadedAfterDone);
    // The designed size, centred.
    EXPECT_DOUBLE_EQ(left, (9600 - 6165) / 2.0);
    EXPECT_DOUBLE_EQ(top, (7200 - 3435) / 2.0);
}

// Changing the tag while the window is open does not change what the box shows.
TEST(StatusWindow, TextsAreBuiltOnceAtLoad) {
    test::TestApp t;
    t->gSig.Tag = QStringLiteral("first");
    QString after;
    t.dialogs.expectModal(QStringLiteral("frmStatus"), [&](FormState& form) {
        // Changed after load, so the box shows this value only if it were rebuilt later.
        t->gSig.Tag = QStringLiteral("second");  // a timer tick while the window is open
        after = static_cast<FrmStatus&>(form).txtStatusSig.text();
    });
    ShowStatusWindow(*t);
    // The empty signature, a CR LF, the tag as it was at load, then a CR LF.
    EXPECT_EQ(S(after), "\r\nfirst\r\n");
}

// ---- About window ------------------------------------------------------------------------------

TEST(AboutWindow, TextHasItsShape) {
    test::TestApp t;
    // A fixed moment from the test clock, so the Last Update line is a known date.
    t.clock.moment = QDateTime(QDate(2027, 11, 5), QTime(23, 59, 0));
    QString about, copyright;
    t.dialogs.expectModal(QStringLiteral("frmAbout"), [&](FormState& form) {
        auto& frm = static_cast<FrmAbout&>(form);
        about = frm.txtAbout.text();
        copyright = frm.txtCopyRight.text();
    });
    ShowAboutWindow(*t);

    // The expected date is built with the same long format from the system locale.
    const QString longDate = QLocale::system().toString(QDate(2027, 11, 5), QLocale::LongFormat);
    ASSERT_TRUE(longDate.contains(QStringLiteral("2027")));
    // Checks the locale assumption first, so a different locale fails here and not in a confusing
    // comparison of the whole text.
    ASSERT_TRUE(longDate.contains(QStringLiteral("November")));  // the tests run in the C locale

    // The text starts with a break and ends with two, so splitting on CR LF gives ten parts, with
    // the first and the last two empty.
    const QStringList parts = about.split(QStringLiteral("\r\n"));
    ASSERT_EQ(parts.size(), 10) << S(about);
    EXPECT_EQ(S(parts[0]), "");  // begins with an empty line
    EXPECT_EQ(S(parts[1]), "Ostrel's Signature Generator");
    EXPECT_EQ(S(parts[2]), " Version: 1.0.3");
    EXPECT_EQ(S(parts[3]), S("Last Update: " + longDate));
    EXPECT_EQ(S(parts[4]), "");
    // Only the shape of the feedback line is checked: an '@' and the word e-mail.
    EXPECT_TRUE(parts[5].contains(QLatin1Char('@')))
        << "feedback line with an e-mail address: " << S(parts[5]);
    EXPECT_TRUE(parts[5].contains(QStringLiteral("e-mail"))) << S(parts[5]);
    EXPECT_EQ(S(parts[6]), "");
    EXPECT_EQ(S(parts[7]),
              "This is a very simple little program to create Signature files. "
              "It can sequentially or randomly change the tagline on your sSignature file. "
              "See the accompaning readme.txt for more information. "
              "This program should be self-explanatory.");
    // Ends with two line breaks.
    EXPECT_EQ(S(parts[8]), "");
    EXPECT_EQ(S(parts[9]), "");
    EXPECT_TRUE(about.endsWith(QStringLiteral("self-explanatory.\r\n\r\n")));

    // Three lines joined by two CR LF pairs, with no break at the end.
    EXPECT_EQ(copyright.split(QStringLiteral("\r\n")).size(), 3) << S(copyright);
    EXPECT_FALSE(copyright.endsWith(QStringLiteral("\r\n")));
}

TEST(AboutWindow, VersionComesFromTheBuild) {
    // VersionText formats the build's major, minor and revision macros as major.minor.revision.
    EXPECT_EQ(S(VersionText()), "1.0.3");
    EXPECT_EQ(S(VersionText()), S(QStringLiteral("%1.%2.%3")
                                      .arg(PEMLYN_VERSION_MAJOR)
                                      .arg(PEMLYN_VERSION_MINOR)
                                      .arg(PEMLYN_VERSION_REVISION)));
}

TEST(AboutWindow, LastUpdateIsTheDayTheWindowOpens) {
    test::TestApp t;
    // Two days in a row and a later year show that the date follows the clock at each showing and
    // is not a fixed value.
    for (QDate day : {QDate(2026, 3, 14), QDate(2026, 3, 15), QDate(2031, 1, 1)}) {
        t.clock.moment = QDateTime(day, QTime(8, 0));
        QString about;
        // A fresh expectation for this pass's showing of the window.
        t.dialogs.expectModal(QStringLiteral("frmAbout"),
                              [&](FormState& form) { about = static_cast<FrmAbout&>(form).txtAbout.text(); });
        ShowAboutWindow(*t);
        EXPECT_TRUE(
            about.contains(QStringLiteral("\r\nLast Update: ") + LongDate(day) + QStringLiteral("\r\n")))
            << S(about);
    }
}

TEST(AboutWindow, ByeUnloadsIt) {
    test::TestApp t;
    bool loadedAfterBye = true;
    t.dialogs.expectModal(QStringLiteral("frmAbout"), [&](FormState& form) {
        EXPECT_TRUE(form.isLoaded());
        // Bye unloads the form while the callback still runs.
        static_cast<FrmAbout&>(form).cmdBye.press();
        loadedAfterBye = form.isLoaded();
    });
    ShowAboutWindow(*t);
    EXPECT_FALSE(loadedAfterBye);
}

// ---- Thanks window -----------------------------------------------------------------------------

TEST(ThanksWindow, DoubleClickOnTheIconReplacesAboutWithThanks) {
    test::TestApp t;
    t.clock.moment = QDateTime(QDate(2026, 7, 4), QTime(12, 0));
    bool aboutLoadedDuringThanks = true;
    bool aboutLoadedAfterThanks = true;
    bool thanksLoadedAfterClick = true;
    QString greeting;
    FrmAbout* about = nullptr;

    // The two expectations are chained in order. The thanks window opens from inside the About
    // callback, so its expectation runs nested within the first.
    t.dialogs
        .expectModal(QStringLiteral("frmAbout"),
                     [&](FormState& form) {
                         about = &static_cast<FrmAbout&>(form);
                         // In the logic layer, a press on imgClock stands for the double-click
                         // that opens the thanks window.
                         about->imgClock.press();  // the double-click
                         aboutLoadedAfterThanks = form.isLoaded();
                     })
        .expectModal(QStringLiteral("frmSurprise"), [&](FormState& form) {
            auto& thanks = static_cast<FrmSurprise&>(form);
            // Reads the About form through the pointer saved by the outer callback, because by now
            // About should already be unloaded.
            aboutLoadedDuringThanks = about->isLoaded();
            greeting = thanks.txtMe.text();
            thanks.Image1.press();
            thanksLoadedAfterClick = form.isLoaded();
        });
    ShowAboutWindow(*t);

    // True when both chained expectations have been used.
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_FALSE(aboutLoadedDuringThanks) << "the About window closes as the thanks window opens";
    EXPECT_FALSE(thanksLoadedAfterClick) << "a click on the picture closes the thanks window";
    EXPECT_FALSE(aboutLoadedAfterThanks);

    // The greeting's second-to-last line is the long date of the clock's day, and its last line is
    // a web address.
    const QStringList lines = greeting.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(S(lines[lines.size() - 2]), S(LongDate(QDate(2026, 7, 4))));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("https://"))) << S(lines.last());
}

// Wires a FrmAbout directly, without ShowAboutWindow, so that its unloaded signal can be counted
// and the thanks window's place checked.
TEST(ThanksWindow, OpensCentredAfterTheAboutWindowWasUnloaded) {
    test::TestApp t;
    t.screen.width = 20000;
    t.screen.height = 10000;
    FrmAbout about;
    WireForm(*t, about);
    about.load();
    int aboutUnloads = 0;
    QObject::connect(&about, &FormState::unloaded, [&] { ++aboutUnloads; });

    double left = 0, top = 0;
    t.dialogs.expectModal(QStringLiteral("frmSurprise"), [&](FormState& form) {
        left = form.left();
        top = form.top();
    });
    // Pressed outside any modal call. The wired handler unloads About and shows frmSurprise,
    // centred: (20000 - 7260) / 2 = 6370 and (10000 - 2370) / 2 = 3815.
    about.imgClock.press();

    // Exactly one unload, so opening the thanks window does not unload About twice.
    EXPECT_EQ(aboutUnloads, 1);
    EXPECT_DOUBLE_EQ(left, (20000 - 7260) / 2.0);
    EXPECT_DOUBLE_EQ(top, (10000 - 2370) / 2.0);
}

}  // namespace
}  // namespace pemlyn
