#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for, checked against what each command takes.
struct CliOptions {
    enum class Command {
        None,
        Help,
        Version,
        Run,
        Preview,
        CheckKey,
        CheckCatalogue,
        Update,
        Pages,
        NewKey,
        History
    };

    Command command = Command::None;
    QString session; // run, preview
    QString engines; // all, random, a type, or names separated by commas; empty: all
    std::optional<QString> category;
    std::optional<QString> webType;
    QString secretEnv; // the variable holding the password (run) or the key (check-key)
    QString reportDir;
    QString retryFailed; // a run record whose failed engines are run again
    QString pages; // run: all, changed or a file of URLs, sent in batches; empty: the site
    QString siteUrl; // check-key
    int jobs = 8; // check-catalogue
    QString sitemap; // pages: instead of the session's source
    QString list;
    bool changed = false;
    bool json = false; // pages, history
    QString saveTo; // new-key
    QString historyUrl; // history: --url
    QString historyEngine; // history: --engine
    qint64 historyRun = 0; // history: --run

    // Parses the arguments after the program's name; the one line for standard error when
    // they are not a valid command.
    static CliOptions parse(const QStringList &arguments, QString *error);

    static QString helpText();
    static QString versionText();
};
