// What the mail and news programs of the README read, byte for byte, after Pemlyn has rotated a
// user's existing ~/.signature: no CR, the encoding the file had, no empty first line, the body and
// exactly one tagline line. The README's lines are checked to be there as written here.
#include "program_run.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"

namespace pemlyn::test {
namespace {

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Client {
    const char* name;
    // The line the README gives for it.
    const char* readme;
    // Empty: the program reads ~/.signature; otherwise it runs pemlyn with these arguments.
    QStringList arguments;
};

const Client kClients[] = {
    {"mutt, neomutt", "set signature=\"~/.signature\"", {}},
    {"mutt, neomutt: a new tagline each message",
     "set signature=\"pemlyn --print --next|\"",
     {QStringLiteral("--print"), QStringLiteral("--next")}},
    {"slrn", "set signature \".signature\"", {}},
    {"tin", "sigfile=~/.signature", {}},
    {"Emacs", "(setq message-signature-file \"~/.signature\")", {}},
    {"Thunderbird", "\"Attach the signature from a file instead\", and\n  choose `~/.signature`", {}},
    {"Evolution", "pemlyn --print\n", {QStringLiteral("--print")}},
    {"git", "git config --global format.signatureFile ~/.signature", {}},
};

const QStringList kTaglines = {QStringLiteral("Tagline one"),   QStringLiteral("Tagline two"),
                               QStringLiteral("Tagline three"), QStringLiteral("Tagline four"),
                               QStringLiteral("Tagline five"),  QStringLiteral("Tagline six")};

class Clients : public ProgramTest {
  protected:
    QString sig = homeFile(QStringLiteral(".signature"));
    QString db = homeFile(QStringLiteral("taglines.mdb"));

    void SetUp() override {
        setEnv(QStringLiteral("HOME"), homeFile(QString()));
        makeTaglineFile(db, kTaglines);
        writeSettings("Filename=" + sig.toUtf8() + "\nDB=" + db.toUtf8() +
                      "\nSequencer=Sequential\nFrequency=On Load\nRecord=0\nAlert=1\n");
    }

    // The bytes a client reads: the file, or what its command prints.
    QByteArray readBy(const Client& client) {
        if (client.arguments.isEmpty()) {
            return bytesOf(sig);
        }
        const ProgramRun r = run(client.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.outBytes;
    }

    // No CR, no empty first line, the body's lines, then exactly one tagline line and its LF.
    static void expectClean(const QByteArray& bytes, const QList<QByteArray>& body) {
        EXPECT_FALSE(bytes.contains('\r'));
        EXPECT_FALSE(bytes.startsWith('\n'));
        ASSERT_TRUE(bytes.endsWith('\n'));
        EXPECT_FALSE(bytes.endsWith("\n\n"));
        QList<QByteArray> lines = bytes.chopped(1).split('\n');
        ASSERT_EQ(lines.size(), body.size() + 1) << bytes.toStdString();
        EXPECT_EQ(lines.mid(0, body.size()), body);
        EXPECT_TRUE(kTaglines.contains(QString::fromUtf8(lines.last()))) << lines.last().toStdString();
    }
};

TEST_F(Clients, TheReadmeGivesEachClientsLine) {
    QFile readme(QStringLiteral(PEMLYN_FIXTURES_DIR "/../../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    for (const Client& c : kClients) {
        EXPECT_TRUE(text.contains(c.readme)) << c.name << ": " << c.readme;
    }
}

TEST_F(Clients, EveryClientReadsTheSignatureCleanly) {
    // clang-format off
    const struct {
        const char* what;
        QByteArray existing;
        QList<QByteArray> body;
    } files[] = {
        {"a Unix signature in UTF-8", "Jane Doe\n  Z\xc3\xbcrich\n", {"Jane Doe", "  Z\xc3\xbcrich"}},
        {"one written on Windows, in Latin-1", "Jos\xe9 Doe\r\nZ\xfcrich\r\n", {"Jos\xe9 Doe", "Z\xfcrich"}},
    };
    // clang-format on
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        writeFile(sig, f.existing);
        QFile::remove(homeFile(QStringLiteral("QV-0032.SMV")));
        // A first rotation without a display keeps the whole existing file as the body.
        const ProgramRun r = run({QStringLiteral("unload")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const Client& c : kClients) {
            SCOPED_TRACE(c.name);
            expectClean(readBy(c), f.body);
        }
    }
}

}  // namespace
}  // namespace pemlyn::test
