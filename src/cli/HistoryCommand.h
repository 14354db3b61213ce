#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"

#include <QString>

struct LedgerRun;
struct LedgerSubmission;

// history: past runs newest first, one run's engines, or every submission of a URL or an
// engine, from the ledger; as lines or as one JSON array.
class HistoryCommand : public CliCommand
{
    Q_OBJECT
public:
    HistoryCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                   QObject *parent = nullptr);

    void start() override;

    // The line printed for one run in the list.
    static QString runLine(const LedgerRun &run);

private:
    CliOptions m_options;
};
