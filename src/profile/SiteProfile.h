#pragma once

#include <QString>
#include <QStringList>

// The site description: seventeen text fields named by their session keys.
struct SiteProfile {
    QString Title;
    QString URL;
    QString Keyword;
    QString Category;
    QString YourName;
    QString Email;
    QString Company;
    QString Address;
    QString City;
    QString postcode;
    QString State;
    QString Country;
    QString Phone;
    QString Fax;
    QString Description;
    QString WebType;
    QString Password;

    static constexpr int kFieldCount = 17;

    // The keys in session-file order; Password last.
    static const QStringList &keys();

    // Field by its position in keys().
    const QString &field(int index) const;
    QString &field(int index);

    bool operator==(const SiteProfile &) const = default;
};
