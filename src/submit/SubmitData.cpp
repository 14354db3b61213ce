#include "submit/SubmitData.h"

#include "core/ProfileFile.h"
#include "profile/CountryList.h"
#include "submit/ConvertString.h"
#include "submit/EntryUrl.h"

#include <optional>
#include <vector>

namespace {

// The values placeholders stand for, for one engine; file reads are made only when a template
// asks for them.
class PlaceholderValues {
public:
    PlaceholderValues(const EngineRecord &engine, const EncodedProfile &profile,
                      const SubmitDataFiles &files)
        : m_engine(engine), m_profile(profile), m_files(files)
    {
        const qsizetype space = profile.nameAsEntered.indexOf(u' ');
        if (space < 0) {
            m_firstName = profile.name;
            m_lastName = profile.name;
        } else {
            m_firstName = convertString(profile.nameAsEntered.left(space));
            m_lastName = convertString(profile.nameAsEntered.mid(space + 1));
        }
    }

    // Names not listed stand for nothing.
    QString value(QStringView name)
    {
        if (name == u"title") return m_profile.title;
        if (name == u"url") return m_profile.url;
        if (name == u"keyword") return m_profile.keywords;
        if (name == u"category") return m_engine.Category;
        if (name == u"name") return m_profile.name;
        if (name == u"firstname") return m_firstName;
        if (name == u"lastname") return m_lastName;
        if (name == u"email") return m_profile.email;
        if (name == u"company") return m_profile.company;
        if (name == u"address") return m_profile.address;
        if (name == u"city") return m_profile.city;
        if (name == u"postcode") return m_profile.postcode;
        if (name == u"state") return m_profile.state;
        if (name == u"country") return m_profile.country;
        if (name == u"countrycode") return countryCode();
        if (name == u"phone") return m_profile.phone;
        if (name == u"fax") return m_profile.fax;
        if (name == u"description") return m_profile.description;
        if (name == u"webtype") return webType();
        if (name == u"password") return m_profile.password;
        if (name == u"entryby") return kEntryBy.toString();
        if (name == u"entryurl") return kEntryUrl.toString();
        return QString();
    }

private:
    QString countryCode()
    {
        if (!m_countryCode)
            m_countryCode = getCountryCode(m_files.countryFile, m_profile.countryAsEntered);
        return *m_countryCode;
    }

    QString webType()
    {
        if (!m_webType) {
            m_webType = readProfileString(m_files.requestDataFile, m_engine.EngineName,
                                          m_profile.webType);
            if (m_webType->isEmpty())
                m_webType = m_profile.webType;
        }
        return *m_webType;
    }

    const EngineRecord &m_engine;
    const EncodedProfile &m_profile;
    const SubmitDataFiles &m_files;
    QString m_firstName;
    QString m_lastName;
    std::optional<QString> m_countryCode;
    std::optional<QString> m_webType;
};

// A piece of the working text not yet scanned: the text from pos on.
struct Segment {
    QString text;
    qsizetype pos = 0;

    QStringView rest() const { return QStringView(text).mid(pos); }
};

qsizetype indexOfAngle(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'<' || c == u'>')
            return i;
    }
    return -1;
}

} // namespace

// Filling replaces the first placeholder and looks again from the start of the text. Whatever
// stands before a replaced placeholder holds neither "<" nor ">" (a ">" there would have failed
// the filling), so it is final: it goes to `out` and scanning goes on at the value. The rest of
// the working text is kept as a stack of pieces, the value on top, so that no replacement
// copies the text behind it.
QString getSubmitData(const EngineRecord &engine, const EncodedProfile &profile,
                      const SubmitDataFiles &files)
{
    const QString &templ = engine.EngineData;
    if (!templ.contains(u'<'))
        return QString();

    PlaceholderValues values(engine, profile, files);
    const qsizetype maxReplacements = templ.size() + kFillExtraReplacements;
    qsizetype replacements = 0;
    qsizetype length = templ.size();

    QString out;
    out.reserve(templ.size());
    std::vector<Segment> pending;
    pending.push_back({templ, 0});
    QString name;

    while (!pending.empty()) {
        const QStringView rest = pending.back().rest();
        const qsizetype at = indexOfAngle(rest);
        if (at < 0) {
            out += rest;
            pending.pop_back();
            continue;
        }
        out += rest.left(at);
        pending.back().pos += at;

        if (rest[at] == u'>') {
            // No placeholder is open: any "<" after this ">" fails the filling, and without
            // one the working text is the result.
            for (const Segment &segment : pending) {
                if (segment.rest().contains(u'<'))
                    return QString();
            }
            for (auto it = pending.rbegin(); it != pending.rend(); ++it)
                out += it->rest();
            return out;
        }

        pending.back().pos += 1; // past the "<"
        name.clear();
        bool closed = false;
        while (!pending.empty()) {
            Segment &segment = pending.back();
            const QStringView part = segment.rest();
            const qsizetype gt = part.indexOf(u'>');
            if (gt < 0) {
                name += part;
                pending.pop_back();
                continue;
            }
            name += part.left(gt);
            segment.pos += gt + 1;
            if (segment.pos == segment.text.size())
                pending.pop_back();
            closed = true;
            break;
        }
        if (!closed)
            return QString();

        if (++replacements > maxReplacements)
            return QString();
        QString value = values.value(name);
        length += value.size() - (name.size() + 2);
        if (length > kFillMaxLength)
            return QString();
        if (!value.isEmpty())
            pending.push_back({std::move(value), 0});
    }
    return out;
}
