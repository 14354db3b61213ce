/*
 * Answers questions about past runs from the ledger, in one pass through start(). With no filter
 * it lists runs; with a run, a URL or an engine it lists submissions instead. Rows are either
 * printed at once as text or gathered in a JSON array that is printed at the end. The ledger's
 * state is checked before any query, and messages about it go to the error output, apart from the
 * listing.
 */
#include "cli/HistoryCommand.h"

#include "app/clsMain.h"
#include "cli/CliConsole.h"
#include "cli/RunCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QStringLiteral("-");
}

// JSON times are in UTC with milliseconds, unlike the local times of timeText(), and an unset time
// becomes null.
QJsonValue timeJson(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

QJsonObject runJson(const LedgerRun &run)
{
    return {{QStringLiteral("run"), run.id},
            {QStringLiteral("startedAt"), timeJson(run.startedAt)},
            {QStringLiteral("endedAt"), timeJson(run.endedAt)},
            {QStringLiteral("frontEnd"), run.frontEnd},
            {QStringLiteral("sessionFile"), run.sessionFile},
            {QStringLiteral("siteUrl"), run.siteUrl},
            {QStringLiteral("record"), run.recordFile},
            {QStringLiteral("engines"), run.engineCount},
            {QStringLiteral("succeeded"), run.successCount},
            {QStringLiteral("failed"), run.failureCount}};
}

QJsonObject submissionJson(const LedgerSubmission &row)
{
    return {{QStringLiteral("run"), row.runId},
            {QStringLiteral("engine"), row.engine},
            {QStringLiteral("method"), row.method},
            {QStringLiteral("address"), row.address},
            {QStringLiteral("url"), row.url},
            {QStringLiteral("outcome"), row.outcome},
            {QStringLiteral("httpStatus"), row.httpStatus},
            {QStringLiteral("reason"), row.reason},
            {QStringLiteral("failure"), row.failure},
            {QStringLiteral("timeMs"), row.timeMs},
            {QStringLiteral("bodySize"), row.bodySize},
            {QStringLiteral("answerSize"), row.answerSize},
            {QStringLiteral("decidedAt"), timeJson(row.decidedAt)}};
}

} // namespace

HistoryCommand::HistoryCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                               QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
{ }

// The front end is padded to six characters to line up the columns, so "cli" takes three spaces
// more; a longer one is not cut.
QString HistoryCommand::runLine(const LedgerRun &run)
{
    return QStringLiteral("Run %1  %2  %3  %4  %5 succeeded, %6 failed")
        .arg(run.id)
        .arg(timeText(run.startedAt),
             (run.frontEnd.isEmpty() ? QStringLiteral("-") : run.frontEnd).leftJustified(6),
             run.siteUrl.isEmpty() ? QStringLiteral("-") : run.siteUrl)
        .arg(run.successCount)
        .arg(run.failureCount);
}

void HistoryCommand::start()
{
    const Ledger &ledger = m_core.ledger();
    // An unavailable ledger ends the command. Another state may still carry a message, which is
    // told below before the listing goes on.
    if (ledger.opened().state == Ledger::State::Unavailable) {
        m_console.error(QStringLiteral("quorvane-cli: ") + ledger.opened().message);
        return end(Failed);
    }
    if (!ledger.opened().message.isEmpty())
        m_console.error(QStringLiteral("quorvane-cli: ") + ledger.opened().message);

    HistoryFilter filter;
    filter.url = m_options.historyUrl;
    filter.engine = m_options.historyEngine;
    filter.runId = m_options.historyRun;
    // Zero stands for no run asked for. An unknown run is refused here, which also lets the lookup
    // further down use its result without a test.
    if (filter.runId != 0 && !m_core.historyRun(filter.runId))
        return refuse(QStringLiteral("run %1 is not in the history").arg(filter.runId));

    QJsonArray array;
    if (filter.runId == 0 && filter.url.isEmpty() && filter.engine.isEmpty()) {
        const QVector<LedgerRun> runs = m_core.historyRuns();
        for (const LedgerRun &run : runs) {
            if (m_options.json)
                array.append(runJson(run));
            else
                m_console.line(runLine(run));
        }
        if (runs.isEmpty() && !m_options.json)
            m_console.line(QStringLiteral("No run in the history."));
    } else {
        // True when a run is the sole filter: its own line is printed as a heading and the rows
        // need no run or URL. With a URL or engine as well, each row carries its time, run and
        // URL.
        const bool oneRun = filter.url.isEmpty() && filter.engine.isEmpty();
        if (oneRun && !m_options.json)
            m_console.line(runLine(*m_core.historyRun(filter.runId)));
        const QVector<LedgerSubmission> rows = m_core.history(filter);
        for (const LedgerSubmission &row : rows) {
            if (m_options.json) {
                array.append(submissionJson(row));
                continue;
            }
            const QString line = RunCommand::engineLine(clsMain::entryOf(row));
            // The URL and the engine line go in with one last arg() call, so a percent sign in
            // either is not read as a place marker.
            m_console.line(oneRun
                               ? line
                               : QStringLiteral("%1  run %2  %3  %4")
                                     .arg(timeText(row.decidedAt))
                                     .arg(row.runId)
                                     .arg(row.url.isEmpty() ? QStringLiteral("-") : row.url, line));
        }
        if (rows.isEmpty() && !m_options.json)
            m_console.line(QStringLiteral("No submission in the history matches."));
    }
    // An empty result still prints an empty array, so a reader of the JSON gets a valid document.
    if (m_options.json)
        m_console.line(
            QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed());
    end(Succeeded);
}
