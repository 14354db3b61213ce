#pragma once

#include "app/clsMain.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The first tab of the main window (Frame1): the seventeen fields of the site profile with their
// labels, in the rows of the window. It holds the profile being edited.
class ProfileTab : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileTab(QWidget *parent = nullptr);

    // The fields as they stand; line breaks of the description as CR LF.
    SiteProfile profile() const;
    // Sets every field; the lists of the combo boxes stay.
    void setProfile(const SiteProfile &profile);

    // The category list is kept in alphabetical order; the country list keeps the file's order.
    // The text in each box stays as it was.
    void fillCategories(const QStringList &categories);
    void fillCountries(const QStringList &countries);
    void fillWebTypes();
    QStringList countryList() const;

    QString categoryText() const;
    QString webTypeText() const;

    // The control of a field by its position in SiteProfile::keys(), and its label Label1(index).
    QWidget *fieldControl(int index) const { return m_fields[index]; }
    QLabel *label(int index) const { return Label1[index]; }
    // The widget that receives the mouse over a field (the text area of the description).
    QWidget *mouseTarget(int index) const;

    static constexpr int kTitleLimit = 50;
    static constexpr int kKeywordLimit = 100;
    static constexpr int kDescriptionLimit = 200;
    // Room for an IndexNow key, which may be up to 128 characters long.
    static constexpr int kPasswordLimit = 128;

private:
    void limitDescription();

    std::array<QLabel *, SiteProfile::kFieldCount> Label1 {};
    std::array<QWidget *, SiteProfile::kFieldCount> m_fields {};
    std::array<QLineEdit *, SiteProfile::kFieldCount> m_lineEdits {};
    QComboBox *cboCategory = nullptr;
    QComboBox *cboCountry = nullptr;
    QComboBox *cboWebType = nullptr;
    QPlainTextEdit *txtDescription = nullptr;
};
