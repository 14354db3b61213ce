#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"

// preview: every request a run would send, method, address and body per engine, with the
// password shown as "*****"; nothing is sent.
class PreviewCommand : public CliCommand
{
    Q_OBJECT
public:
    PreviewCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                   QObject *parent = nullptr);

    void start() override;

private:
    CliOptions m_options;
};
