#pragma once
// Which Qt window shows which form. Each window registers a factory for its form's name; the real
// Dialogs port looks it up to show a form modally.
#include "forms/controls.h"

#include <QDialog>
#include <QString>

#include <functional>

namespace pemlyn {

using ModalFactory = std::function<QDialog*(FormState& form, QWidget* parent)>;

void registerModalWindow(const QString& formName, ModalFactory factory);
// Null when no window is registered for that form.
QDialog* createModalWindow(FormState& form, QWidget* parent);

}  // namespace pemlyn
