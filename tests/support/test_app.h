#pragma once
// One run of the program's logic for a test: a temporary program directory (PEMLYN_HOME), the
// scripted dialogs, a clock the test moves, and a random source the test feeds.
#include "app/appcontext.h"
#include "support/scripted_dialogs.h"

#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace pemlyn::test {

class FixedClock : public Clock {
  public:
    QDateTime moment{QDate(2026, 3, 14), QTime(9, 26, 53)};
    QDate today() const override { return moment.date(); }
    QDateTime now() const override { return moment; }
};

// A 1920 x 1080 pixel screen at 96 dpi; tests may change it.
class FixedScreen : public Screen {
  public:
    double width = 28800;
    double height = 16200;
    double widthTwips() const override { return width; }
    double heightTwips() const override { return height; }
};

// Gives the queued values in order; 0.5 once the queue is empty. Counts reseeds.
class QueuedRandom : public RandomSource {
  public:
    std::deque<double> values;
    int reseeds = 0;
    void Randomize() override { ++reseeds; }
    double Rnd() override;
};

class TestApp {
  public:
    TestApp();
    ~TestApp();

    QString path(const QString& name) const;  // a file in the temporary program directory
    QString home() const { return dir_.path(); }

    ScriptedDialogs dialogs;
    FixedClock clock;
    QueuedRandom random;
    FixedScreen screen;
    std::unique_ptr<AppContext> app;

    AppContext& operator*() { return *app; }
    AppContext* operator->() { return app.get(); }

  private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    bool hadHome_ = false;
};

}  // namespace pemlyn::test
