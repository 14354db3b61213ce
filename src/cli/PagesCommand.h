#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"

#include <memory>

class PagesReader;

// pages: reads the site's pages from the session's source (or the one given) and lists them,
// as lines or as JSON; what went wrong goes to standard error, each line naming its file.
class PagesCommand : public CliCommand
{
    Q_OBJECT
public:
    PagesCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                 QObject *parent = nullptr);
    ~PagesCommand() override;

    void start() override;

private:
    void read();

    CliOptions m_options;
    QString m_siteUrl;
    std::unique_ptr<PagesReader> m_reader;
};
