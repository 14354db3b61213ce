/*
 * Appends the file's non-empty fields to the caller's list, then sorts it.
 */
#include "profile/CategoryList.h"

#include "core/FieldReader.h"
#include "core/TextCodec.h"

#include <algorithm>

bool loadCategory(const QString &categoryFile, QStringList &out)
{
    const auto text = TextCodec::readTextFile(categoryFile);
    if (!text)
        return false;
    FieldReader reader(*text);
    while (const auto field = reader.next()) {
        if (!field->isEmpty())
            out.append(*field);
    }
    // Sorts what the list held before as well; names differing only in case keep their order.
    std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return true;
}
