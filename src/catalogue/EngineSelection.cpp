/*
 * Moves engines between the catalogue, which is only read here, and the selection list. Adding
 * goes through an append that refuses a name already present, so repeated or overlapping picks
 * leave one row per name. The list operations end in updated(), the random drawing in counted();
 * addSelectedEngine() itself emits neither.
 */
#include "catalogue/EngineSelection.h"

#include "catalogue/EngineCatalogue.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr int kRandomTarget = 10;

} // namespace

EngineSelection::EngineSelection(EngineList &catalogue, RandomSource random, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_selection(headers())
    , m_random(std::move(random))
{ }

QStringList EngineSelection::headers()
{
    QStringList h = EngineCatalogue::headers();
    h[0] = QStringLiteral("Selected Engines");
    return h;
}

QString EngineSelection::typeForMenuIndex(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("engine");
    case 1:
        return QStringLiteral("directory");
    case 2:
        return QStringLiteral("news");
    case 3:
        return QStringLiteral("freelinks");
    default:
        return QString();
    }
}

EngineSelection::RandomSource EngineSelection::clockSeededRandom()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count()
        ^ std::chrono::system_clock::now().time_since_epoch().count();
    // The seed takes 32 bits, so the upper half of the clock value is folded into the lower. The
    // generator is shared, so copies of the returned function draw on from one sequence.
    auto generator = std::make_shared<QRandomGenerator>(quint32(now) ^ quint32(now >> 32));
    return [generator] { return generator->generateDouble(); };
}

bool EngineSelection::addSelectedEngine(const EngineRecord &record)
{
    return m_selection.append(record);
}

void EngineSelection::addHighlighted(const QList<int> &catalogueDisplayRows)
{
    QList<int> rows = catalogueDisplayRows;
    // Sorted and freed of repeats, rows 5, 2, 5 become 2, 5: engines join in display order, not in
    // the order they were picked.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row >= 0 && row < m_catalogue.count())
            addSelectedEngine(m_catalogue.recordAt(row));
    }
    Q_EMIT updated();
}

void EngineSelection::selectAllEngines()
{
    m_selection.clear();
    // One insertion for the whole catalogue: the list keeps the first row of a name, as
    // adding the rows one by one would.
    m_selection.appendAllOf(m_catalogue);
    Q_EMIT updated();
}

void EngineSelection::removeHighlighted(const QList<int> &selectionDisplayRows)
{
    m_selection.removeDisplayRows(selectionDisplayRows);
    Q_EMIT updated();
}

void EngineSelection::clearSelection()
{
    m_selection.clear();
    Q_EMIT updated();
}

void EngineSelection::selectEngines(const QString &sNewFilter)
{
    const int n = m_catalogue.count();
    for (int row = 0; row < n; ++row) {
        const EngineRecord &record = m_catalogue.recordAt(row);
        // The type must match exactly, letter case included; what was selected before stays.
        if (record.Type == sNewFilter)
            addSelectedEngine(record);
    }
    Q_EMIT updated();
}

void EngineSelection::randomSelectEngines()
{
    const int n = m_catalogue.count();
    m_selection.clear();
    const RandomSource draw = m_random ? m_random : clockSeededRandom();
    // A name drawn twice leaves the count as it was and costs another draw. An empty catalogue
    // never enters the loop, so n - 1 below is at least 0. With n = 25, a draw of 0.5 gives row
    // 12, and 1.0 is held to row 24.
    while (m_selection.count() < kRandomTarget && m_selection.count() < n) {
        const double r = draw();
        // A source that strays out of [0, 1) still names a row.
        const double at =
            std::isfinite(r) ? std::clamp(std::floor(n * r), 0.0, double(n - 1)) : 0.0;
        const int row = int(at);
        addSelectedEngine(m_catalogue.recordAt(row));
    }
    Q_EMIT counted();
}
