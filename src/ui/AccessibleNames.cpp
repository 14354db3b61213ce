/*
 * Turns caption text into spoken names and puts them on controls; a label's text passes through
 * fromCaption on its way to the label's buddy.
 */
#include "ui/AccessibleNames.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace AccessibleNames {

QString fromCaption(const QString &caption)
{
    QString said;
    said.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" stands for one "&"; a single "&" marks the access key.
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                said += caption[++i];
            continue;
        }
        said += caption[i];
    }
    // Trimmed before the colon test and again after it: "&Name : " becomes "Name :", then "Name ",
    // then "Name".
    said = said.trimmed();
    if (said.endsWith(u':'))
        said.chop(1);
    return said.trimmed();
}

void nameBuddy(const QLabel &label)
{
    QWidget *buddy = label.buddy();
    if (!buddy)
        return;
    const QString said = fromCaption(label.text());
    buddy->setAccessibleName(said);
    // lineEdit() is null unless the combo box is editable, hence the second test.
    if (auto *combo = qobject_cast<QComboBox *>(buddy); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(said);
}

void name(QWidget &widget, const QString &name, const QString &description)
{
    widget.setAccessibleName(name);
    if (!description.isEmpty())
        widget.setAccessibleDescription(description);
}

} // namespace AccessibleNames
