#pragma once

#include "app/PagesSubmission.h"
#include "submit/RunResults.h"
#include "submit/StatusListModel.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <array>
#include <memory>

// What a pages run needs: the engines with their batch forms, the site's values and the pages.
struct PagesRunOrder {
    QList<BatchEngine> engines;
    BatchValues values;
    QList<PageToSend> pages;
};

// A pages run as the status window follows it: a row per engine and batch with its status word
// and reason, the status bar's texts, and the engines' results for the reports. An engine
// succeeds when every one of its batches was accepted.
class PagesRun : public QObject
{
    Q_OBJECT
public:
    explicit PagesRun(std::unique_ptr<PagesSubmission> sender, QObject *parent = nullptr);
    ~PagesRun() override;

    void start(const PagesRunOrder &order);
    // Stop: the batch in flight is kept as stopped; finished() follows.
    void stop();
    bool isRunning() const { return m_sender->isRunning(); }
    bool wasStopped() const { return m_sender->wasStopped(); }

    PagesSubmission &submission() { return *m_sender; }
    StatusListModel &statusList() { return m_rows; }
    // Status bar texts, panels 1 to 3.
    QString panel(int number) const { return m_panels.at(number - 1); }
    RunResults results() const;

    // "IndexNow batch 1/2 (10000 pages)"; the engine's name alone for an engine that sent none.
    static QString rowName(const PagesBatchResult &batch);
    // For each engine of the run started, a name at least as long as any of its rows can have.
    QStringList longestRowNames() const;

Q_SIGNALS:
    void changed();
    void statusRowAdded(int row);
    void finished();

private:
    void batchStarted(const PagesBatchResult &batch);
    void batchEnded(const PagesBatchResult &batch);
    int rowOf(const PagesBatchResult &batch);
    void countDown();

    std::unique_ptr<PagesSubmission> m_sender;
    StatusListModel m_rows;
    QHash<QString, int> m_rowOf; // row name to row (from 1)
    QStringList m_engines;
    QHash<QString, bool> m_failed;
    std::array<QString, 3> m_panels;
    qsizetype m_pages = 0;
    int m_batchesEach = 0;
    int m_batchesLeft = 0;
};
