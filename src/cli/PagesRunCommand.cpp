/*
 * Sends a site's pages to batch engines in two stages driven by signals. start() checks the
 * session, engines, key, address and report directory, then starts the reader; read() takes its
 * result and starts the sender. Each batch result passes through onBatch(), which prints it and
 * sorts its engine into m_failed or m_done, and runOver() turns those sets into the reports and
 * the exit status. Whether m_sender exists tells interrupt() which stage the command is in.
 */
#include "cli/PagesRunCommand.h"

#include "app/PagesSending.h"
#include "app/SitePages.h"
#include "app/clsMain.h"
#include "cli/CliConsole.h"
#include "cli/CliSecret.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

PagesRunCommand::PagesRunCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                                 QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
    , m_session(core)
{ }

// Here the reader and the sender are complete types, which their unique_ptr members need to delete
// them.
PagesRunCommand::~PagesRunCommand() = default;

// Batch 0 marks an engine that sent nothing, so just its reason is given. Otherwise batch 2 of 3
// with 500 pages, first try, status 200 and reason OK reads "name batch 2/3 (500 pages, try 1)
// HTTP 200 OK [address]"; a status of 0 leaves out the HTTP part.
QString PagesRunCommand::batchLine(const PagesBatchResult &result)
{
    if (result.batch == 0)
        return QStringLiteral("%1: %2").arg(result.engine, result.reason);
    const QString status =
        result.httpStatus > 0 ? QStringLiteral("HTTP %1 ").arg(result.httpStatus) : QString();
    return QStringLiteral("%1 batch %2/%3 (%4 pages, try %5) %6%7 [%8]")
        .arg(result.engine)
        .arg(result.batch)
        .arg(result.batches)
        .arg(result.size)
        .arg(result.tries)
        .arg(status, result.reason, result.address);
}

void PagesRunCommand::start()
{
    QString error;
    if (!m_session.load(m_options, &error))
        return refuse(error);
    // One batch engine is enough: what it is sent is shared with the others.
    const auto engines = m_options.engines.isEmpty()
        ? m_session.chooseNames({SitePages::pagesEngine()}, &error)
        : m_session.choose(m_options.engines, &error);
    if (!engines)
        return refuse(error);
    for (const EngineRecord &engine : *engines)
        m_engines << engine.EngineName;
    SiteProfile &profile = m_session.profile();
    if (!m_options.secretEnv.isEmpty()) {
        const auto value = CliSecret::fromEnvironment(m_options.secretEnv, &error);
        if (!value)
            return refuse(error);
        // The variable's value replaces the session's key even when it is empty, and an empty one
        // is then refused below.
        profile.Password = *value;
    }
    if (profile.Password.isEmpty())
        return refuse(QStringLiteral("no key: the session holds none; name a variable with "
                                     "--password-from-env"));
    m_siteUrl = profile.URL.trimmed();
    if (PagesReader::robotsUrl(m_siteUrl).isEmpty())
        return refuse(
            QStringLiteral("the session's site address %1 is not an http or https address")
                .arg(m_siteUrl));
    m_reportDir = m_options.reportDir.isEmpty() ? m_core.programDirectory() : m_options.reportDir;
    // Made before anything is sent, so a directory that cannot be made costs no submission.
    if (!QDir().mkpath(m_reportDir))
        return refuse(QStringLiteral("the report directory %1 cannot be made").arg(m_reportDir));
    connect(&m_core, &clsMain::historyNotKept, this, &PagesRunCommand::ledgerProblem);
    SessionPages source = SitePages::source(m_core);
    if (m_options.pages != QLatin1String("all") && m_options.pages != QLatin1String("changed")) {
        if (!QFileInfo(m_options.pages).isFile())
            return refuse(QStringLiteral("the page list %1 cannot be read").arg(m_options.pages));
        source = SessionPages {QString(), m_options.pages};
    }
    m_reader = SitePages::newReader(m_core);
    connect(m_reader.get(), &PagesReader::finished, this, &PagesRunCommand::read);
    SitePages::start(*m_reader, m_siteUrl, source);
}

void PagesRunCommand::read()
{
    const PagesResult &result = m_reader->result();
    for (const QString &problem : result.problems)
        m_console.error(QStringLiteral("error: ") + problem);
    // Nothing is sent from an incomplete read, whereas the pages command still lists what it got.
    if (!result.complete())
        return end(Failed);
    QVector<PageEntry> pages = result.pages;
    if (m_options.pages == QLatin1String("changed")) {
        const ChangedRule rule(SitePages::acceptances(m_core), SitePages::recentDays(m_core));
        pages = rule.changed(pages, SitePages::pagesEngine(), QDateTime::currentDateTimeUtc());
    }
    m_console.line(
        QStringLiteral("Sending %1 of %2 pages.").arg(pages.size()).arg(result.pages.size()));
    if (pages.isEmpty()) {
        m_console.line(QStringLiteral("Nothing to send."));
        return end(Succeeded);
    }
    m_sender =
        PagesSending::newSubmission(m_core, QStringLiteral("cli"), m_options.session, m_siteUrl);
    connect(m_sender.get(), &PagesSubmission::batchEnded, this, &PagesRunCommand::onBatch);
    connect(m_sender.get(), &PagesSubmission::ledgerFailed, this, &PagesRunCommand::ledgerProblem);
    connect(m_sender.get(), &PagesSubmission::finished, this, &PagesRunCommand::runOver);
    m_sender->start(PagesSending::engines(m_core, m_engines),
                    PagesSending::values(m_siteUrl, m_session.profile().Password),
                    PagesSending::toSend(pages));
}

void PagesRunCommand::onBatch(const PagesBatchResult &batch)
{
    m_console.line(batchLine(batch));
    // A waiting result is not the batch's last word: it is printed but not counted.
    if (batch.waiting)
        return;
    using Outcome = BatchAnswer::Outcome;
    if (batch.outcome == Outcome::Stopped)
        return;
    // If batch 2 of 3 is refused and batch 3 still accepted, the engine is in both sets. runOver()
    // looks at m_failed first, so it counts as failed.
    if (batch.outcome != Outcome::Accepted)
        m_failed.insert(batch.engine);
    else if (batch.batch == batch.batches)
        m_done.insert(batch.engine);
}

void PagesRunCommand::interrupt()
{
    if (m_sender && m_sender->isRunning()) {
        m_sender->stop(); // tells the batch in flight and the engines not reached, then ends
        return;
    }
    // Still before sending: no batch has gone out, so the command can end at once. A sender that
    // exists but is no longer running is left to runOver().
    if (!m_sender)
        end(Failed);
}

void PagesRunCommand::runOver()
{
    const bool stopped = m_sender->wasStopped();
    if (stopped)
        m_console.line(QStringLiteral("Stopped."));
    // The reports name engines as a run's do: one succeeded when every batch was accepted; one
    // stopped or never reached is in neither list.
    RunResults results;
    for (const QString &engine : std::as_const(m_engines)) {
        if (m_failed.contains(engine))
            results.recordFailure(engine);
        else if (m_done.contains(engine))
            results.recordSuccess(engine);
    }
    int status = stopped || !m_failed.isEmpty() ? Failed : Succeeded;
    if (!report(m_session.profile(), results, m_reportDir))
        status = Failed;
    end(status);
}

void PagesRunCommand::ledgerProblem(const QString &message)
{
    // Both the core and the sender report here, so one broken ledger could otherwise be told many
    // times.
    if (m_ledgerTold)
        return;
    m_ledgerTold = true;
    m_console.error(QStringLiteral("quorvane-cli: ") + message);
}
