/*
 * Keeps one factory per form type in a function-local map. registerDialogWindows fills it at
 * startup, and createModalWindow looks up a form by its dynamic type, giving null when no factory
 * matches.
 */
#include "widgets/modalregistry.h"

#include "widgets/sigdialog.h"
#include "widgets/statuswindows.h"
#include "widgets/warndialog.h"

#include <unordered_map>

namespace pemlyn {

namespace {
std::unordered_map<std::type_index, ModalFactory>& registry() {
    static std::unordered_map<std::type_index, ModalFactory> factories;
    return factories;
}
}  // namespace

void registerModalWindow(std::type_index formType, ModalFactory factory) {
    // Registering the same type again replaces the earlier factory.
    registry()[formType] = std::move(factory);
}

FormDialog* createModalWindow(FormState& form, QWidget* parent) {
    // typeid on the reference yields the form's most-derived type, so a subclass of a registered
    // form finds nothing.
    auto it = registry().find(typeid(form));
    return it == registry().end() ? nullptr : it->second(form, parent);
}

void registerDialogWindows() {
    registerWindow<FrmStatus, StatusDialog>();
    registerWindow<FrmAbout, AboutDialog>();
    registerWindow<FrmSurprise, SurpriseDialog>();
    registerWindow<FrmSig, SigDialog>();
    registerWindow<FrmWarn, WarnDialog>();
}

}  // namespace pemlyn
