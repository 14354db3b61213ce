#pragma once

// What the run tests share: a run wired to a real HTTP client and a loopback server, engines
// and a profile to submit.

#include "EventWaits.h"
#include "LoopbackServer.h"
#include "SiteProfileFixture.h"
#include "catalogue/EngineRecord.h"
#include "core/Inet.h"
#include "profile/SiteProfile.h"
#include "submit/AnswerPage.h"
#include "submit/EncodedProfile.h"
#include "submit/SubmissionRun.h"
#include "submit/SubmitData.h"

#include <QAbstractItemModelTester>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace RunTestKit {

inline const QString kSubmitting = QStringLiteral("Submitting");
inline const QString kSuccess = QStringLiteral("Success");
inline const QString kUnsuccess = QStringLiteral("Unsuccess");

inline EngineRecord engine(const QString &name, const QString &action,
                           const QString &method = QStringLiteral("GET"),
                           const QString &data = QStringLiteral("t=<title>&u=<url>&k=<keyword>"))
{
    EngineRecord record;
    record.EngineName = name;
    record.Method = method;
    record.Action = action;
    record.EngineData = data;
    return record;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop for ms milliseconds.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The names of the rows that carry this status, in row order.
inline QStringList namesWithStatus(const QStringList &names, const QStringList &statuses,
                                   const QString &status)
{
    QStringList picked;
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        if (statuses.at(i) == status)
            picked << names.at(i);
    }
    return picked;
}

// The result lists agree with the rows: each decided row once, in row order, counted and
// numbered in its own list.
inline bool resultsAgree(const RunResults &r, const QStringList &names, const QStringList &statuses)
{
    const QStringList successes = namesWithStatus(names, statuses, kSuccess);
    const QStringList failures = namesWithStatus(names, statuses, kUnsuccess);
    return r.successNames == successes && r.failureNames == failures
        && r.nSuccessCount == successes.size() && r.nFailureCount == failures.size()
        && r.sSuccessList.count(QStringLiteral("\r\n")) == successes.size()
        && r.sFailureList.count(QStringLiteral("\r\n")) == failures.size();
}

inline QString describe(const RunResults &r)
{
    return QStringLiteral("success %1 [%2] [%3], failure %4 [%5] [%6]")
        .arg(r.nSuccessCount)
        .arg(r.sSuccessList, r.successNames.join(u'|'))
        .arg(r.nFailureCount)
        .arg(r.sFailureList, r.failureNames.join(u'|'));
}

// A run with everything it drives, made anew for each run as the status window is. It keeps
// what the window would have shown: every answer page at the moment it was shown, the texts of
// status panel 1 and of the main window's panel as they changed, and the run's signals.
struct Rig {
    // One shown answer page: its bytes and the engine (from 1) whose answer it was.
    struct Shown {
        QByteArray bytes;
        int engine = 0;
    };

    explicit Rig(int timeoutSeconds = 5, int showMs = 50,
                 SubmissionRun::Clock clock = &QDateTime::currentDateTime)
    {
        inet.setAccessType(Inet::icDirect);
        inet.setRequestTimeout(timeoutSeconds);
        page = std::make_unique<AnswerPage>(inet, showMs);
        page->setAnswerFile(dir.filePath(QStringLiteral("qvrtemp.html")));
        run = std::make_unique<SubmissionRun>(inet, *page, std::move(clock));
        // Every run the tests make also checks the status list as a model, row by row.
        statusTester = std::make_unique<QAbstractItemModelTester>(
            &run->statusList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        files.requestDataFile = dir.filePath(QStringLiteral("catqvr.dat"));
        files.countryFile = dir.filePath(QStringLiteral("coundata.qvr"));

        QObject::connect(page.get(), &AnswerPage::answerShown, run.get(),
                         [this](const QString &path) {
                             page->writePage(); // as the window does to show it
                             shown.append({fileBytes(path), run->nCurrentIndex()});
                         });
        QObject::connect(run.get(), &SubmissionRun::changed, run.get(), [this] {
            if (panel1Log.isEmpty() || panel1Log.last() != run->panel(1))
                panel1Log.append(run->panel(1));
            if (!run->mainPanel().isEmpty()
                && (mainPanelLog.isEmpty() || mainPanelLog.last() != run->mainPanel()))
                mainPanelLog.append(run->mainPanel());
        });
        QObject::connect(run.get(), &SubmissionRun::runEnded, run.get(), [this] { ++ended; });
        QObject::connect(run.get(), &SubmissionRun::runStopped, run.get(), [this] { ++stopped; });
        QObject::connect(run.get(), &SubmissionRun::submittingError, run.get(),
                         [this] { ++sendErrors; });
        QObject::connect(run.get(), &SubmissionRun::closeRequested, run.get(), [this] {
            ++closeRequests;
            // Closing the window abandons whatever is still in flight.
            inet.Cancel();
        });
    }

    void start(const QVector<EngineRecord> &engines, const SiteProfile &site = siteProfile())
    {
        names.clear();
        for (const EngineRecord &e : engines)
            names << e.EngineName;
        profile = setWebDetails(site);
        run->start(engines, profile, files);
    }

    QString answerFile() const { return page->answerFile(); }

    // The statuses of the status rows, in order.
    QStringList statuses() const
    {
        QStringList out;
        for (int row = 1; row <= run->statusList().rowCount(); ++row)
            out << run->statusList().status(row);
        return out;
    }

    // Names of the status rows, in order.
    QStringList rowNames() const
    {
        QStringList out;
        for (int row = 1; row <= run->statusList().rowCount(); ++row)
            out << run->statusList().name(row);
        return out;
    }

    // The result lists agree with the status rows.
    bool resultsMatchRows() const { return resultsAgree(run->results(), rowNames(), statuses()); }

    // Lets events run until the run is over, stopped or paused.
    bool waitSettled(int timeoutMs = 10000)
    {
        return runUntil([this] { return run->isEnded() || run->isPaused(); }, timeoutMs);
    }

    // The captions and enabled states of the three buttons, as "caption:1|caption:0|...".
    QString buttons() const
    {
        QStringList parts;
        for (int i = 0; i < 3; ++i)
            parts << run->caption(i)
                    + (run->isEnabled(i) ? QStringLiteral(":1") : QStringLiteral(":0"));
        return parts.join(u'|');
    }

    QTemporaryDir dir;
    Inet inet;
    std::unique_ptr<AnswerPage> page;
    std::unique_ptr<SubmissionRun> run;
    std::unique_ptr<QAbstractItemModelTester> statusTester;
    EncodedProfile profile;
    SubmitDataFiles files;
    QStringList names;

    QList<Shown> shown;
    QStringList panel1Log;
    QStringList mainPanelLog;
    int ended = 0;
    int stopped = 0;
    int sendErrors = 0;
    int closeRequests = 0;
};

// The button states of the run's phases.
inline const QString kRunningButtons = QStringLiteral("&Stop:1|S&kip:1|&Pause:1");
inline const QString kPausedButtons = QStringLiteral("&Close:1|S&kip:0|Con&tiune:1");
inline const QString kEndedButtons = QStringLiteral("&Close:1|S&kip:0|&Pause:0");

} // namespace RunTestKit
