#pragma once

#include "cli/CliCommand.h"

#include <QPointer>

class EngineDataUpdate;

// update: the engine data update of the File menu, its messages as the output.
class UpdateCommand : public CliCommand
{
    Q_OBJECT
public:
    UpdateCommand(clsMain &core, CliConsole &console, QObject *parent = nullptr);

    void start() override;
    void interrupt() override;

private:
    void changed();

    QPointer<EngineDataUpdate> m_update;
};
