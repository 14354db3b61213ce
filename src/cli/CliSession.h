#pragma once

#include "app/clsMain.h"
#include "cli/CliOptions.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

// What run and preview share: the session read as the wizard reads it, the catalogue loaded for
// its category and web type, and the engines chosen on the command line put into the selection.
class CliSession
{
public:
    explicit CliSession(clsMain &core);

    // False, with the one line for the user, when the session cannot be read or there is no
    // engine data.
    bool load(const CliOptions &options, QString *error);
    // The engines --engines names, in catalogue order (every engine without it); nothing, with
    // the line for the user, for an unknown engine or when none is left.
    std::optional<QVector<EngineRecord>> choose(const QString &engines, QString *error);
    // The same engines handed to `take` one at a time, without a list of them all: a whole
    // catalogue costs one record at a time. False, with the line for the user, as choose(),
    // and then `take` has seen none.
    bool walk(const QString &engines, const std::function<void(const EngineRecord &)> &take,
              QString *error);
    // These engines by name, in the order given; nothing for an unknown name.
    std::optional<QVector<EngineRecord>> chooseNames(const QStringList &names, QString *error);
    // Makes the chosen engines the selection a run walks.
    void select(const QVector<EngineRecord> &engines);

    SiteProfile &profile() { return m_profile; }
    // The fields the wizard would find empty, by their session keys.
    QStringList emptyFields() const;

private:
    clsMain &m_core;
    SiteProfile m_profile;
};
