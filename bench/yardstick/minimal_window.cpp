// The yardstick of the main window's first paint: the least a Qt Widgets program does to paint one
// window, ended by the program's own hook (quit after the first paint event of the window).
#include "widgets/quitafterpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.installEventFilter(new pemlyn::QuitAfterPaint(&window));
    window.show();
    return QApplication::exec();
}
