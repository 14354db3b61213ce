#pragma once

#include "catalogue/EngineCatalogue.h"
#include "catalogue/EngineSelection.h"
#include "core/Inet.h"
#include "prefs/Preferences.h"
#include "profile/SiteProfile.h"
#include "submit/AnswerPage.h"
#include "submit/SubmissionRun.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The one core object: it owns the catalogue, the selection, the main HTTP client and the
// run, and offers the data operations the windows call. The windows hold the profile being
// edited and hand it in as a value.
class clsMain : public QObject
{
    Q_OBJECT
public:
    // dataDirectory ends in a separator (or is empty: bare names then); preferences are the
    // current ones, read at start-up.
    clsMain(const QString &dataDirectory, Preferences &preferences, QObject *parent = nullptr);
    ~clsMain() override;

    // Data and program files.
    QString dataDirectory() const { return m_dataDirectory; }
    QString programDirectory() const { return m_programDirectory; }
    QString dataFile(const QString &name) const { return m_dataDirectory + name; }
    QString engineFile() const { return dataFile(QStringLiteral("engqvr.dat")); }
    QString requestDataFile() const { return dataFile(QStringLiteral("catqvr.dat")); }
    QString categoryFile() const { return dataFile(QStringLiteral("category.qvr")); }
    QString countryFile() const { return dataFile(QStringLiteral("coundata.qvr")); }
    QString defaultSessionFile() const { return dataFile(QStringLiteral("defsess.qvr")); }
    QString answerPageFile() const { return dataFile(QStringLiteral("qvrtemp.html")); }

    // Start-up: applies the preferences to the main client.
    void display();

    // Sessions and lists.
    SiteProfile newSession(const QStringList &countryList) const;
    SiteProfile loadSessionFile(const QString &sFileName) const;
    void saveSessionFile(const QString &sFileName, const SiteProfile &profile) const;
    bool loadCategory(QStringList &out) const;
    bool loadCountry(QStringList &out) const;
    QString getCountryCode(const QString &sCountry) const;

    // Catalogue and selection.
    EngineCatalogue &catalogue() { return m_catalogue; }
    EngineSelection &selection() { return m_selection; }
    bool loadEngines(const QString &sCategory, const QString &webType);

    // The main window's HTTP client and the preferences it follows.
    Inet &inet() { return m_inet; }
    Preferences &preferences() { return m_preferences; }
    void applyPreferences();

    // A run: fills an empty selection at random, takes the encoded profile and starts the
    // engines in the order shown. The run lives until the next one starts or endRun().
    SubmissionRun &startRun(const SiteProfile &profile);
    SubmissionRun *run() { return m_run.get(); }
    AnswerPage *answerPage() { return m_answerPage.get(); }
    // Ends the run when its window closes: the request in flight is cancelled and the
    // selection emptied.
    void endRun();

    // Reports of the last run, built from the profile as it stands now.
    QString reportDate() const;
    // Writes report.html; returns its path, or the empty text when it could not be written.
    QString Report(const SiteProfile &profile, const QString &date);
    QString getReportText(const SiteProfile &profile, const QString &date) const;
    // Writes report.txt; returns its path, or the empty text when it could not be written.
    QString saveTextReport(const QString &text) const;

private:
    QString m_dataDirectory;
    QString m_programDirectory;
    Preferences &m_preferences;
    EngineCatalogue m_catalogue;
    EngineSelection m_selection;
    Inet m_inet;
    std::unique_ptr<AnswerPage> m_answerPage;
    std::unique_ptr<SubmissionRun> m_run;
};
