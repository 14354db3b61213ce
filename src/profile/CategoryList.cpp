#include "profile/CategoryList.h"

#include "catalogue/FieldReader.h"
#include "core/TextCodec.h"

#include <QFile>

#include <algorithm>

bool loadCategory(const QString &categoryFile, QStringList &out)
{
    QFile file(categoryFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    const QString text = TextCodec::decode(bytes);
    FieldReader reader(text);
    while (const auto field = reader.next()) {
        if (!field->isEmpty())
            out.append(*field);
    }
    std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return true;
}
