#pragma once

#include <QString>

class QLabel;
class QWidget;

// The names a screen reader says for the windows' controls.
namespace AccessibleNames {

// A caption as it is said: without the access key's "&" and the closing ":".
QString fromCaption(const QString &caption);

// Names the label's buddy (and the text box of a combo box) after the label.
void nameBuddy(const QLabel &label);

// Names a control and tells what it holds.
void name(QWidget &widget, const QString &name, const QString &description = QString());

} // namespace AccessibleNames
