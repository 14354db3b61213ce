#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"

#include <QSet>

#include <memory>

class PagesReader;
class PagesSubmission;
struct PagesBatchResult;

// run --pages: reads the site's pages (all, the changed ones, or a file's list) and sends them
// to the chosen batch engines, a line per engine and batch with its reason, the key masked,
// then writes the run's two reports. Ctrl+C stops the batch in flight.
class PagesRunCommand : public CliCommand
{
    Q_OBJECT
public:
    PagesRunCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                    QObject *parent = nullptr);
    ~PagesRunCommand() override;

    void start() override;
    void interrupt() override;

    // The line printed for one batch, or for an engine that sent nothing.
    static QString batchLine(const PagesBatchResult &result);

private:
    void read();
    void onBatch(const PagesBatchResult &batch);
    void runOver();
    // A ledger that could not be opened or written: said once, the run goes on.
    void ledgerProblem(const QString &message);

    CliOptions m_options;
    CliSession m_session;
    QString m_siteUrl;
    QStringList m_engines;
    std::unique_ptr<PagesReader> m_reader;
    std::unique_ptr<PagesSubmission> m_sender;
    QString m_reportDir;
    // Engines with a batch not accepted, and those whose every batch was accepted.
    QSet<QString> m_failed;
    QSet<QString> m_done; // the last batch accepted
    bool m_ledgerTold = false;
};
