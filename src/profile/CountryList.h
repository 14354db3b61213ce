#pragma once

#include <QString>
#include <QStringList>

// The country list of the profile tab and the country codes some engines ask for, both from
// the country file ("Country Name": name=code, then "Country Code": code=name).

// Adds the names of section "Country Name" to `out` in file order: the fields are read up to
// a field "[Country Code]", and each field holding "=" gives the text before its first "=".
// False when the file cannot be opened or read.
bool loadCountry(const QString &countryFile, QStringList &out);

// The code of a country name from section "Country Name"; empty when unknown.
QString getCountryCode(const QString &countryFile, const QString &sCountry);
