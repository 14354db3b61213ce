#include "submit/SubmitData.h"

#include "core/ProfileFile.h"
#include "profile/CountryList.h"
#include "submit/ConvertString.h"
#include "submit/EntryUrl.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The values placeholders stand for, for one engine, as views of text that lives as long as
// the filling; the name's halves and file reads are made only when a template asks for them.
class PlaceholderValues
{
public:
    PlaceholderValues(const EngineRecord &engine, const EncodedProfile &profile,
                      const SubmitDataFiles &files)
        : m_engine(engine)
        , m_profile(profile)
        , m_files(files)
    { }

    // Names not listed stand for nothing.
    QStringView value(QStringView name)
    {
        // By length first, so that a name is compared with at most a few others.
        switch (name.size()) {
        case 3:
            if (name == u"url")
                return m_profile.url;
            if (name == u"fax")
                return m_profile.fax;
            break;
        case 4:
            if (name == u"name")
                return m_profile.name;
            if (name == u"city")
                return m_profile.city;
            break;
        case 5:
            if (name == u"title")
                return m_profile.title;
            if (name == u"email")
                return m_profile.email;
            if (name == u"state")
                return m_profile.state;
            if (name == u"phone")
                return m_profile.phone;
            break;
        case 7:
            if (name == u"keyword")
                return m_profile.keywords;
            if (name == u"company")
                return m_profile.company;
            if (name == u"address")
                return m_profile.address;
            if (name == u"country")
                return m_profile.country;
            if (name == u"webtype")
                return webType();
            if (name == u"entryby")
                return kEntryBy;
            break;
        case 8:
            if (name == u"category")
                return m_engine.Category;
            if (name == u"lastname")
                return lastName();
            if (name == u"postcode")
                return m_profile.postcode;
            if (name == u"password")
                return m_profile.password;
            if (name == u"entryurl")
                return kEntryUrl;
            break;
        case 9:
            if (name == u"firstname")
                return firstName();
            break;
        case 11:
            if (name == u"description")
                return m_profile.description;
            if (name == u"countrycode")
                return countryCode();
            break;
        default:
            break;
        }
        return QStringView();
    }

private:
    QStringView firstName()
    {
        splitName();
        return m_firstName;
    }

    QStringView lastName()
    {
        splitName();
        return m_lastName;
    }

    void splitName()
    {
        if (m_nameSplit)
            return;
        m_nameSplit = true;
        const qsizetype space = m_profile.nameAsEntered.indexOf(u' ');
        if (space < 0) {
            m_firstName = m_profile.name;
            m_lastName = m_profile.name;
        } else {
            m_firstName = convertString(m_profile.nameAsEntered.left(space));
            m_lastName = convertString(m_profile.nameAsEntered.mid(space + 1));
        }
    }

    QStringView countryCode()
    {
        if (!m_countryCode)
            m_countryCode = getCountryCode(m_files.countryFile, m_profile.countryAsEntered);
        return *m_countryCode;
    }

    QStringView webType()
    {
        if (!m_webType) {
            m_webType =
                readProfileString(m_files.requestDataFile, m_engine.EngineName, m_profile.webType);
            if (m_webType->isEmpty())
                m_webType = m_profile.webType;
        }
        return *m_webType;
    }

    const EngineRecord &m_engine;
    const EncodedProfile &m_profile;
    const SubmitDataFiles &m_files;
    bool m_nameSplit = false;
    QString m_firstName;
    QString m_lastName;
    std::optional<QString> m_countryCode;
    std::optional<QString> m_webType;
};

// A piece of the working text not yet scanned.
struct Segment {
    const QChar *pos;
    const QChar *end;

    QStringView rest() const { return QStringView(pos, end); }
};

const QChar *findChar(const QChar *from, const QChar *end, char16_t wanted)
{
    const qsizetype at = QStringView(from, end).indexOf(QChar(wanted));
    return at < 0 ? nullptr : from + at;
}

// The first "<" or ">" from `from` on, or null.
const QChar *findAngle(const QChar *from, const QChar *end)
{
    const QChar *const at = std::find_if(from, end, [](QChar c) { return c == u'<' || c == u'>'; });
    return at == end ? nullptr : at;
}

// Writes at the end of a QString through its spare room, growing it only when it is full;
// finish() sets the string's length to what was written.
class TextWriter
{
public:
    explicit TextWriter(QString &text, qsizetype room)
        : m_text(text)
        , m_length(text.size())
    {
        m_text.resize(m_length + room);
        m_data = m_text.data();
    }

    void add(QStringView part)
    {
        if (part.isEmpty())
            return;
        if (m_length + part.size() > m_text.size()) {
            m_text.resize(std::max(m_text.size() * 2, m_length + part.size()));
            m_data = m_text.data();
        }
        std::memcpy(m_data + m_length, part.data(), size_t(part.size()) * sizeof(QChar));
        m_length += part.size();
    }

    void finish(qsizetype length) { m_text.truncate(length); }
    void finish() { finish(m_length); }

private:
    QString &m_text;
    qsizetype m_length;
    QChar *m_data;
};

} // namespace

// Filling replaces the first placeholder and looks again from the start of the text. Whatever
// stands before a replaced placeholder holds neither "<" nor ">" (a ">" there would have failed
// the filling), so it is final: it is written out and scanning goes on at the value. The rest
// of the working text is kept as a stack of pieces, the value on top, so that no replacement
// copies the text behind it.
bool appendSubmitData(QString &out, const EngineRecord &engine, const EncodedProfile &profile,
                      const SubmitDataFiles &files)
{
    const QString &templ = engine.EngineData;
    const QChar *const templBegin = templ.constData();
    const QChar *const templEnd = templBegin + templ.size();
    if (!findChar(templBegin, templEnd, u'<'))
        return false;

    const qsizetype start = out.size();
    PlaceholderValues values(engine, profile, files);
    const qsizetype maxReplacements = templ.size() + kFillExtraReplacements;
    qsizetype replacements = 0;
    qsizetype length = templ.size();

    TextWriter writer(out, templ.size() * 2 + 64);
    const auto fail = [&writer, start] {
        writer.finish(start);
        return false;
    };
    QVarLengthArray<Segment, 16> pending;
    pending.push_back({templBegin, templEnd});
    QString spanning; // a name that runs over more than one piece

    while (!pending.empty()) {
        Segment &top = pending.back();
        const QChar *const at = findAngle(top.pos, top.end);
        if (!at) {
            writer.add(top.rest());
            pending.pop_back();
            continue;
        }
        writer.add(QStringView(top.pos, at));
        top.pos = at;

        if (at->unicode() == u'>') {
            // No placeholder is open: any "<" after this ">" fails the filling, and without
            // one the working text is the result.
            for (const Segment &segment : pending) {
                if (findChar(segment.pos, segment.end, u'<'))
                    return fail();
            }
            for (auto it = pending.rbegin(); it != pending.rend(); ++it)
                writer.add(it->rest());
            writer.finish();
            return out.size() > start;
        }

        top.pos += 1; // past the "<"
        QStringView name;
        bool split = false;
        bool closed = false;
        while (!pending.empty()) {
            Segment &segment = pending.back();
            const QChar *const gt = findChar(segment.pos, segment.end, u'>');
            if (!gt) {
                if (!split) {
                    spanning.clear();
                    split = true;
                }
                spanning += segment.rest();
                pending.pop_back();
                continue;
            }
            if (split) {
                spanning += QStringView(segment.pos, gt);
                name = spanning;
            } else {
                name = QStringView(segment.pos, gt);
            }
            segment.pos = gt + 1;
            if (segment.pos == segment.end)
                pending.pop_back();
            closed = true;
            break;
        }
        if (!closed)
            return fail();

        if (++replacements > maxReplacements)
            return fail();
        const QStringView value = values.value(name);
        length += value.size() - (name.size() + 2);
        if (length > kFillMaxLength)
            return fail();
        if (!value.isEmpty())
            pending.push_back({value.data(), value.data() + value.size()});
    }
    writer.finish();
    return out.size() > start;
}

QString getSubmitData(const EngineRecord &engine, const EncodedProfile &profile,
                      const SubmitDataFiles &files)
{
    QString out;
    if (!appendSubmitData(out, engine, profile, files))
        return QString();
    return out;
}
