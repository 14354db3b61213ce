#pragma once

#include "app/PagesRun.h"
#include "catalogue/EngineCatalogue.h"
#include "catalogue/EngineSelection.h"
#include "check/CatalogueCheck.h"
#include "check/KeyFileCheck.h"
#include "core/Inet.h"
#include "ledger/Ledger.h"
#include "ledger/LedgerWriter.h"
#include "ledger/SubmissionsModel.h"
#include "prefs/PreferenceDialogModel.h"
#include "prefs/PreferenceStore.h"
#include "prefs/Preferences.h"
#include "profile/SiteProfile.h"
#include "record/MaskedRequest.h"
#include "record/PreviewWriter.h"
#include "record/RunRecordEntry.h"
#include "record/RunRecordFile.h"
#include "record/RunRecorder.h"
#include "submit/AnswerPage.h"
#include "submit/SubmissionRun.h"
#include "update/EngineDataUpdate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QSettings;

// The one core object and the windows' one door: it owns the preferences and their store, the
// catalogue, the selection, the main HTTP client, the run and the engine data update, and offers
// the data operations the windows call. The windows hold the profile being edited and hand it in
// as a value.
class clsMain : public QObject
{
    Q_OBJECT
public:
    // dataDirectory ends in a separator (or is empty: bare names then); settings is the per-user
    // settings store, which must outlive the core object.
    clsMain(const QString &dataDirectory, QSettings &settings, QObject *parent = nullptr);
    ~clsMain() override;

    // Start-up: the per-user data directory (created and seeded when new).
    static QString getDataDirectory();
    // Start-up: reads the current preferences from the store; the message for the user when a
    // stored value is bad (the values read before it are kept).
    std::optional<QString> readPreferences();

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

    // The installation's own files: the first page of the help manual (Help > Contents).
    static QString helpFile();

    // Start-up of the window program, once it holds its data directory: removes the temporary
    // copies a killed save left beside the default session and the preferences.
    void removeStaleCopies() const;
    // Start-up of either program, before the catalogue is read: finishes putting in place the
    // data files of an update killed half-way, or drops what it left before the set was whole.
    void finishEngineDataUpdate() const;
    // The file the window program locks so that one runs per data directory.
    QString lockFile() const { return dataFile(QStringLiteral("quorvane.lock")); }

    // Start-up: applies the preferences to the main client.
    void display();

    // Sessions and lists. The file last loaded or saved is the session of the windows; a new
    // session has none until it is saved.
    SiteProfile newSession(const QStringList &countryList);
    SiteProfile loadSessionFile(const QString &sFileName);
    // Into another file than the session's own, the session's pages section goes along. False
    // when the file could not be written (it is then left as it was).
    bool saveSessionFile(const QString &sFileName, const SiteProfile &profile);
    QString sessionFile() const { return m_sessionFile; }
    bool loadCategory(QStringList &out) const;
    bool loadCountry(QStringList &out) const;
    QString getCountryCode(const QString &sCountry) const;

    // Catalogue and selection.
    EngineCatalogue &catalogue() { return m_catalogue; }
    EngineSelection &selection() { return m_selection; }
    bool loadEngines(const QString &sCategory, const QString &webType);

    // The main window's HTTP client and the preferences it follows.
    Inet &inet() { return m_inet; }
    const Inet &inet() const { return m_inet; }
    const Preferences &preferences() const { return m_preferences; }
    void applyPreferences();
    // What the preferences dialog works on while it is open: OK stores the values and applies
    // them to the main client.
    std::unique_ptr<PreferenceDialogModel> openPreferenceDialog();

    // The engine data update behind the update window, from the "UpdateServer" setting (the
    // bundled data when it is empty). A new one replaces the last; the old one is deleted once
    // control is back in the event loop, so a window may end it from one of its signals.
    EngineDataUpdate &newEngineDataUpdate();
    EngineDataUpdate *engineDataUpdate() { return m_update.get(); }
    void endEngineDataUpdate();
    // The update server's address as the setting holds it.
    QString updateServer() const;

    // A run: fills an empty selection at random, takes the encoded profile and starts the
    // engines of the selection as it stands, in the order shown. The run lives until the next
    // one starts or endRun().
    // sessionFile is what the ledger notes as the run's session (may be empty).
    SubmissionRun &startRun(const SiteProfile &profile, const QString &sessionFile = QString());
    SubmissionRun *run() { return m_run.get(); }
    const SubmissionRun *run() const { return m_run.get(); }
    AnswerPage *answerPage() { return m_answerPage.get(); }
    // Ends the run when its window closes: the request in flight is cancelled and the
    // selection emptied. The run is deleted once control is back in the event loop, so this may
    // be called from one of the run's own signals.
    void endRun();

    // A pages run: the pages to the engines pagesEngines() names, in batches, with the profile's
    // Password as the key; it ends the last run of either kind, and the reports then name its
    // engines. It lives until the next run starts or endPagesRun(), which stops it first.
    PagesRun &startPagesRun(const SiteProfile &profile, const QList<PageToSend> &pages,
                            const QString &sessionFile = QString());
    PagesRun *pagesRun() { return m_pagesRun.get(); }
    void endPagesRun();
    // The selection's engines that take batches; IndexNow alone when it holds none (what one
    // of them is sent is shared with the others).
    QStringList pagesEngines() const;

    // Reports of the last run, built from the profile as it stands now.
    QString reportDate() const;
    // Writes report.html; returns its path, or the empty text when it could not be written.
    QString Report(const SiteProfile &profile, const QString &date);
    QString getReportText(const SiteProfile &profile, const QString &date) const;
    // The HTML report as Report writes it, for a window to show when it could not be written.
    QString getReportHtml(const SiteProfile &profile, const QString &date) const;
    // Writes report.txt; returns its path, or the empty text when it could not be written.
    QString saveTextReport(const QString &text) const;

    // The command line and the run record: what quorvane-cli reaches through this door.
    // The record of the last run (runs/<start time>.jsonl in the data directory); nullptr
    // before the first run.
    RunRecorder *runRecorder() { return m_recorder.get(); }
    // The ledger of every run, opened at the first use; "window" or "cli" names the front end
    // its runs are noted with.
    Ledger &ledger();
    void setFrontEnd(const QString &frontEnd) { m_frontEnd = frontEnd; }
    // What the ledger answers: runs newest first, one run, the submissions a filter asks for,
    // and the engines of a run that did not succeed (nothing when the run is not there).
    QVector<LedgerRun> historyRuns();
    std::optional<LedgerRun> historyRun(qint64 id);
    QVector<LedgerSubmission> history(const HistoryFilter &filter);
    std::optional<RunRecordFile::RetryEngines> enginesToRetry(qint64 runId);
    // What "Retry failed" takes from the run just over: its engines that failed, were stopped
    // or never sent. The run's record is finished by it, so it is asked only once the run ended.
    RunRecordFile::RetryEngines lastRunToRetry();
    // Makes these engines of the catalogue the selection, in this order; returns how many of
    // them the catalogue held.
    int selectForRetry(const QStringList &names);
    // Fills a window's list with the submissions the filter asks for.
    void askHistory(SubmissionsModel &model, const HistoryFilter &filter)
    {
        model.ask(ledger().database(), filter);
    }
    // The wizard's check that every profile field holds some text.
    static bool isValidFields(const SiteProfile &profile);
    // What quorvane-cli preview prints for these engines: each one's request as a run started now
    // would build it, with the password masked; *unsendable gets the engines without a request.
    QByteArray previewText(const SiteProfile &profile, const QVector<EngineRecord> &engines,
                           int *unsendable) const;
    // The same text engine by engine, for a preview too long to hold at once.
    PreviewWriter previewWriter(const SiteProfile &profile) const;
    // Gives another client the main client's preferences.
    void applyPreferencesTo(Inet &client) const;
    // A key-file check and a check of every catalogue engine's server, on clients that follow
    // the preferences.
    std::unique_ptr<KeyFileCheck> newKeyFileCheck() const;
    std::unique_ptr<CatalogueCheck> newCatalogueCheck(int jobs) const;
    // Writes report.html and report.txt of these results into directory; false when either
    // could not be written.
    static bool writeReports(const SiteProfile &profile, const QString &date,
                             const QString &directory, const RunResults &results);
    // What a run again of a record takes: its engines that failed, were stopped or never sent;
    // or why the file gives none (it cannot be read, or a line of it is no engine's).
    struct RetryRecord {
        RunRecordFile::Contents::Status status = RunRecordFile::Contents::Status::Read;
        int badLine = 0;
        RunRecordFile::RetryEngines engines;
    };
    static RetryRecord retryRecord(const QString &recordFile);
    // The record line a submission of the history stands for.
    static RunRecordEntry entryOf(const LedgerSubmission &row);

    // For the HTML view: a page file (answer page, report, help) as text, decoded as the program
    // decodes its files; empty when it cannot be read.
    static QString readPageText(const QString &path);

    // For the main window, its load step and its boxes.
    bool engineFileExists() const;
    static QString rightsLine();

    // The status window: its welcome page in the data directory, written when missing and
    // never rewritten; false when it is missing and could not be written.
    QString welcomePageFile() const { return dataFile(QStringLiteral("defqvo.html")); }
    bool ensureWelcomePage() const;

Q_SIGNALS:
    // The ledger could not be opened or written: said once per program, the run goes on.
    void historyNotKept(const QString &message);

private:
    void retireRun();
    // The rows of an engine list as values, in the order shown.
    static QVector<EngineRecord> recordsOf(const EngineList &list);
    void historyProblem(const QString &message);
    RunResults lastResults() const;
    // Deleted later, so an object may be ended from inside one of its own signals.
    void retire(QObject *object);

    QString m_dataDirectory;
    QString m_programDirectory;
    QString m_sessionFile;
    PreferenceStore m_store;
    Preferences m_preferences;
    EngineCatalogue m_catalogue;
    EngineSelection m_selection;
    Inet m_inet;
    std::unique_ptr<AnswerPage> m_answerPage;
    std::unique_ptr<SubmissionRun> m_run;
    std::unique_ptr<RunRecorder> m_recorder;
    std::unique_ptr<Ledger> m_ledger;
    std::unique_ptr<LedgerWriter> m_ledgerWriter;
    std::unique_ptr<PagesRun> m_pagesRun;
    QString m_frontEnd = QStringLiteral("window");
    bool m_historyToldOnce = false;
    std::unique_ptr<EngineDataUpdate> m_update;
    // Objects handed to deleteLater that may still wait for the event loop; the ones left are
    // deleted first when the core goes, before the client they use.
    std::vector<QPointer<QObject>> m_retired;
};
