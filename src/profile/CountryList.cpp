#include "profile/CountryList.h"

#include "catalogue/FieldReader.h"
#include "core/ProfileFile.h"
#include "core/TextCodec.h"

#include <QFile>

bool loadCountry(const QString &countryFile, QStringList &out)
{
    QFile file(countryFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    const QString text = TextCodec::decode(bytes);
    FieldReader reader(text);
    while (const auto field = reader.next()) {
        if (*field == u"[Country Code]")
            break;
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
