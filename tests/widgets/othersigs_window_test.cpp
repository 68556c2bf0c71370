// Options | Other Signature Files...: the list of the other signature files, with the entry that
// adds one. Rendered to build/render/ to be looked at.
#include "dialog_test_support.h"
#include "layout_check.h"
#include "widgets/qtdialogs.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

using test::guiApp;
using test::render;

// Builds the choice dialog from the prompt, the title and three signature entries plus the add
// entry, then renders it. The combo must hold every entry, and neither the combo nor the prompt
// label may be narrower than its size hint.
TEST(OtherSignaturesWindow, ListsEverySignatureFileAndTheAddEntry) {
    // Widgets need a running GUI application before any of them is created.
    guiApp();
    const QStringList items{
        QStringLiteral("work: /home/jane/.signature-work.txt \u2192 /home/jane/.signature-work"),
        QStringLiteral("html: /home/jane/sig.html \u2192 /home/jane/.thunderbird-signature.html"),
        QStringLiteral("news: /home/jane/news.txt \u2192 /home/jane/.news-signature (CR LF)"),
        QStringLiteral("Add a signature file\u2026")};
    const std::unique_ptr<QInputDialog> dialog = CreateChoiceDialog(
        nullptr,
        QStringLiteral("Every rotation writes its tagline into these signature files too, each made from its "
                       "template (%TAGLINE% marks the place). Choose one to remove it, or add one:"),
        QStringLiteral("Other Signature Files"), items);
    // Lets the widths follow the size hints before they are measured.
    dialog->adjustSize();
    render(dialog.get(), QStringLiteral("other_signature_files"));
    auto* combo = dialog->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // Four entries, the three files and the add entry, each kept as one item.
    EXPECT_EQ(combo->count(), items.size());
    EXPECT_GE(combo->width(), combo->sizeHint().width()) << "the entries are cut";
    const auto* label = dialog->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), label->sizeHint().width()) << "the prompt is cut";
}

}  // namespace
}  // namespace pemlyn
