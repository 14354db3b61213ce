#include "cli/CliSession.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QStringList kTypes = {QStringLiteral("engine"), QStringLiteral("directory"),
                            QStringLiteral("news"), QStringLiteral("freelinks")};

} // namespace

CliSession::CliSession(clsMain &core)
    : m_core(core)
{
}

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
    file.close();
    m_profile = m_core.loadSessionFile(options.session);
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

bool CliSession::select(const QString &engines, QString *error)
{
    EngineSelection &selection = m_core.selection();
    selection.clearSelection();
    const QString what = engines.trimmed();
    if (what.isEmpty() || what == QLatin1String("all")) {
        selection.selectAllEngines();
    } else if (what == QLatin1String("random")) {
        selection.randomSelectEngines();
    } else if (kTypes.contains(what)) {
        selection.selectEngines(what);
    } else {
        QStringList names;
        for (const QString &name : what.split(u','))
            names << name.trimmed();
        return selectNames(names, error);
    }
    if (selection.selectedCount() == 0) {
        *error = QStringLiteral("no engine is selected: the catalogue holds none of \"%1\"").arg(what);
        return false;
    }
    return true;
}

bool CliSession::selectNames(const QStringList &names, QString *error)
{
    EngineSelection &selection = m_core.selection();
    selection.clearSelection();
    const EngineList &catalogue = m_core.catalogue().list();
    QHash<QString, int> rows;
    for (int row = 0; row < catalogue.count(); ++row)
        rows.insert(catalogue.recordAt(row).EngineName, row);
    // Every name is checked before anything is selected: a typing error runs nothing.
    QVector<int> chosen;
    for (const QString &name : names) {
        const auto found = rows.constFind(name);
        if (found == rows.cend()) {
            *error = QStringLiteral("unknown engine \"%1\"").arg(name);
            return false;
        }
        chosen.push_back(*found);
    }
    for (int row : chosen)
        selection.addSelectedEngine(catalogue.recordAt(row));
    if (selection.selectedCount() == 0) {
        *error = QStringLiteral("no engine is selected");
        return false;
    }
    return true;
}

QStringList CliSession::emptyFields() const
{
    QStringList empty;
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        if (m_profile.field(i).isEmpty())
            empty << SiteProfile::keys().at(i);
    }
    return empty;
}
