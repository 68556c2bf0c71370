#include "ui/widgets/desktop.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pemlyn"));
    return pemlyn::runPemlyn(qapp);
}
