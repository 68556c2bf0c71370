/*
 * Tests how a help call, given as a file name, a command and a context number, becomes a help
 * target, and how the single help window shows it. helpCall packs a call into a CommonDialogState.
 * HelpTargetTest runs a table of such calls through helpTargetFor and compares the action and
 * page. The HelpPages tests read the built-in pages from the ":/help" resource and check each
 * control topic's note and every link between pages. HelpWindowTest drives showHelp and inspects
 * the one QTextBrowser that helpBrowser returns, closing its window after each test so the next
 * one starts without it.
 */
#include "widgets/helpwindow.h"
#include "dialog_test_support.h"
#include "widgets/pictures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

using Action = HelpTarget::Action;

// Turns a QString into a std::string so gtest can compare it and print it as text in failure
// messages.
std::string S(const QString& s) {
    return s.toStdString();
}

// Only the three help fields are set; the context defaults to 0 for calls that name no topic.
CommonDialogState helpCall(const QString& file, int command, int context = 0) {
    CommonDialogState dialog;
    dialog.HelpFile = file;
    dialog.HelpCommand = command;
    dialog.HelpContext = context;
    return dialog;
}

// One row of the mapping table: `what` labels the case in failure output, file, command and
// context form the call, and `expected` holds the action and page it must give.
struct TargetCase {
    const char* what;
    QString file;
    int command, context;
    HelpTarget expected;
};

// gtest finds this by argument-dependent lookup and prints a failing case as its label rather than
// as raw bytes.
void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.what;
}

class HelpTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(HelpTargetTest, MapsTheHelpCall) {
    initPemlynResources();
    const TargetCase& c = GetParam();
    // Only the action and the page are compared; the page is the file name as given for NoFile and
    // empty for Quit.
    const HelpTarget got = helpTargetFor(helpCall(c.file, c.command, c.context));
    EXPECT_EQ(got.action, c.expected.action) << c.what;
    EXPECT_EQ(S(got.page), S(c.expected.page)) << c.what;
}

// Mixes forward slashes with a backslash before the name, so the table's cases require the
// program's file to be recognised by its last path component alone, in any letter case.
const QString kPemlyn = QStringLiteral("/home/jo/.local/share/Pemlyn\\Pemlyn.hlp");

// Per the table, command 4 gives help-on-help whatever the file, and so does command 3 on the help
// engine's own file. Context 5 gives revision.html and other known contexts give topicN.html under
// command 1 or 8. Command 3, topic 0, unknown topic 999 and command 11 fall back to contents.html,
// and command 2 quits. A file that is not the program's, including an empty name or one that
// merely ends in the same letters, gives NoFile carrying the name unchanged.
INSTANTIATE_TEST_SUITE_P(
    Calls, HelpTargetTest,
    ::testing::Values(
        TargetCase{"Help on Help", "Winhlp32.hlp", 4, 0, {Action::Show, "helponhelp.html"}},
        TargetCase{"help on help whatever the file", kPemlyn, 4, 0, {Action::Show, "helponhelp.html"}},
        TargetCase{"the help engine's own file", "WINHLP32.HLP", 3, 0, {Action::Show, "helponhelp.html"}},
        TargetCase{"Contents", kPemlyn, 3, 0, {Action::Show, "contents.html"}},
        TargetCase{"Revision History", kPemlyn, 1, 5, {Action::Show, "revision.html"}},
        TargetCase{"a control's topic", kPemlyn, 1, 203, {Action::Show, "topic203.html"}},
        TargetCase{"a topic as a pop-up", kPemlyn, 8, 602, {Action::Show, "topic602.html"}},
        TargetCase{"an unknown topic shows the contents", kPemlyn, 1, 999, {Action::Show, "contents.html"}},
        TargetCase{"topic 0 shows the contents", kPemlyn, 1, 0, {Action::Show, "contents.html"}},
        TargetCase{"file name in any case, forward slashes",
                   "/opt/x/PEMLYN.HLP",
                   1,
                   500,
                   {Action::Show, "topic500.html"}},
        TargetCase{"file name alone", "pemlyn.hlp", 3, 0, {Action::Show, "contents.html"}},
        TargetCase{"another command shows the contents", kPemlyn, 11, 0, {Action::Show, "contents.html"}},
        TargetCase{"quit", kPemlyn, 2, 0, {Action::Quit, ""}},
        TargetCase{"a file that is not ours",
                   "C:\\other\\Other.hlp",
                   3,
                   0,
                   {Action::NoFile, "C:\\other\\Other.hlp"}},
        TargetCase{"no file", "", 1, 203, {Action::NoFile, ""}},
        TargetCase{
            "a name that only ends like ours", "NotPemlyn.hlp", 3, 0, {Action::NoFile, "NotPemlyn.hlp"}}));

// Every help topic number of the main window's controls and menu items has a page and a note.
TEST(HelpPages, EveryControlTopicHasAPage) {
    initPemlynResources();
    // Each topic's note must have an h2 heading, no anchors, more than 150 characters, and a
    // Context call for it must map to its own topicN.html page.
    for (int topic : {203, 204, 205, 206, 207, 208, 301, 302, 303, 304, 305,
                      306, 307, 308, 401, 402, 500, 601, 602, 603, 604, 701}) {
        const QString text = helpTopicText(topic);
        EXPECT_TRUE(text.contains(QStringLiteral("<h2>"))) << topic;
        EXPECT_FALSE(text.contains(QStringLiteral("<a "))) << topic << ": links lead nowhere in a note";
        EXPECT_GT(text.size(), 150) << topic;
        EXPECT_EQ(helpTargetFor(helpCall(kPemlyn, helpcmd::Context, topic)).page,
                  QStringLiteral("topic%1.html").arg(topic));
    }
    // Numbers outside the list give no note: zero, a negative number, 5 (which has a page,
    // revision.html, but no note) and an unknown number.
    EXPECT_TRUE(helpTopicText(0).isEmpty());
    EXPECT_TRUE(helpTopicText(-1).isEmpty());
    EXPECT_TRUE(helpTopicText(5).isEmpty()) << "5 is a context of the help file, not a control topic";
    EXPECT_TRUE(helpTopicText(999).isEmpty());
}

// No page links to a page that does not exist.
TEST(HelpPages, EveryLinkLeadsToAPage) {
    initPemlynResources();
    // With at least 20 pages required, an empty or unloaded resource folder fails here instead of
    // passing with nothing checked.
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    ASSERT_GE(pages.size(), 20);
    // Captures a relative page name in an href, with an optional fragment after it. Because '#'
    // and ':' are excluded from the name, same-page anchors and URLs with a scheme are not
    // checked. For example, href="menus.html#setup" captures menus.html, while href="#top" does
    // not match.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+\\.html)(#[^\"]*)?\""));
    int links = 0;
    for (const QString& page : pages) {
        QFile file(QStringLiteral(":/help/") + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << S(page);
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>"))) << S(page);
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            ++links;
            EXPECT_TRUE(pages.contains(target)) << S(page) << " links to missing " << S(target);
        }
        // The help describes the program, not where its description came from.
        EXPECT_FALSE(html.contains(QRegularExpression(QStringLiteral("\\bspec(ification)?\\b"),
                                                      QRegularExpression::CaseInsensitiveOption)))
            << S(page);
    }
    // A lower bound on the total, so a pattern that silently matched nothing would fail the test.
    EXPECT_GT(links, 50);
}

// SetUp makes sure the GUI application exists. TearDown closes any help window and delivers
// pending deferred deletions at once, since no event loop runs between tests; the next test then
// sees helpBrowser() return null.
class HelpWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { test::guiApp(); }
    void TearDown() override {
        if (QTextBrowser* browser = helpBrowser()) {
            browser->window()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    test::TestApp t;
};

TEST_F(HelpWindowTest, OneWindowFollowsTheHelpCalls) {
    showHelp(helpCall(kPemlyn, helpcmd::Contents), t->programDir);
    QTextBrowser* browser = helpBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->window()->isVisible());
    // The source is the bare page name, not a resource path.
    EXPECT_EQ(S(browser->source().toString()), "contents.html");
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Getting started")));

    // A second call must reuse the same window and browser rather than open another one.
    showHelp(helpCall(kPemlyn, helpcmd::Context, 5), t->programDir);
    EXPECT_EQ(helpBrowser(), browser) << "the same window";
    EXPECT_EQ(S(browser->source().toString()), "revision.html");
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Version 1.0.3")));
    EXPECT_TRUE(browser->window()->windowTitle().contains(QStringLiteral("Revision History")));

    // Back returns to the contents.
    browser->backward();
    EXPECT_EQ(S(browser->source().toString()), "contents.html");

    showHelp(helpCall(QStringLiteral("Winhlp32.hlp"), helpcmd::HelpOnHelp), t->programDir);
    EXPECT_EQ(S(browser->source().toString()), "helponhelp.html");

    // After Quit, the window goes away only once the deferred deletion is delivered; `browser` is
    // left dangling and is not used again.
    showHelp(helpCall(kPemlyn, helpcmd::Quit), t->programDir);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(helpBrowser(), nullptr);
}

TEST_F(HelpWindowTest, FollowingALinkShowsItsPage) {
    showHelp(helpCall(kPemlyn, helpcmd::Contents), t->programDir);
    QTextBrowser* browser = helpBrowser();
    ASSERT_NE(browser, nullptr);
    // A relative page name given straight to the browser resolves among the help pages, as a
    // followed link does.
    browser->setSource(QUrl(QStringLiteral("topic307.html")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Save Edits")));
    // The fragment names a place on the page; the page itself is still found by the part before
    // '#'.
    browser->setSource(QUrl(QStringLiteral("menus.html#setup")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Compact / Sort")));
}

TEST_F(HelpWindowTest, AFileThatIsNotOursSaysSo) {
    // The file name holds markup. The message must show it with its angle brackets as plain text,
    // so the name is not read as HTML.
    showHelp(helpCall(QStringLiteral("C:\\other\\<b>Other</b>.hlp"), helpcmd::Contents), t->programDir);
    QTextBrowser* browser = helpBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(
        browser->toPlainText().contains(QStringLiteral("C:\\other\\<b>Other</b>.hlp is not available")))
        << S(browser->toPlainText());
}

TEST_F(HelpWindowTest, PagesInTheProgramDirectoryComeFirst) {
    // A page placed under help/ in the program directory must take the place of the built-in page
    // with the same name.
    ASSERT_TRUE(QDir(t->programDir).mkpath(QStringLiteral("help")));
    QFile page(t->programDir + QStringLiteral("/help/topic204.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>Our own words on the draft.</p></body></html>");
    page.close();

    showHelp(helpCall(kPemlyn, helpcmd::Context, 204), t->programDir);
    QTextBrowser* browser = helpBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Our own words on the draft.")));
    // Pages it does not replace stay the built-in ones.
    showHelp(helpCall(kPemlyn, helpcmd::Context, 205), t->programDir);
    // Topic 205 has no file in the program directory, so its built-in note is still shown.
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Save Sig")));
}

}  // namespace
}  // namespace pemlyn
