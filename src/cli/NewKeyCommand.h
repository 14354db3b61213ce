#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"

// new-key: prints a new random IndexNow key and, when asked, writes its key file for upload.
class NewKeyCommand : public CliCommand
{
    Q_OBJECT
public:
    NewKeyCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                  QObject *parent = nullptr);

    void start() override;

private:
    CliOptions m_options;
};
