#pragma once

#include "app/clsMain.h"
#include "cli/CliOptions.h"

#include <QString>
#include <QStringList>

// What run and preview share: the session read as the wizard reads it, the catalogue loaded for
// its category and web type, and the engines chosen on the command line put into the selection.
class CliSession
{
public:
    explicit CliSession(clsMain &core);

    // False, with the one line for the user, when the session cannot be read or there is no
    // engine data.
    bool load(const CliOptions &options, QString *error);
    // Fills the selection from --engines (every engine without it); false, with the line for
    // the user, for an unknown engine or an empty selection.
    bool select(const QString &engines, QString *error);
    // Selects these engines by name; false for an unknown name.
    bool selectNames(const QStringList &names, QString *error);

    SiteProfile &profile() { return m_profile; }
    // The fields the wizard would find empty, by their session keys.
    QStringList emptyFields() const;

private:
    clsMain &m_core;
    SiteProfile m_profile;
};
