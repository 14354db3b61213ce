#pragma once

#include <QString>
#include <QStringList>

// The country list of the profile tab and the country codes some engines ask for, both from
// the country file ("Country Name": name=code, then "Country Code": code=name).

// The code of a country name from section "Country Name"; empty when unknown.
QString getCountryCode(const QString &countryFile, const QString &sCountry);
