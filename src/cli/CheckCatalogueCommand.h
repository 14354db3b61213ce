#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"

#include <memory>

class CatalogueCheck;

// check-catalogue: asks every engine's server whether it answers, several at once, and lists
// each engine, in catalogue order, as answering, gone or moved.
class CheckCatalogueCommand : public CliCommand
{
    Q_OBJECT
public:
    CheckCatalogueCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                          QObject *parent = nullptr);
    ~CheckCatalogueCommand() override;

    void start() override;
    void interrupt() override;

private:
    void printReady();
    void summarise(bool interrupted);

    CliOptions m_options;
    std::unique_ptr<CatalogueCheck> m_check;
    int m_printed = 0;
    int m_checked = 0;
};
