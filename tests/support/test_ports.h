#pragma once
// Test doubles of the ports that have no files behind them. Each is as strict as the scripted
// dialogs: what a test did not expect fails it.
#include "core/ports.h"

#include <QDateTime>
#include <QStringList>

#include <deque>
#include <vector>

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
    // The pointer now, and every pointer set, in order.
    int mousePointer = kDefaultPointer;
    std::vector<int> pointers;
    void setMousePointer(int pointer) override {
        mousePointer = pointer;
        pointers.push_back(pointer);
    }
};

// Gives the queued values in order; 0.5 once the queue is empty. Counts reseeds.
class QueuedRandom : public RandomSource {
  public:
    std::deque<double> values;
    int reseeds = 0;
    void Randomize() override { ++reseeds; }
    double Rnd() override;
};

// Every start must be expected, with the answer the platform gives; an expected start that never
// came fails the test.
class ScriptedLauncher : public Launcher {
  public:
    ~ScriptedLauncher() override;
    ScriptedLauncher& expectStart(QString fullPath, bool started = true);
    bool start(const QString& fullPath) override;
    QStringList started;

  private:
    std::deque<std::pair<QString, bool>> script_;
};

class ScriptedInstanceGuard : public InstanceGuard {
  public:
    bool otherInstance = false;
    int asked = 0;
    bool PrevInstance() override {
        ++asked;
        return otherInstance;
    }
};

class CountingEventPump : public EventPump {
  public:
    int runs = 0;
    void DoEvents() override { ++runs; }
};

// Thrown by ScriptedShell::End: the program ended, nothing after it runs.
struct ProgramEnded {
    int status;
};

class ScriptedShell : public Shell {
  public:
    bool trayAvailable = true;
    // The exit status of the end; -1 while the program has not ended.
    int endedWith = -1;
    void End(int exitStatus) override;
    bool SystemTrayAvailable() override { return trayAvailable; }
};

}  // namespace pemlyn::test
