/*
 * Gives the named fields a second access by number, so that a caller can walk them together with
 * their keys. The names in keys() and the pointers in field() are two separate lists: a field
 * added or moved in one must change the other and kFieldCount too.
 */
#include "profile/SiteProfile.h"

#include <QtGlobal>

const QStringList &SiteProfile::keys()
{
    static const QStringList names = {
        QStringLiteral("Title"),    QStringLiteral("URL"),      QStringLiteral("Keyword"),
        QStringLiteral("Category"), QStringLiteral("YourName"), QStringLiteral("Email"),
        QStringLiteral("Company"),  QStringLiteral("Address"),  QStringLiteral("City"),
        QStringLiteral("postcode"), QStringLiteral("State"),    QStringLiteral("Country"),
        QStringLiteral("Phone"),    QStringLiteral("Fax"),      QStringLiteral("Description"),
        QStringLiteral("WebType"),  QStringLiteral("Password")};
    return names;
}

const QString &SiteProfile::field(int index) const
{
    return const_cast<SiteProfile *>(this)->field(index);
}

QString &SiteProfile::field(int index)
{
    QString *fields[kFieldCount] = {
        &Title,    &URL,   &Keyword, &Category, &YourName, &Email,       &Company, &Address, &City,
        &postcode, &State, &Country, &Phone,    &Fax,      &Description, &WebType, &Password};
    // Release builds drop this check, so the caller keeps index within 0 to 16.
    Q_ASSERT(index >= 0 && index < kFieldCount);
    return *fields[index];
}
