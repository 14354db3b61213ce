#include "profile/CountryList.h"

#include "core/ProfileFile.h"

QString getCountryCode(const QString &countryFile, const QString &sCountry)
{
    return readProfileString(countryFile, QStringLiteral("Country Name"), sCountry);
}
