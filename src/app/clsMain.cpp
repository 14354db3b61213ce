/*
 * Holds the program's shared state and passes most work on sessions, lists, reports and previews
 * to free functions, giving them the file paths. The main work done here is a run: startRun()
 * retires the one before, copies the selected engines, and joins run, answer page, recorder and
 * ledger writer by signals before it starts anything. Ended runs and updates go through retire()
 * instead of being deleted at once, because the caller may be inside one of their signals. The
 * ledger is opened at its first use.
 */
#include "app/clsMain.h"

#include "core/Directories.h"
#include "core/StaleCopies.h"
#include "core/TextCodec.h"
#include "ledger/LedgerHistory.h"
#include "ledger/LedgerImport.h"
#include "profile/CategoryList.h"
#include "profile/CountryList.h"
#include "profile/ProfileCheck.h"
#include "profile/SessionFile.h"
#include "record/EntryReason.h"
#include "report/HtmlReport.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "report/RightsLine.h"
#include "report/WelcomePage.h"
#include "submit/EncodedProfile.h"
#include "update/DataFileSet.h"
#include "update/UpdateSource.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>

namespace {

// Keeps only the record's file name, without its directory. The engine count is the size of the
// list the run is given, taken before any engine has been decided.
LedgerRun runOfLedger(const QDateTime &started, const QString &frontEnd, const QString &session,
                      const QString &siteUrl, const RunRecorder &recorder, qsizetype engines)
{
    LedgerRun run;
    run.startedAt = started;
    run.frontEnd = frontEnd;
    run.sessionFile = session;
    run.siteUrl = siteUrl;
    run.recordFile = QFileInfo(recorder.path()).fileName();
    run.engineCount = int(engines);
    return run;
}

} // namespace

// Members are built in the order the class declares them, so m_catalogue must stay declared before
// m_selection, which is handed its list here.
clsMain::clsMain(const QString &dataDirectory, QSettings &settings, QObject *parent)
    : QObject(parent)
    , m_dataDirectory(dataDirectory)
    , m_programDirectory(Directories::programDirectory(dataDirectory))
    , m_store(settings)
    , m_selection(m_catalogue.list(), EngineSelection::clockSeededRandom())
{ }

clsMain::~clsMain()
{
    // The run and its answer reader talk to the client: they go first, after the record that
    // watches the run.
    m_recorder.reset();
    m_ledgerWriter.reset();
    m_pagesRun.reset();
    m_run.reset();
    m_answerPage.reset();
    m_update.reset();
    // A pointer is null here when the event loop has already deleted its object. The rest are
    // deleted now, while m_inet and m_ledger still exist; a retired ledger writer writes its last
    // rows as it goes and needs the ledger for that.
    for (const QPointer<QObject> &object : m_retired)
        delete object.data();
}

QString clsMain::getDataDirectory()
{
    return Directories::getDataDirectory();
}

std::optional<QString> clsMain::readPreferences()
{
    // The leading :: picks the free function of the same name. Without it the name would find this
    // member, as in the other members here that share a name with a free function.
    return ::readPreferences(m_store, m_preferences);
}

std::unique_ptr<PreferenceDialogModel> clsMain::openPreferenceDialog()
{
    return std::make_unique<PreferenceDialogModel>(m_preferences, m_store, m_inet);
}

QString clsMain::helpFile()
{
    return Directories::helpFile(Directories::bundledDataDirectory());
}

QString clsMain::updateServer() const
{
    return m_store.value(QStringLiteral("UpdateServer"), QString());
}

EngineDataUpdate &clsMain::newEngineDataUpdate()
{
    endEngineDataUpdate();
    const QUrl source =
        updateSource(updateServer(),
                     Directories::bundledEngineDataDirectory(Directories::bundledDataDirectory()));
    m_update = std::make_unique<EngineDataUpdate>(source, m_dataDirectory);
    return *m_update;
}

void clsMain::endEngineDataUpdate()
{
    // Does nothing when no update is open, so newEngineDataUpdate() can call it every time. The
    // update is told its window has closed before it is released, while m_update still owns it.
    if (!m_update)
        return;
    m_update->windowClosed();
    retire(m_update.release());
}

void clsMain::retire(QObject *object)
{
    // Entries whose objects are already gone are dropped first, so the list does not grow with
    // each run. The pointer is noted before deleteLater() so that the destructor can still delete
    // the object if the event loop never runs again.
    m_retired.erase(std::remove_if(m_retired.begin(), m_retired.end(),
                                   [](const QPointer<QObject> &p) { return p.isNull(); }),
                    m_retired.end());
    m_retired.emplace_back(object);
    object->deleteLater();
}

void clsMain::removeStaleCopies() const
{
    StaleCopies::remove(defaultSessionFile());
    StaleCopies::remove(m_store.fileName());
}

void clsMain::finishEngineDataUpdate() const
{
    DataFileSet::finish(m_dataDirectory);
}

void clsMain::display()
{
    applyPreferences();
}

void clsMain::applyPreferences()
{
    ::applyPreferences(m_preferences, m_inet);
}

SiteProfile clsMain::newSession(const QStringList &countryList)
{
    m_sessionFile.clear();
    return ::newSession(countryList);
}

SiteProfile clsMain::loadSessionFile(const QString &sFileName)
{
    m_sessionFile = sFileName;
    return ::loadSessionFile(sFileName);
}

bool clsMain::saveSessionFile(const QString &sFileName, const SiteProfile &profile)
{
    // The session saved elsewhere takes its pages section along.
    if (!::saveSessionFile(sFileName, profile, m_sessionFile))
        return false;
    // Set only after a successful write: the save above needs the old path to find the pages
    // section, and a failed save must leave the session on its old file.
    m_sessionFile = sFileName;
    return true;
}

bool clsMain::loadCategory(QStringList &out) const
{
    return ::loadCategory(categoryFile(), out);
}

bool clsMain::loadCountry(QStringList &out) const
{
    return ::loadCountry(countryFile(), out);
}

QString clsMain::getCountryCode(const QString &sCountry) const
{
    return ::getCountryCode(countryFile(), sCountry);
}

bool clsMain::loadEngines(const QString &sCategory, const QString &webType)
{
    return m_catalogue.loadEngines(engineFile(), requestDataFile(), sCategory, webType);
}

SubmissionRun &clsMain::startRun(const SiteProfile &profile, const QString &sessionFile)
{
    // A run still open is ended without touching the selection: this start takes it as it is.
    retireRun();
    endPagesRun();
    if (m_selection.selectedCount() == 0)
        m_selection.randomSelectEngines();

    // The engines are copied into a list of their own, so a later change to the selection, such as
    // the clearing in endRun(), does not alter what the recorder and the run were given.
    const QVector<EngineRecord> engines = recordsOf(m_selection.list());
    m_answerPage = std::make_unique<AnswerPage>(m_inet);
    m_answerPage->setAnswerFile(answerPageFile());
    m_run = std::make_unique<SubmissionRun>(m_inet, *m_answerPage);
    // The last answer page is kept in the data directory once the run is over.
    connect(m_run.get(), &SubmissionRun::runEnded, m_answerPage.get(), &AnswerPage::writePage);
    // A run closes with either runEnded or runStopped, so the page is written on both.
    connect(m_run.get(), &SubmissionRun::runStopped, m_answerPage.get(), &AnswerPage::writePage);
    SubmitDataFiles files;
    files.requestDataFile = requestDataFile();
    files.countryFile = countryFile();
    const EncodedProfile encoded = setWebDetails(profile);
    // Every run keeps a record, the windows' as the command line's; it watches from the start.
    const QDateTime started = QDateTime::currentDateTime();
    // One start time names the record file and goes into the ledger's run, so the two agree. The
    // recorder has to exist before the ledger writer, which takes the record's file name from it.
    m_recorder = std::make_unique<RunRecorder>(RunRecordFile::pathFor(m_dataDirectory, started),
                                               *m_run, engines, encoded, files);
    // QUORVANE_NO_LEDGER leaves the ledger out of a run: the far side of the run benchmark.
    if (!qEnvironmentVariableIsSet("QUORVANE_NO_LEDGER")) {
        m_ledgerWriter =
            std::make_unique<LedgerWriter>(ledger(),
                                           runOfLedger(started, m_frontEnd, sessionFile,
                                                       profile.URL, *m_recorder, engines.size()));
        connect(m_ledgerWriter.get(), &LedgerWriter::failed, this, &clsMain::historyProblem);
        connect(m_recorder.get(), &RunRecorder::recorded, m_ledgerWriter.get(), &LedgerWriter::add);
    }
    // Engines are recorded in the order of the run, one line each: line n is row n. The command
    // line shows no status list, so it makes no reasons for one.
    if (m_frontEnd != QLatin1String("cli"))
        connect(m_recorder.get(), &RunRecorder::recorded, m_run.get(),
                [run = m_run.get(), recorder = m_recorder.get()](const RunRecordEntry &entry) {
                    StatusListModel &rows = run->statusList();
                    const int row = int(recorder->entries().size());
                    // The row number rests on the count of entries alone. Comparing the names
                    // keeps a reason from landing on another engine's row should the count and the
                    // list ever differ.
                    if (rows.name(row) == entry.engine)
                        rows.setReason(row, EntryReason::reason(entry),
                                       EntryReason::toolTip(entry));
                });
    // Queued: the engines decided with the end are recorded first.
    for (auto ended : {&SubmissionRun::runEnded, &SubmissionRun::runStopped}) {
        if (m_ledgerWriter)
            connect(m_run.get(), ended, m_ledgerWriter.get(), &LedgerWriter::writePending,
                    Qt::QueuedConnection);
    }
    // Started last, since a signal sent before the connections above were made would be lost to
    // the record, the ledger and the status list.
    m_run->start(engines, encoded, files);
    return *m_run;
}

QVector<EngineRecord> clsMain::recordsOf(const EngineList &list)
{
    QVector<EngineRecord> engines;
    engines.reserve(list.count());
    for (int row = 0; row < list.count(); ++row)
        engines.push_back(list.recordAt(row));
    return engines;
}

void clsMain::endRun()
{
    // With no run open the selection is left alone. This is the difference from retireRun(), which
    // startRun() uses because it still needs the selection.
    if (!m_run)
        return;
    retireRun();
    m_selection.clearSelection();
}

void clsMain::retireRun()
{
    if (!m_run)
        return;
    // The cancel comes before the disconnects, so whatever the client signals from within it still
    // reaches the run and the recorder.
    m_inet.Cancel();
    // The run's signals may still be on the stack: the objects go when control is back, and
    // hear nothing and tell nothing until then.
    QObject::disconnect(&m_inet, nullptr, m_run.get(), nullptr);
    QObject::disconnect(&m_inet, nullptr, m_answerPage.get(), nullptr);
    if (m_recorder) {
        // finish() runs while the recorder is still connected, so any entry it records still
        // reaches the ledger writer. Disconnecting first would leave those rows out of the ledger.
        m_recorder->finish();
        m_recorder->disconnect();
        retire(m_recorder.release());
    }
    if (m_ledgerWriter)
        retire(m_ledgerWriter.release()); // written out when it goes
    m_run->disconnect();
    m_answerPage->disconnect();
    // The next engine may already be queued to go out: a run still going is stopped, and with
    // its signals gone nobody hears of it.
    if (m_run->isRunning())
        m_run->clickCommand1(0);
    // Once released, run() and answerPage() return nullptr straight away, though the objects live
    // on until the event loop or the destructor deletes them. Pointers a window kept from before
    // must not be used after that.
    retire(m_run.release());
    retire(m_answerPage.release());
}

QString clsMain::readPageText(const QString &path)
{
    return TextCodec::readTextFile(path).value_or(QString());
}

QString clsMain::reportDate() const
{
    return ::reportDate(QDate::currentDate());
}

QString clsMain::Report(const SiteProfile &profile, const QString &date)
{
    const RunResults results = lastResults();
    // The reports go to the program directory, not to the data directory that holds the run
    // records and the answer page.
    const QString path = htmlReportPath(m_programDirectory);
    const QString html = buildHtmlReport(date, profile, results.successNames, results.failureNames);
    return writeReportFile(path, html) ? path : QString();
}

QString clsMain::getReportHtml(const SiteProfile &profile, const QString &date) const
{
    const RunResults results = lastResults();
    return buildHtmlReport(date, profile, results.successNames, results.failureNames);
}

QString clsMain::getReportText(const SiteProfile &profile, const QString &date) const
{
    const RunResults results = lastResults();
    return ::getReportText(date, profile, results.sSuccessList, results.sFailureList);
}

QString clsMain::saveTextReport(const QString &text) const
{
    const QString path = textReportPath(m_programDirectory);
    return writeReportFile(path, text) ? path : QString();
}

bool clsMain::isValidFields(const SiteProfile &profile)
{
    return ::isValidFields(profile);
}

// Builds its input as startRun() does, from setWebDetails() and the same two data files. A change
// to that input there is needed here and in previewWriter() too, or the preview no longer matches
// what a run sends.
QByteArray clsMain::previewText(const SiteProfile &profile, const QVector<EngineRecord> &engines,
                                int *unsendable) const
{
    SubmitDataFiles files;
    files.requestDataFile = requestDataFile();
    files.countryFile = countryFile();
    return ::previewText(engines, setWebDetails(profile), files, unsendable);
}

PreviewWriter clsMain::previewWriter(const SiteProfile &profile) const
{
    SubmitDataFiles files;
    files.requestDataFile = requestDataFile();
    files.countryFile = countryFile();
    return PreviewWriter(setWebDetails(profile), files);
}

void clsMain::applyPreferencesTo(Inet &client) const
{
    ::applyPreferences(m_preferences, client);
}

std::unique_ptr<KeyFileCheck> clsMain::newKeyFileCheck() const
{
    auto check = std::make_unique<KeyFileCheck>();
    applyPreferencesTo(check->client());
    return check;
}

std::unique_ptr<CatalogueCheck> clsMain::newCatalogueCheck(int jobs) const
{
    // Copied so that the function given to the check holds its own values: it can be called later,
    // for any number of clients, without touching the core or seeing preferences changed since.
    const Preferences preferences = m_preferences;
    return std::make_unique<CatalogueCheck>(
        recordsOf(m_catalogue.list()), jobs,
        [preferences](Inet &client) { ::applyPreferences(preferences, client); });
}

bool clsMain::writeReports(const SiteProfile &profile, const QString &date,
                           const QString &directory, const RunResults &results)
{
    const QString html = buildHtmlReport(date, profile, results.successNames, results.failureNames);
    const QString text = ::getReportText(date, profile, results.sSuccessList, results.sFailureList);
    const bool htmlWritten = writeReportFile(htmlReportPath(directory), html);
    // The text report is written on the left of the &&, so it is tried even when the HTML one
    // failed; with the operands swapped, a failed HTML report would skip it.
    return writeReportFile(textReportPath(directory), text) && htmlWritten;
}

Ledger &clsMain::ledger()
{
    // The object is kept even when opening gave a message, so later calls return the same ledger
    // and do not try to open it again.
    if (!m_ledger) {
        m_ledger = std::make_unique<Ledger>(m_dataDirectory);
        if (!m_ledger->opened().message.isEmpty())
            historyProblem(m_ledger->opened().message);
    }
    return *m_ledger;
}

QVector<LedgerRun> clsMain::historyRuns()
{
    return LedgerHistory::runs(ledger().database());
}

std::optional<LedgerRun> clsMain::historyRun(qint64 id)
{
    return LedgerHistory::run(ledger().database(), id);
}

QVector<LedgerSubmission> clsMain::history(const HistoryFilter &filter)
{
    return LedgerHistory::submissions(ledger().database(), filter);
}

std::optional<RunRecordFile::RetryEngines> clsMain::enginesToRetry(qint64 runId)
{
    // Keeps an unknown run apart from a run with nothing to retry: the first gives no value, the
    // second goes through retryEngines() like any other.
    if (!historyRun(runId))
        return std::nullopt;
    // Told apart as a record's lines are, so both kinds of retry say the same.
    QVector<RunRecordEntry> decided;
    // Only the filter's run is set; its first two fields stay at their defaults.
    for (const LedgerSubmission &row : history({{}, {}, runId}))
        decided << LedgerImport::entryOf(row);
    return RunRecordFile::retryEngines(decided);
}

void clsMain::historyProblem(const QString &message)
{
    if (m_historyToldOnce)
        return;
    // Set before the signal goes out, so a slot that leads back here through another ledger call
    // does not tell the user twice. Opening and writing share the flag: after a failed opening, a
    // failed write is not announced.
    m_historyToldOnce = true;
    Q_EMIT historyNotKept(message);
}

RunRecordEntry clsMain::entryOf(const LedgerSubmission &row)
{
    return LedgerImport::entryOf(row);
}

clsMain::RetryRecord clsMain::retryRecord(const QString &recordFile)
{
    RunRecordFile::Contents contents = RunRecordFile::load(recordFile);
    RetryRecord out;
    out.status = contents.status;
    out.badLine = contents.badLine;
    // Worked out whatever the status is, so the caller has to look at status before it relies on
    // the engines.
    out.engines = RunRecordFile::retryEngines(contents.entries);
    return out;
}

bool clsMain::engineFileExists() const
{
    return QFileInfo::exists(engineFile());
}

QString clsMain::rightsLine()
{
    return kRightsLine.toString();
}

bool clsMain::ensureWelcomePage() const
{
    return WelcomePage::ensure(welcomePageFile());
}
