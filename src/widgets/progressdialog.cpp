#include "widgets/progressdialog.h"

#include "widgets/classicfont.h"
#include "widgets/crlftext.h"

#include <QCoreApplication>

namespace pemlyn {

namespace {
// Work done sooner shows no window at all.
constexpr int kShowAfterMs = 400;
// How often waiting window events run while the work goes on.
constexpr qint64 kEventsEveryMs = 50;
// The bar counts in steps of this many; QProgressDialog takes an int.
constexpr long kMaxSteps = 1000000;
}  // namespace

QtProgress::QtProgress(QWidget* parent, const QString& text, const QString& title)
    : dialog_(std::make_unique<QProgressDialog>(parent)) {
    dialog_->setWindowTitle(title);
    dialog_->setLabelText(textForWidget(text));
    dialog_->setCancelButtonText(QStringLiteral("Cancel"));
    dialog_->setFont(classicUiFont());
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(kShowAfterMs);
    dialog_->setRange(0, 100);
    dialog_->setValue(0);
    sinceEvents_.start();
}

QtProgress::~QtProgress() {
    dialog_->close();
}

bool QtProgress::Report(long done, long total) {
    const long scale = total > kMaxSteps ? total / kMaxSteps + 1 : 1;
    const int maximum = static_cast<int>(qMax(1L, total / scale));
    if (dialog_->maximum() != maximum) {
        dialog_->setMaximum(maximum);
    }
    // setValue shows the window once the work has lasted long enough.
    dialog_->setValue(static_cast<int>(qBound(0L, done / scale, long(maximum))));
    if (sinceEvents_.elapsed() >= kEventsEveryMs) {
        sinceEvents_.restart();
        QCoreApplication::processEvents();
    }
    return !dialog_->wasCanceled();
}

}  // namespace pemlyn
