/*
 * Reads country names in bulk for a list and looks up the code of a single one.
 */
#include "profile/CountryList.h"

#include "core/FieldReader.h"
#include "core/ProfileFile.h"
#include "core/TextCodec.h"

#include <QFile>

bool loadCountry(const QString &countryFile, QStringList &out)
{
    const auto text = TextCodec::readTextFile(countryFile);
    if (!text)
        return false;
    FieldReader reader(*text);
    while (const auto field = reader.next()) {
        // Ends before the second section, whose codes would otherwise be added as names.
        if (*field == u"[Country Code]")
            break;
        // "France=FR" gives "France"; a field without "=", such as a section header, is passed
        // over.
        const qsizetype eq = field->indexOf(u'=');
        if (eq >= 0)
            out.append(field->left(eq));
    }
    return true;
}

QString getCountryCode(const QString &countryFile, const QString &sCountry)
{
    return readProfileString(countryFile, QStringLiteral("Country Name"), sCountry);
}
