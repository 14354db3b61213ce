#pragma once

#include "catalogue/EngineList.h"

#include <QObject>

#include <functional>

// The engine tab's operations: moving engines from the catalogue into the selection list
// that a run walks, and out of it again.
class EngineSelection : public QObject
{
    Q_OBJECT
public:
    // Draws a number in [0, 1).
    using RandomSource = std::function<double()>;

    // catalogue must outlive this object. Without a random source, each random drawing
    // seeds a generator of its own from the clock.
    explicit EngineSelection(EngineList &catalogue, RandomSource random = {},
                             QObject *parent = nullptr);

    static QStringList headers();
    // The type of the type menu item at this index; empty for an unknown index.
    static QString typeForMenuIndex(int index);
    static RandomSource clockSeededRandom();

    EngineList &list() { return m_selection; }
    const EngineList &list() const { return m_selection; }
    int selectedCount() const { return m_selection.count(); }
    QString selectedEnginesText() const { return QString::number(selectedCount()); }
    bool startEnabled() const { return selectedCount() > 0; }

    // Adds a copy of the record unless its name is already selected.
    bool addSelectedEngine(const EngineRecord &record);

    // Each emits updated() at its end, even when nothing changed.
    void addHighlighted(const QList<int> &catalogueDisplayRows);
    void selectAllEngines();
    void removeHighlighted(const QList<int> &selectionDisplayRows);
    void clearSelection();
    void selectEngines(const QString &sNewFilter);

    // Replaces the selection by up to 10 engines drawn from the catalogue; emits counted().
    void randomSelectEngines();

Q_SIGNALS:
    // The selection count and the start button follow the selection.
    void updated();
    // Only the selection count follows it.
    void counted();

private:
    EngineList &m_catalogue;
    EngineList m_selection;
    RandomSource m_random;
};
