// Template filling and the URL encoder on arbitrary engine data: the filling always ends, agrees
// with the rule applied step by step, and encoded values never carry brackets or blanks.
#include "SanitizerOptions.h"
#include "catalogue/EngineRecord.h"
#include "profile/SiteProfile.h"
#include "submit/ConvertString.h"
#include "submit/EncodedProfile.h"
#include "submit/EntryUrl.h"
#include "submit/SubmitData.h"

#include "../tests/submit/LiteralFill.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

// The input is template, category, title, name and web type, separated by byte 0x1F.
QStringList splitInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList parts = text.split(QChar(0x1F));
    while (parts.size() < 5)
        parts.append(QString());
    return parts;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = splitInput(data, size);

    SiteProfile profile;
    profile.Title = parts.at(2);
    profile.YourName = parts.at(3);
    profile.WebType = parts.at(4);
    profile.Description = parts.at(2) + QStringLiteral("\r\n") + parts.at(3);
    const EncodedProfile encoded = setWebDetails(profile);

    for (const QString &value :
         {encoded.title, encoded.name, encoded.webType, encoded.description}) {
        check(!value.contains(u'<') && !value.contains(u'>') && !value.contains(u' '));
    }
    const QString encodedTemplate = convertString(parts.at(0));
    check(encodedTemplate.size() >= parts.at(0).size());
    check(!encodedTemplate.contains(u'<') && !encodedTemplate.contains(u'>')
          && !encodedTemplate.contains(u' '));

    EngineRecord engine;
    engine.EngineName = QStringLiteral("Fuzz Engine");
    engine.EngineData = parts.at(0);
    engine.Category = parts.at(1);
    const SubmitDataFiles noFiles {QStringLiteral("/nonexistent/catqvr.dat"),
                                   QStringLiteral("/nonexistent/coundata.qvr")};
    const QString result = getSubmitData(engine, encoded, noFiles);
    check(result.isEmpty() || parts.at(0).contains(u'<'));
    check(result.size() <= kFillMaxLength);

    // The step-by-step rule copies the whole text per replacement. A category that holds tags
    // of its own (the other values arrive encoded) makes it loop until a bound, copying up to
    // 8 MB each time: such inputs are compared only when small and filled to a short text.
    const bool tagsInCategory = parts.at(1).contains(u'<');
    if (tagsInCategory ? size > 1024 || result.isEmpty() || result.size() > 64 * 1024
                       : parts.at(0).size() + parts.at(1).size() > 2000)
        return 0;
    const qsizetype space = profile.YourName.indexOf(u' ');
    const QString first = space < 0 ? encoded.name : convertString(profile.YourName.left(space));
    const QString last = space < 0 ? encoded.name : convertString(profile.YourName.mid(space + 1));
    const auto value = [&](const QString &name) {
        if (name == u"title")
            return encoded.title;
        if (name == u"name")
            return encoded.name;
        if (name == u"firstname")
            return first;
        if (name == u"lastname")
            return last;
        if (name == u"description")
            return encoded.description;
        if (name == u"category")
            return engine.Category;
        if (name == u"webtype")
            return encoded.webType;
        if (name == u"entryby")
            return kEntryBy.toString();
        if (name == u"entryurl")
            return kEntryUrl.toString();
        return QString();
    };
    check(result
          == literalFill(parts.at(0), value, parts.at(0).size() + kFillExtraReplacements,
                         kFillMaxLength));
    return 0;
}
