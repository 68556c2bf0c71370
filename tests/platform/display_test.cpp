// Finding a display before the toolkit starts: the toolkit would end the process if it could not
// open one.
#include "platform/display.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace pemlyn::test {
namespace {

// Sets the display variables for one test and puts the old ones back.
class DisplayEnvironment : public ::testing::Test {
  protected:
    DisplayEnvironment() {
        for (const char* name : kNames) {
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qunsetenv(name);
        }
    }
    ~DisplayEnvironment() override {
        for (const auto& s : saved_) {
            if (s.set) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
        for (int fd : sockets_) {
            ::close(fd);
        }
    }

    // An X server's listening socket for display `number`, in the abstract namespace (no file).
    bool listenAsXServer(int number) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd, 1) != 0) {
            if (fd >= 0) {
                ::close(fd);
            }
            return false;
        }
        sockets_.push_back(fd);
        return true;
    }

    // A display number nobody serves, and one this test serves.
    int freeNumber() {
        for (int n = 4711;; ++n) {
            if (listenAsXServer(n)) {
                ::close(sockets_.back());
                sockets_.pop_back();
                return n;
            }
        }
    }

  private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                             "XDG_RUNTIME_DIR"};
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved_;
    std::vector<int> sockets_;
};

TEST_F(DisplayEnvironment, NothingSetMeansNoDisplay) {
    EXPECT_FALSE(FindDisplay().has_value());
}

TEST_F(DisplayEnvironment, AChosenPlatformIsTakenAsGiven) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(FindDisplay().has_value());
    EXPECT_EQ(*FindDisplay(), QString());
}

TEST_F(DisplayEnvironment, AnXDisplayCountsOnlyWhenItAnswers) {
    const int number = freeNumber();
    const QByteArray display = ":" + QByteArray::number(number);
    qputenv("DISPLAY", display);
    EXPECT_FALSE(FindDisplay().has_value()) << "nobody serves " << display.constData();
    ASSERT_TRUE(listenAsXServer(number));
    ASSERT_TRUE(FindDisplay().has_value());
    EXPECT_EQ(*FindDisplay(), QStringLiteral("xcb"));
    qputenv("DISPLAY", display + ".0");  // with a screen number
    EXPECT_EQ(FindDisplay().value_or(QStringLiteral("none")), QStringLiteral("xcb"));
    // A server that takes no more connections still answers, and the check does not wait on it.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(FindDisplay().value_or(QStringLiteral("none")), QStringLiteral("xcb"));
    }
}

TEST_F(DisplayEnvironment, MalformedDisplaysAreNoDisplay) {
    for (const char* display : {"", "nonsense", ":", ":x", "host:", ":-1"}) {
        qputenv("DISPLAY", display);
        EXPECT_FALSE(FindDisplay().has_value()) << display;
    }
}

TEST_F(DisplayEnvironment, AWaylandNameWithoutItsSocketIsNoDisplay) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("WAYLAND_DISPLAY", "wayland-7");
    EXPECT_FALSE(FindDisplay().has_value());
}

}  // namespace
}  // namespace pemlyn::test
