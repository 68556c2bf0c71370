#pragma once
// Which window shows which form modally: one window type per form type. The real Dialogs port
// makes the window when a form is shown; being a FormDialog, it is bound to its form from the start.
#include "widgets/formdialog.h"

#include <functional>
#include <type_traits>
#include <typeindex>

namespace pemlyn {

using ModalFactory = std::function<FormDialog*(FormState& form, QWidget* parent)>;

void registerModalWindow(std::type_index formType, ModalFactory factory);

// Forms of the type `Form` are shown in a `Window`.
template <class Form, class Window>
void registerWindow() {
    static_assert(std::is_base_of_v<FormState, Form>, "a form is a FormState");
    static_assert(std::is_base_of_v<FormDialog, Window>, "a modal window is a FormDialog");
    registerModalWindow(typeid(Form), [](FormState& form, QWidget* parent) -> FormDialog* {
        return new Window(static_cast<Form&>(form), parent);
    });
}

// A new window for `form`, made for its exact type; null when none is registered.
FormDialog* createModalWindow(FormState& form, QWidget* parent);

// The program's modal windows: the status, About and thanks windows and the extraction dialog.
void registerDialogWindows();

}  // namespace pemlyn
