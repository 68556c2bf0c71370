/*
 * Turns a common dialog's help properties into a HelpTarget (show a page, quit, or report a
 * missing file) and drives one help window for the whole program. The window sits in a
 * function-local QPointer and deletes itself on close, so the pointer then reads null and the next
 * showHelp builds a fresh window. Pages resolve through the browser's search paths, the program's
 * help folder before the built-in resources. helpTopicText reads a built-in topic page for What's
 * This, with its see-also section cut out.
 */
#include "widgets/helpwindow.h"

#include "widgets/pictures.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace pemlyn {

namespace {

const QString kContents = QStringLiteral("contents.html");
const QString kHelpOnHelp = QStringLiteral("helponhelp.html");
const QString kRevisionHistory = QStringLiteral("revision.html");
// This context opens the revision page instead of a topic page.
constexpr int kRevisionContext = 5;

QString leafName(const QString& path) {
    // Either separator counts. With neither, both searches return -1, and mid(0) returns the whole
    // name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

QString builtInPage(const QString& page) {
    return QStringLiteral(":/help/") + page;
}

QString pageForContext(int context) {
    if (context == kRevisionContext) {
        return kRevisionHistory;
    }
    const QString topic = QStringLiteral("topic%1.html").arg(context);
    // Only the built-in pages are checked. Example: context 12 gives topic12.html if
    // :/help/topic12.html exists, otherwise the contents page.
    return QFile::exists(builtInPage(topic)) ? topic : kContents;
}

class HelpWindow : public QWidget {
  public:
    HelpWindow() : QWidget(nullptr, Qt::Window) {
        // Deleting on close clears theWindow()'s pointer. Turning off quit-on-close keeps the
        // application running when this window closes as its last one.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_QuitOnClose, false);
        setWindowTitle(QStringLiteral("Pemlyn Help"));
        setWindowIcon(pemlynIcon());

        auto* contents = new QToolButton(this);
        contents->setText(QStringLiteral("&Contents"));
        auto* back = new QToolButton(this);
        back->setText(QStringLiteral("&Back"));
        back->setEnabled(false);
        auto* forward = new QToolButton(this);
        forward->setText(QStringLiteral("&Forward"));
        forward->setEnabled(false);
        browser_ = new QTextBrowser(this);
        // External links open in the desktop's browser instead of inside the help window.
        browser_->setOpenExternalLinks(true);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser_);

        connect(contents, &QToolButton::clicked, this, [this] { showPage(kContents); });
        connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
        // The Back and Forward buttons are enabled only while the browser has history in that
        // direction.
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
        // The title follows the page's own title and falls back to the plain name when the page
        // has none.
        connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
            const QString title = browser_->documentTitle();
            setWindowTitle(title.isEmpty() ? QStringLiteral("Pemlyn Help")
                                           : QStringLiteral("Pemlyn Help - ") + title);
        });
        resize(620, 520);
    }

    void setProgramDir(const QString& programDir) {
        QStringList paths;
        if (!programDir.isEmpty()) {
            // The program folder is listed first, so its pages shadow built-in ones with the same
            // name. An empty folder leaves only the built-ins.
            paths << programDir + QStringLiteral("/help");
        }
        paths << QStringLiteral(":/help");
        browser_->setSearchPaths(paths);
    }

    // The relative page name is resolved against the search paths.
    void showPage(const QString& page) { browser_->setSource(QUrl(page)); }

    void showNoFile(const QString& helpFile) {
        // The file name is HTML-escaped so that characters such as < or & show as text. The
        // contents link resolves through the search paths like any page.
        browser_->setHtml(QStringLiteral("<html><head><title>Help file not found</title></head><body>"
                                         "<h2>Help file not found</h2><p>The help file <b>%1</b> is not "
                                         "available. <a href=\"contents.html\">Pemlyn's help</a> is.</p>"
                                         "</body></html>")
                              .arg(helpFile.toHtmlEscaped()));
        setWindowTitle(QStringLiteral("Pemlyn Help"));
    }

    QTextBrowser* browser() const { return browser_; }

  private:
    QTextBrowser* browser_;
};

QPointer<HelpWindow>& theWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

}  // namespace

HelpTarget helpTargetFor(const CommonDialogState& dialog) {
    // The order matters. HelpOnHelp and Quit win whatever the file is. Then Winhlp32.hlp gives
    // help on help, and any file other than Pemlyn.hlp gives NoFile. Example: "C:\x\PEMLYN.HLP"
    // with Context 3 gives topic3.html, or contents without it.
    if (dialog.HelpCommand == helpcmd::HelpOnHelp) {
        return {HelpTarget::Action::Show, kHelpOnHelp};
    }
    if (dialog.HelpCommand == helpcmd::Quit) {
        return {HelpTarget::Action::Quit, {}};
    }
    const QString leaf = leafName(dialog.HelpFile);
    if (leaf.compare(QLatin1String("winhlp32.hlp"), Qt::CaseInsensitive) == 0) {
        return {HelpTarget::Action::Show, kHelpOnHelp};
    }
    if (leaf.compare(QLatin1String("pemlyn.hlp"), Qt::CaseInsensitive) != 0) {
        return {HelpTarget::Action::NoFile, dialog.HelpFile};
    }
    if (dialog.HelpCommand == helpcmd::Context || dialog.HelpCommand == helpcmd::ContextPopup) {
        return {HelpTarget::Action::Show, pageForContext(dialog.HelpContext)};
    }
    return {HelpTarget::Action::Show, kContents};
}

void showHelp(const CommonDialogState& dialog, const QString& programDir) {
    initPemlynResources();
    const HelpTarget target = helpTargetFor(dialog);
    QPointer<HelpWindow>& window = theWindow();
    // Quit with no window open does nothing; it never creates one.
    if (target.action == HelpTarget::Action::Quit) {
        if (window) {
            window->close();
        }
        return;
    }
    if (!window) {
        window = new HelpWindow;
    }
    // The search paths are set on every call, so the program folder passed last is the one used.
    window->setProgramDir(programDir);
    if (target.action == HelpTarget::Action::NoFile) {
        window->showNoFile(target.page);
    } else {
        window->showPage(target.page);
    }
    // Raising and activating bring an already-open window to the front.
    window->show();
    window->raise();
    window->activateWindow();
}

QString helpTopicText(int topic) {
    initPemlynResources();
    QFile file(builtInPage(QStringLiteral("topic%1.html").arg(topic)));
    // Topics of 0 or below return empty without trying to open a file.
    if (topic <= 0 || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString html = QString::fromUtf8(file.readAll());
    // The links lead nowhere in a What's This note.
    const qsizetype from = html.indexOf(QLatin1String("<!--seealso-->"));
    const qsizetype to = html.indexOf(QLatin1String("<!--/seealso-->"));
    if (from >= 0 && to > from) {
        // Removes everything from the start marker through the end of the end marker; sizeof minus
        // 1 leaves out the terminator. Markers at 100 and 200 remove 115 characters.
        html.remove(from, to + qsizetype(sizeof("<!--/seealso-->") - 1) - from);
    }
    return html;
}

QTextBrowser* helpBrowser() {
    QPointer<HelpWindow>& window = theWindow();
    return window ? window->browser() : nullptr;
}

}  // namespace pemlyn
