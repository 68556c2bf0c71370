#include "widgets/modalregistry.h"

#include <QHash>

namespace pemlyn {

namespace {
QHash<QString, ModalFactory>& registry() {
    static QHash<QString, ModalFactory> factories;
    return factories;
}
}  // namespace

void registerModalWindow(const QString& formName, ModalFactory factory) {
    registry().insert(formName, std::move(factory));
}

QDialog* createModalWindow(FormState& form, QWidget* parent) {
    auto it = registry().constFind(form.name());
    return it == registry().constEnd() ? nullptr : (*it)(form, parent);
}

}  // namespace pemlyn
