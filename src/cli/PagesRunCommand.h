#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"

#include <memory>

class PagesReader;
class PagesSubmission;
struct PagesBatchResult;

// run --pages: reads the site's pages (all, the changed ones, or a file's list) and sends them
// to the chosen batch engines, a line per engine and batch with its reason, the key masked.
class PagesRunCommand : public CliCommand
{
    Q_OBJECT
public:
    PagesRunCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                    QObject *parent = nullptr);
    ~PagesRunCommand() override;

    void start() override;

    // The line printed for one batch, or for an engine that sent nothing.
    static QString batchLine(const PagesBatchResult &result);

private:
    void read();

    CliOptions m_options;
    CliSession m_session;
    QString m_siteUrl;
    QStringList m_engines;
    std::unique_ptr<PagesReader> m_reader;
    std::unique_ptr<PagesSubmission> m_sender;
    bool m_failed = false;
};
