#pragma once
// The progress window of long work: a bar, the work's text and Cancel. It appears only when the
// work is not done within a moment, and lets window events run so that Cancel can be clicked.
#include "core/ports.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <memory>

namespace pemlyn {

class QtProgress : public Progress {
  public:
    QtProgress(QWidget* parent, const QString& text, const QString& title);
    ~QtProgress() override;
    bool Report(long done, long total) override;

    // The window, for tests.
    QProgressDialog* dialog() const { return dialog_.get(); }

  private:
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer sinceEvents_;
};

}  // namespace pemlyn
