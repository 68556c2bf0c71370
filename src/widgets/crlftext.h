#pragma once
// Text boxes hold CR LF line breaks; the widgets hold plain line feeds.
#include <QString>

namespace pemlyn {

QString textForWidget(const QString& formText);
QString textFromWidget(const QString& widgetText);
// Character positions between the two forms of one text (a CR LF counts two in the form, one in
// the widget).
int formToWidgetPosition(const QString& formText, int position);
int widgetToFormPosition(const QString& formText, int widgetPosition);

}  // namespace pemlyn
