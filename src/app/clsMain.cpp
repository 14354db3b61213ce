#include "app/clsMain.h"

#include "core/Directories.h"
#include "profile/CategoryList.h"
#include "profile/CountryList.h"
#include "profile/SessionFile.h"
#include "report/HtmlReport.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "submit/EncodedProfile.h"

#include <QDate>

clsMain::clsMain(const QString &dataDirectory, Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_dataDirectory(dataDirectory)
    , m_programDirectory(Directories::programDirectory(dataDirectory))
    , m_preferences(preferences)
    , m_selection(m_catalogue.list(), EngineSelection::clockSeededRandom())
{
}

clsMain::~clsMain()
{
    // The run and its answer reader talk to the client: they go first.
    m_run.reset();
    m_answerPage.reset();
}

void clsMain::display()
{
    applyPreferences();
}

void clsMain::applyPreferences()
{
    ::applyPreferences(m_preferences, m_inet);
}

SiteProfile clsMain::newSession(const QStringList &countryList) const
{
    return ::newSession(countryList);
}

SiteProfile clsMain::loadSessionFile(const QString &sFileName) const
{
    return ::loadSessionFile(sFileName);
}

void clsMain::saveSessionFile(const QString &sFileName, const SiteProfile &profile) const
{
    ::saveSessionFile(sFileName, profile);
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

SubmissionRun &clsMain::startRun(const SiteProfile &profile)
{
    endRun();
    if (m_selection.selectedCount() == 0)
        m_selection.randomSelectEngines();

    QVector<EngineRecord> engines;
    const EngineList &list = m_selection.list();
    engines.reserve(list.count());
    for (int row = 0; row < list.count(); ++row)
        engines.push_back(list.recordAt(row));

    m_answerPage = std::make_unique<AnswerPage>(m_inet);
    m_answerPage->setAnswerFile(answerPageFile());
    m_run = std::make_unique<SubmissionRun>(m_inet, *m_answerPage);
    SubmitDataFiles files;
    files.requestDataFile = requestDataFile();
    files.countryFile = countryFile();
    m_run->start(engines, setWebDetails(profile), files);
    return *m_run;
}

void clsMain::endRun()
{
    if (!m_run)
        return;
    m_inet.Cancel();
    m_run.reset();
    m_answerPage.reset();
    m_selection.clearSelection();
}

QString clsMain::reportDate() const
{
    return ::reportDate(QDate::currentDate());
}

QString clsMain::Report(const SiteProfile &profile, const QString &date)
{
    const RunResults results = m_run ? m_run->results() : RunResults();
    const QString path = htmlReportPath(m_programDirectory);
    const QString html = buildHtmlReport(date, profile, results.sSuccessItems, results.sFailureItems);
    return writeReportFile(path, html) ? path : QString();
}

QString clsMain::getReportText(const SiteProfile &profile, const QString &date) const
{
    const RunResults results = m_run ? m_run->results() : RunResults();
    return ::getReportText(date, profile, results.sSuccessList, results.sFailureList);
}

QString clsMain::saveTextReport(const QString &text) const
{
    const QString path = textReportPath(m_programDirectory);
    return writeReportFile(path, text) ? path : QString();
}
