#pragma once
// The rotation timer's tests share this: a run on a real tagline database and real signature files,
// driven through the main window's form with a scripted clock.
#include "signature/rotation.h"
#include "signature/timer.h"
#include "state/pathtools.h"
#include "state/settings.h"
#include "support/test_app.h"
#include "tagline_db.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace pemlyn::test {
// Each test file has its own copy.
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kHintText =
    QStringLiteral("Please open the Setup | Frequency Menu\r\nand select a Frequency Setting.");
const QString kIntervalPrompt = QStringLiteral(
    "How often do you want to change the tag? \r\nThis is the number of minutes not less than 1\r\nor "
    "greater than 59.");
const QDate kToday(2026, 3, 14);  // the scripted clock's day

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return f.readAll();
}

// Lets a test play a click that waits in the event queue when the tick lets events run.
class QueuedClickPump : public EventPump {
  public:
    std::function<void()> queued;
    int runs = 0;
    void DoEvents() override {
        ++runs;
        if (queued) {
            auto click = std::move(queued);
            queued = nullptr;
            click();
        }
    }
};

// Records the enabled state's changes of the given controls, in the order they happen.
class EnableLog {
  public:
    explicit EnableLog(const std::vector<ControlState*>& controls) {
        for (ControlState* control : controls) {
            last_[control] = control->enabled();
            QObject::connect(control, &ControlState::changed, &context_, [this, control] {
                if (control->enabled() != last_[control]) {
                    last_[control] = control->enabled();
                    log << control->name() +
                               (control->enabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
                }
            });
        }
    }
    QStringList log;

  private:
    QObject context_;
    std::map<ControlState*, bool> last_;
};

class RotationTimer : public ::testing::Test {
  protected:
    TestApp t;
    FrmMain& f = t->frmMain;
    AppState& st = t->state;
    QString sigPath = t.path(QStringLiteral("signatur.pce"));

    void SetUp() override {
        openTaglines(20);
        t->gSig.SigFileName = sigPath;
        st.gNeedSaveAs = 0;
        st.gNoTag = 1;
        st.gTerminate = 1;
        st.gAlert = 1;  // no close warning: these runs close straight through
        st.gSpawn = 1;  // and launch nothing on the way
        t->gSig.Signature = QStringLiteral("Jane Doe");
        t->gSig.Tag = QStringLiteral("Tagline 3");
        f.txtDisplay.setText(QStringLiteral("Jane Doe\r\nTagline 3"));
        f.txtSignatureEditor.setText(QStringLiteral("Jane Doe"));
        // The files as the last change left them, today.
        t->gSig.SaveSig();
        ASSERT_EQ(st.gRecord, 3);
        ASSERT_EQ(st.gLastChange, kToday);
    }

    void openTaglines(int n) { OpenTaglineDb(t, NumberedTaglines(n)); }

    // Chooses the modes the way the user does: the sequencer item while the frequency is timed.
    void chooseSequentialDaily() {
        st.gFrequency = Frequency::Daily;
        f.mnuSetupSequential.press();
        ASSERT_TRUE(t.dialogs.done());
        ASSERT_TRUE(f.tmrMain.enabled());
    }

    // A tick as the timer gives it: only while it runs.
    void tick() {
        ASSERT_TRUE(f.tmrMain.enabled()) << "the timer is stopped: no tick would come";
        f.tmrMain.tick();
    }

    // A tick that may end the program through the closing sequence: true when it did.
    bool tickEnds() {
        t.shell.endedWith = -1;
        try {
            f.tmrMain.tick();
        } catch (const ProgramEnded& end) {
            EXPECT_EQ(end.status, 0);
            return true;
        }
        return false;
    }

    void at(const QDateTime& moment) { t.clock.moment = moment; }
    void expectSigFileHolds(int record) {
        EXPECT_EQ(bytesOf(sigPath), QStringLiteral("Jane Doe\nTagline %1\n").arg(record).toUtf8());
    }
    QString stored(const char* key) {
        return t.settings.GetSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                                     QString::fromUtf8(key), QStringLiteral("<absent>"));
    }
    // Loaded without the start-up sequence, so that a tick can unload it.
    void loadForm() {
        f.onLoad = nullptr;
        f.load();
        ASSERT_TRUE(f.isLoaded());
    }
};

}  // namespace
}  // namespace pemlyn::test
