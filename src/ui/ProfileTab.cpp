/*
 * Builds the profile form and moves a SiteProfile into and out of it. One field number ties the
 * parts together: it indexes the captions, the labels, the controls and the profile's own fields.
 * m_lineEdits is set just for the plain line edits, so profile and setProfile loop over those and
 * treat the three combo boxes and the description by name. The fill functions load the drop-down
 * lists without changing the text a box shows.
 */
#include "ui/ProfileTab.h"

#include "ui/AccessibleNames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace {

// The values index kFields and SiteProfile::field, so a new entry needs the same place in each.
// isWide also depends on the order, since it compares against Address.
enum Field {
    Title,
    URL,
    Keyword,
    Category,
    YourName,
    Email,
    Company,
    Address,
    City,
    Postcode,
    State,
    Country,
    Phone,
    Fax,
    Description,
    WebType,
    Password
};

// Object name and label text of one field; both are read as Latin-1.
struct FieldView {
    const char *control;
    const char *caption;
};

// In the order of SiteProfile::keys(), which is also the order of the rows.
constexpr FieldView kFields[SiteProfile::kFieldCount] = {
    {"txtTitle", "Site Title:"},
    {"txtURL", "URL:"},
    {"txtKeyword", "Keywords:"},
    {"cboCategory", "Category:"},
    {"txtYourName", "Your Full Name:"},
    {"txtEmail", "Contact Email:"},
    {"txtCompany", "Company:"},
    {"txtAddress", "Address:"},
    {"txtCity", "City/Town:"},
    {"txtPostcode", "Postcode:"},
    {"txtState", "State:"},
    {"cboCountry", "Country:"},
    {"txtPhone", "Phone:"},
    {"txtFax", "Fax:"},
    {"txtDescription", "Description:"},
    {"cboWebType", "Web Type:"},
    {"txtPassword", "Password:"},
};

// Fields that stand alone in their row; the others share a row with the next or previous one.
bool isWide(int field)
{
    // Title to Address and Description are wide. The narrow fields between or after them must come
    // in even numbers, because a wide field is placed in the current row without looking at
    // column.
    return field <= Address || field == Description;
}

QComboBox *makeCombo(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    // Editable through its own line edit, as setEditable() would make it; setEditable() also
    // builds the drop-down list at once, which the box does by itself when it first opens.
    auto *edit = new QLineEdit(box);
    edit->setPalette(box->palette());
    box->setLineEdit(edit);
    // Typed text is the field's value; it never becomes an entry of the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(16);
    return box;
}

// Fills a combo box and leaves its text as it was, whether or not the list holds it.
void fillKeepingText(QComboBox *box, const QStringList &entries)
{
    // Saved first, because adding entries to an empty box makes the first one current and
    // overwrites the text.
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    // Entries are appended to those already there, so a box should be filled once.
    box->addItems(entries);
    // findText gives -1 for a text the list lacks, which clears the line edit; setEditText then
    // puts the text back.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
}

// Signals stay on here, unlike in fillKeepingText, so listeners hear of the new text.
void setComboText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
}

} // namespace

ProfileTab::ProfileTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(this);
    const int wideField = fontMetrics().averageCharWidth() * 56;
    const int narrowField = fontMetrics().averageCharWidth() * 22;

    int row = 0;
    int column = 0;
    // Created in row order, left to right, so the tab order follows the layout.
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        QWidget *control = nullptr;
        switch (i) {
        case Category:
            control = cboCategory = makeCombo(this);
            break;
        case Country:
            control = cboCountry = makeCombo(this);
            break;
        case WebType:
            control = cboWebType = makeCombo(this);
            break;
        case Description:
            control = txtDescription = new QPlainTextEdit(this);
            txtDescription->setTabChangesFocus(true);
            txtDescription->setFixedHeight(fontMetrics().lineSpacing() * 4
                                           + 2 * txtDescription->frameWidth() + 8);
            connect(txtDescription, &QPlainTextEdit::textChanged, this,
                    &ProfileTab::limitDescription);
            break;
        default: {
            auto *edit = new QLineEdit(this);
            // The entries for combo boxes and the description stay unset, and the loops in profile
            // and setProfile test for that.
            m_lineEdits[i] = edit;
            control = edit;
            break;
        }
        }
        control->setObjectName(QString::fromLatin1(kFields[i].control));
        m_fields[i] = control;

        Label1[i] = new QLabel(QString::fromLatin1(kFields[i].caption), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setBuddy(control);
        AccessibleNames::nameBuddy(*Label1[i]);

        if (isWide(i)) {
            control->setMinimumWidth(wideField);
            grid->addWidget(Label1[i], row, 0);
            grid->addWidget(control, row, 1, 1, 3);
            ++row;
        } else {
            control->setMinimumWidth(narrowField);
            grid->addWidget(Label1[i], row, column);
            grid->addWidget(control, row, column + 1);
            // column is the label's column, 0 or 2. City takes columns 0 and 1 of row 8, Postcode
            // takes 2 and 3, and only then does the row advance.
            column = column == 0 ? 2 : 0;
            if (column == 0)
                ++row;
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // row is now the empty one below the last field; it takes the spare height, so the fields stay
    // together at the top.
    grid->setRowStretch(row, 1);

    m_lineEdits[Title]->setMaxLength(kTitleLimit);
    m_lineEdits[Keyword]->setMaxLength(kKeywordLimit);
    m_lineEdits[Password]->setMaxLength(kPasswordLimit);
    m_lineEdits[Password]->setEchoMode(QLineEdit::Password);
}

void ProfileTab::limitDescription()
{
    // A line break counts as one character here, although profile returns it as two.
    const QString text = txtDescription->toPlainText();
    if (text.size() <= kDescriptionLimit)
        return;
    // setPlainText would otherwise emit textChanged and call this method again. It also puts the
    // cursor at the start, hence the move to the end.
    const QSignalBlocker block(txtDescription);
    txtDescription->setPlainText(text.left(kDescriptionLimit));
    txtDescription->moveCursor(QTextCursor::End);
}

SiteProfile ProfileTab::profile() const
{
    SiteProfile p;
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        if (m_lineEdits[i])
            p.field(i) = m_lineEdits[i]->text();
    }
    p.Category = cboCategory->currentText();
    p.Country = cboCountry->currentText();
    p.WebType = cboWebType->currentText();
    // The box keeps a line break as one character; the profile's text has CR LF, as typed.
    p.Description = txtDescription->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    return p;
}

void ProfileTab::setProfile(const SiteProfile &p)
{
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        // setText cuts a text at the field's maximum length, so profile can return less than was
        // set.
        if (m_lineEdits[i])
            m_lineEdits[i]->setText(p.field(i));
    }
    setComboText(cboCategory, p.Category);
    setComboText(cboCountry, p.Country);
    setComboText(cboWebType, p.WebType);
    QString description = p.Description;
    // Reverses the conversion in profile; a description that came with bare line feeds is returned
    // with CR LF.
    txtDescription->setPlainText(description.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void ProfileTab::fillCategories(const QStringList &categories)
{
    QStringList sorted = categories;
    // Stable, so names that differ only in case keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    fillKeepingText(cboCategory, sorted);
}

void ProfileTab::fillCountries(const QStringList &countries)
{
    fillKeepingText(cboCountry, countries);
}

void ProfileTab::fillWebTypes()
{
    fillKeepingText(cboWebType,
                    {QStringLiteral("General Interest"), QStringLiteral("Commercial Site"),
                     QStringLiteral("Personal Site"), QStringLiteral("Adult Only Site")});
}

QStringList ProfileTab::countryList() const
{
    QStringList list;
    for (int i = 0; i < cboCountry->count(); ++i)
        list.append(cboCountry->itemText(i));
    return list;
}

QString ProfileTab::categoryText() const
{
    return cboCategory->currentText();
}

QString ProfileTab::webTypeText() const
{
    return cboWebType->currentText();
}

QWidget *ProfileTab::mouseTarget(int index) const
{
    // A text edit receives its mouse moves on the viewport, so a filter has to be installed there.
    // The index is not checked and must be a Field value.
    return index == Description ? txtDescription->viewport() : m_fields[index];
}
