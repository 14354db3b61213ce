#pragma once

#include "catalogue/EngineRecord.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class Inet;
struct RequestResult;

// Asks each engine's server whether it answers at all, several servers at once, each check on
// an HTTP client of its own: a GET of the engine's address without its template, nothing
// submitted.
class CatalogueCheck : public QObject
{
    Q_OBJECT
public:
    enum class Verdict { Pending, Answering, Gone, Moved };
    struct Result {
        Verdict verdict = Verdict::Pending;
        int httpStatus = 0;
        QString detail; // why it is gone, or where it moved to
    };
    // Sets up each client before its first request (proxy, time-out).
    using ClientSetup = std::function<void(Inet &)>;

    static constexpr int kDefaultJobs = 8;

    CatalogueCheck(const QVector<EngineRecord> &engines, int jobs, ClientSetup setup,
                   QObject *parent = nullptr);
    ~CatalogueCheck() override;

    void start();
    // Abandons the checks still out; finished() follows.
    void cancel();

    int count() const { return int(m_engines.size()); }
    const EngineRecord &engine(int index) const { return m_engines.at(index); }
    const Result &result(int index) const { return m_results.at(index); }
    int jobs() const { return m_jobs; }
    bool isFinished() const { return m_done == count() || m_cancelled; }

    static QString verdictText(Verdict verdict);

Q_SIGNALS:
    void checked(int index);
    void finished();

private:
    struct Job;
    void next(Job &job);
    void onFinished(Job &job, const RequestResult &done);
    void decide(Job &job, Result result);
    void record(int index, Result result);

    QVector<EngineRecord> m_engines;
    std::vector<Result> m_results;
    std::vector<std::unique_ptr<Job>> m_jobsList;
    ClientSetup m_setup;
    int m_jobs = kDefaultJobs;
    int m_nextIndex = 0;
    int m_done = 0;
    bool m_cancelled = false;
    bool m_finishedTold = false;
};
