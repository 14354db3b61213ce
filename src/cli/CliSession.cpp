/*
 * Loads a session file and its engine catalogue, then turns the user's engine choice into records.
 * load() has to succeed first, since choose(), walk() and chooseNames() read the catalogue it
 * fills in the shared clsMain. choose() handles random picks, all engines and types itself and
 * passes a list of names to chooseNames(); walk() goes through the catalogue directly for all or
 * one type and falls back on choose() for the rest. select() then replaces the core's selection
 * with the chosen records.
 */
#include "cli/CliSession.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QStringList kTypes = {QStringLiteral("engine"), QStringLiteral("directory"),
                            QStringLiteral("news"), QStringLiteral("freelinks")};
constexpr int kTypeColumn = 2;

} // namespace

CliSession::CliSession(clsMain &core)
    : m_core(core)
{ }

bool CliSession::load(const CliOptions &options, QString *error)
{
    const QFileInfo info(options.session);
    QFile file(options.session);
    if (!info.exists()) {
        *error = QStringLiteral("the session file %1 does not exist").arg(options.session);
        return false;
    }
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the session file %1 cannot be read").arg(options.session);
        return false;
    }
    // Opened just to prove it can be read: loadSessionFile() is given the path, not this file.
    file.close();
    m_profile = m_core.loadSessionFile(options.session);
    // The overrides go in before loadEngines(), which is asked for the engines of the profile's
    // final category and web type.
    if (options.category)
        m_profile.Category = *options.category;
    if (options.webType)
        m_profile.WebType = *options.webType;
    if (!m_core.loadEngines(m_profile.Category, m_profile.WebType)) {
        *error = QStringLiteral("there is no engine data in %1 (quorvane-cli update fetches it)")
                     .arg(m_core.engineFile());
        return false;
    }
    return true;
}

std::optional<QVector<EngineRecord>> CliSession::choose(const QString &engines, QString *error)
{
    const EngineList &catalogue = m_core.catalogue().list();
    const QString what = engines.trimmed();
    QVector<EngineRecord> chosen;
    if (what == QLatin1String("random")) {
        // The random draw is made in the core's shared selection and copied out, so this branch
        // changes that selection even before select() is called.
        EngineSelection &selection = m_core.selection();
        selection.randomSelectEngines();
        for (int row = 0; row < selection.list().count(); ++row)
            chosen.push_back(selection.list().recordAt(row));
    } else if (what.isEmpty() || what == QLatin1String("all") || kTypes.contains(what)) {
        const bool all = what.isEmpty() || what == QLatin1String("all");
        chosen.reserve(catalogue.count());
        for (int row = 0; row < catalogue.count(); ++row) {
            const EngineRecord &record = catalogue.recordAt(row);
            if (all || record.Type == what)
                chosen.push_back(record);
        }
    } else {
        QStringList names;
        for (const QString &name : what.split(u','))
            names << name.trimmed();
        return chooseNames(names, error);
    }
    if (chosen.isEmpty()) {
        *error =
            QStringLiteral("no engine is selected: the catalogue holds none of \"%1\"").arg(what);
        return std::nullopt;
    }
    return chosen;
}

bool CliSession::walk(const QString &engines, const std::function<void(const EngineRecord &)> &take,
                      QString *error)
{
    const QString what = engines.trimmed();
    const bool all = what.isEmpty() || what == QLatin1String("all");
    if (!all && !kTypes.contains(what)) {
        // A random draw or a list of names is settled in full first, so a wrong name refuses the
        // call before take() sees a record.
        const auto chosen = choose(engines, error);
        if (!chosen)
            return false;
        for (const EngineRecord &record : *chosen)
            take(record);
        return true;
    }
    const EngineList &catalogue = m_core.catalogue().list();
    // A type no engine has is refused before any engine is handed on.
    bool any = all && catalogue.count() > 0;
    // For all engines the flag is settled by the count. For a type the scan stops at the first
    // match and reads one field a row instead of making a whole record.
    for (int row = 0; !any && row < catalogue.count(); ++row)
        any = catalogue.model()->field(row, kTypeColumn) == what;
    if (!any) {
        *error =
            QStringLiteral("no engine is selected: the catalogue holds none of \"%1\"").arg(what);
        return false;
    }
    for (int row = 0; row < catalogue.count(); ++row) {
        const EngineRecord record = catalogue.recordAt(row);
        if (all || record.Type == what)
            take(record);
    }
    return true;
}

std::optional<QVector<EngineRecord>> CliSession::chooseNames(const QStringList &names,
                                                             QString *error)
{
    const EngineList &catalogue = m_core.catalogue().list();
    // Every name is checked before anything runs: a typing error runs nothing.
    QVector<EngineRecord> chosen;
    // A repeated name is kept once, at its first place: "a,b,a" gives a, b.
    QSet<QString> taken;
    for (const QString &name : names) {
        const std::optional<EngineRecord> found = catalogue.recordNamed(name);
        if (!found) {
            *error = QStringLiteral("unknown engine \"%1\"").arg(name);
            return std::nullopt;
        }
        if (!taken.contains(name)) {
            taken.insert(name);
            chosen.push_back(*found);
        }
    }
    if (chosen.isEmpty()) {
        *error = QStringLiteral("no engine is selected");
        return std::nullopt;
    }
    return chosen;
}

void CliSession::select(const QVector<EngineRecord> &engines)
{
    EngineSelection &selection = m_core.selection();
    // Cleared first, so a random draw made by choose() or an older selection does not mix with
    // these engines.
    selection.clearSelection();
    for (const EngineRecord &record : engines)
        selection.addSelectedEngine(record);
}

QStringList CliSession::emptyFields() const
{
    QStringList empty;
    // field() and keys() share one index, so their orders have to match.
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        if (m_profile.field(i).isEmpty())
            empty << SiteProfile::keys().at(i);
    }
    return empty;
}
