#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"

#include <memory>

class KeyFileCheck;

// check-key: fetches the site's key file and says whether it holds exactly the key.
class CheckKeyCommand : public CliCommand
{
    Q_OBJECT
public:
    CheckKeyCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                    QObject *parent = nullptr);
    ~CheckKeyCommand() override;

    void start() override;

private:
    void checked();

    CliOptions m_options;
    std::unique_ptr<KeyFileCheck> m_check;
};
