// The core object end to end: data files in a temporary data directory, a run against
// loopback engines, and the reports it leaves in the program directory.
#include "app/clsMain.h"
#include "submit/SubmitData.h"
#include "submit/SubmitRequest.h"

#include "Fixtures.h"
#include "LoopbackServer.h"
#include "SiteProfileFixture.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Before each test init() makes a new directory, data files and settings store, while the server
// lives as long as the test object and only has its request log cleared. A test writes its own
// engine file and then builds a clsMain on that data.
class tst_clsMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void runOverLoopbackEngines();
    void emptySelectionIsDrawnAtRandom();
    void missingEngineFileFailsTheLoad();
    void secondStartKeepsTheSelection();
    void runEndedFromItsOwnSignals_data();
    void runEndedFromItsOwnSignals();
    void preferenceDialogStoresAndApplies();
    void updateFollowsTheServerSetting();

private:
    void writeEngines(const QByteArray &records);

    // Writes three records, Alpha, Bravo and Charlie, all answered by the /alpha page.
    void writeTwoEngines();

    std::unique_ptr<QTemporaryDir> m_dir;
    // Each test's clsMain is built on this store and is a local of that test, so it is gone before
    // init() replaces the store.
    std::unique_ptr<QSettings> m_settings;
    // Ends with a slash, so file names are appended to it directly.
    QString m_data;
    LoopbackServer m_server;
};

void tst_clsMain::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
}

void tst_clsMain::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_data = m_dir->path() + QStringLiteral("/data/");
    QVERIFY(QDir().mkpath(m_data));
    QVERIFY(Fixtures::copyBundledLists(m_data));
    // The category file read during loading. Alpha has a section of its own, and the shared
    // section has only the Other key, so a category such as Business falls back to ffa there.
    QVERIFY(Fixtures::writeBytes(m_data + QStringLiteral("catqvr.dat"),
                                 "[Alpha]\r\nBusiness=biz\r\nOther=misc\r\nGeneral+Interest=gi\r\n"
                                 "[Free For All Links]\r\nOther=ffa\r\n"));
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("Quorvane.conf")),
                                             QSettings::IniFormat);
    m_settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
    m_settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("5"));
    // On disk, as a store the program finds at start-up.
    m_settings->sync();
    m_server.clearRequests();
    m_server.setAnswer("/alpha", LoopbackServer::Answer::ok("<html>thanks</html>"));
    // The server answers normally here, but the text reads like a refusal. The run over both
    // engines counts it as a success and still does not keep it as the answer page.
    m_server.setAnswer("/beta", LoopbackServer::Answer::ok("<html>Sorry, try again</html>"));
}

void tst_clsMain::writeEngines(const QByteArray &records)
{
    QVERIFY(Fixtures::writeBytes(m_data + QStringLiteral("engqvr.dat"), records));
}

// Alpha has type Y and takes its category from its own section, Beta has type F and takes it from
// the shared one, and Gamma has no address.
void tst_clsMain::runOverLoopbackEngines()
{
    const QByteArray alpha = m_server.url(QStringLiteral("/alpha")).toUtf8();
    const QByteArray beta = m_server.url(QStringLiteral("/beta")).toUtf8();
    writeEngines("\"Alpha\",\"UK\",\"engine\",\"Y\",\"POST\",\"" + alpha
                 + "\",\"t=<title>&c=<category>&w=<webtype>&f=<firstname>&cc=<countrycode>\"\r\n"
                   "\"Beta\",\"US\",\"freelinks\",\"F\",\"get\",\""
                 + beta
                 + "\",\"u=<url>&c=<category>&d=<description>\"\r\n"
                   "\"Gamma\",\"US\",\"directory\",\"N\",\"GET\",\"\",\"u=<url>\"\r\n"
                   "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    clsMain core(m_data, *m_settings);
    // False is the expected result with AccessType and TimeOut already in the store.
    QVERIFY(!core.readPreferences());
    core.display();
    QCOMPARE(core.inet().AccessType(), int(Inet::icDirect));
    // The text "5" stored by init() has reached the transfer object as a number.
    QCOMPARE(core.inet().RequestTimeout(), 5);

    QStringList categories, countries;
    QVERIFY(core.loadCategory(categories));
    QVERIFY(core.loadCountry(countries));
    QCOMPARE(core.getCountryCode(QStringLiteral("Australia")), QStringLiteral("AU"));

    QVERIFY(core.loadEngines(QStringLiteral("Business"), QStringLiteral("General Interest")));
    QCOMPARE(core.catalogue().catalogueCount(), 3);
    core.selection().selectAllEngines();
    QVERIFY(core.selection().startEnabled());

    // The run belongs to core, and the reference is good only until endRun(). The spy is connected
    // after the start, so runEnded has to arrive later from the event loop for wait() to see it.
    SubmissionRun &run = core.startRun(siteProfile());
    QSignalSpy ended(&run, &SubmissionRun::runEnded);
    QVERIFY(ended.wait(10000));

    // Three engines were selected, but Gamma without an address sends nothing and goes straight to
    // the failure list.
    QCOMPARE(m_server.requestCount(), 2);
    const auto first = m_server.requests().at(0);
    QCOMPARE(first.method, QByteArray("POST"));
    // Values are form-encoded: a blank becomes a plus sign, < becomes %3C and & becomes %26, so an
    // ampersand in the title cannot split the field. The web type "General Interest" is found
    // under the key General+Interest, giving gi.
    QCOMPARE(first.body, QByteArray("t=Less+%3Cthan%3E+%26+more&c=biz&w=gi&f=Ann&cc=AU"));
    const auto second = m_server.requests().at(1);
    QCOMPARE(second.method, QByteArray("GET"));
    // Business is not a key of the shared section, so c takes the value of Other, ffa. The
    // description travels as one line.
    QCOMPARE(second.query(),
             QByteArray("u=http%3A%2F%2Fwww.example.com%2F&c=ffa&d=First+line+Second+line"));

    const RunResults &results = run.results();
    // Successes and failures are numbered separately, each from 1.
    QCOMPARE(results.sSuccessList, QStringLiteral(" 1. Alpha\r\n 2. Beta\r\n"));
    QCOMPARE(results.sFailureList, QStringLiteral(" 1. Gamma\r\n"));
    // Only the clean answer is kept as the answer page.
    QCOMPARE(Fixtures::readBytes(core.answerPageFile()), QByteArray("<html>thanks</html>\r\n"));

    // The date is passed in as text, which keeps the report independent of the clock.
    const QString date = QStringLiteral("Friday, 18 December 2026");
    const QString html = core.Report(siteProfile(), date);
    QCOMPARE(html, core.programDirectory() + QStringLiteral("/report.html"));
    const QByteArray written = Fixtures::readBytes(html);
    QVERIFY(written.endsWith("</body></html>\r\n"));
    QVERIFY(written.contains("<ol><li>Alpha<li>Beta</ol>"));
    // The title is escaped for HTML here, whereas the request body carried the same title
    // form-encoded.
    QVERIFY(written.contains("Less &lt;than&gt; &amp; more"));

    const QString text = core.getReportText(siteProfile(), date);
    QVERIFY(text.contains(QStringLiteral(" 1. Gamma\r\n")));
    const QString txt = core.saveTextReport(text);
    // The saved file is the text in UTF-8 with one more line end after it.
    QCOMPARE(Fixtures::readBytes(txt), text.toUtf8() + "\r\n");

    // Ending the run also empties the selection and leaves core without a run, so run and results
    // must not be used below this point.
    core.endRun();
    QCOMPARE(core.selection().selectedCount(), 0);
    QVERIFY(!core.run());
}

void tst_clsMain::emptySelectionIsDrawnAtRandom()
{
    const QByteArray alpha = m_server.url(QStringLiteral("/alpha")).toUtf8();
    writeEngines("Alpha,UK,engine,N,GET," + alpha + ",u=<url>\r\nBravo,UK,engine,N,GET," + alpha
                 + "?b,u=<url>\r\n");
    clsMain core(m_data, *m_settings);
    QVERIFY(!core.readPreferences());
    core.display();
    QVERIFY(core.loadEngines(QStringLiteral("Business"), QStringLiteral("General Interest")));
    // Nothing has been selected before this start. The catalogue holds just two engines and both
    // are drawn, so the count is fixed although the draw is random.
    SubmissionRun &run = core.startRun(siteProfile());
    QCOMPARE(run.engineCount(), 2);
    QSignalSpy ended(&run, &SubmissionRun::runEnded);
    QVERIFY(ended.wait(10000));
    QCOMPARE(run.results().nSuccessCount, 2);
}

// No engqvr.dat is written for this test, so the load must return false and the total must read 0.
void tst_clsMain::missingEngineFileFailsTheLoad()
{
    clsMain core(m_data, *m_settings);
    core.display();
    QVERIFY(!core.loadEngines(QStringLiteral("Business"), QString()));
    QCOMPARE(core.catalogue().totalEnginesText(), QStringLiteral("0"));
}

void tst_clsMain::writeTwoEngines()
{
    const QByteArray alpha = m_server.url(QStringLiteral("/alpha")).toUtf8();
    writeEngines("Alpha,UK,engine,N,GET," + alpha + ",u=<url>\r\nBravo,UK,engine,N,GET," + alpha
                 + "?b,u=<url>\r\nCharlie,UK,engine,N,GET," + alpha + "?c,u=<url>\r\n");
}

void tst_clsMain::secondStartKeepsTheSelection()
{
    writeTwoEngines();
    clsMain core(m_data, *m_settings);
    QVERIFY(!core.readPreferences());
    core.display();
    QVERIFY(core.loadEngines(QStringLiteral("Business"), QStringLiteral("General Interest")));
    // Rows 0 and 2 are Alpha and Charlie. Choosing two of three makes a kept selection (2) differ
    // from a fall-back to the whole catalogue (3).
    core.selection().addHighlighted({0, 2});

    SubmissionRun &first = core.startRun(siteProfile());
    QCOMPARE(first.engineCount(), 2);
    // Started again without the window's close in between: the same two engines, not all.
    SubmissionRun &second = core.startRun(siteProfile());
    QCOMPARE(second.engineCount(), 2);
    QCOMPARE(core.selection().selectedCount(), 2);
    QSignalSpy ended(&second, &SubmissionRun::runEnded);
    QVERIFY(ended.wait(10000));
    QCOMPARE(second.results().nSuccessCount, 2);
}

void tst_clsMain::runEndedFromItsOwnSignals_data()
{
    QTest::addColumn<bool>("fromClose");
    QTest::newRow("runEnded") << false;
    QTest::newRow("closeRequested") << true;
}

// endRun() is called from a slot of the very run it ends. The run therefore has to outlive the
// signal being delivered and be deleted later.
void tst_clsMain::runEndedFromItsOwnSignals()
{
    QFETCH(bool, fromClose);
    writeTwoEngines();
    clsMain core(m_data, *m_settings);
    QVERIFY(!core.readPreferences());
    core.display();
    QVERIFY(core.loadEngines(QStringLiteral("Business"), QStringLiteral("General Interest")));
    core.selection().selectAllEngines();

    SubmissionRun &run = core.startRun(siteProfile());
    // Becomes null by itself when the run is destroyed, which lets the test watch the deletion
    // without touching the object.
    QPointer<SubmissionRun> watched(&run);
    bool ended = false;
    const auto endIt = [&] {
        core.endRun();
        // Reached only after endRun() has returned, so the wait below also proves that the call
        // came back.
        ended = true;
    };
    if (fromClose) {
        // Pressing the button inside the runEnded handler raises closeRequested while runEnded is
        // still being delivered, so endRun() then runs two signals deep.
        connect(&run, &SubmissionRun::runEnded, &run, [&run] { run.clickCommand1(0); });
        connect(&run, &SubmissionRun::closeRequested, this, endIt);
    } else {
        connect(&run, &SubmissionRun::runEnded, this, endIt);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    QVERIFY(!core.run());
    QCOMPARE(core.selection().selectedCount(), 0);
    // Gone once control is back in the event loop (the sanitizer build catches a use after free).
    QTRY_VERIFY(watched.isNull());
}

// One ok() call has to reach three places: the preferences in memory, the transfer object and the
// settings store. The timeout is typed as text, becomes the number 12 for transfers and is stored
// as "12".
void tst_clsMain::preferenceDialogStoresAndApplies()
{
    clsMain core(m_data, *m_settings);
    QVERIFY(!core.readPreferences());
    core.display();
    auto dialog = core.openPreferenceDialog();
    dialog->selectOption(2);
    QVERIFY(dialog->ok(QStringLiteral("127.0.0.1:3128"), QStringLiteral("12")));
    QCOMPARE(core.preferences().AccessType, 2);
    QCOMPARE(core.inet().RequestTimeout(), 12);
    QCOMPARE(m_settings->value(QStringLiteral("Preference/Proxy")).toString(),
             QStringLiteral("127.0.0.1:3128"));
    QCOMPARE(m_settings->value(QStringLiteral("Preference/TimeOut")).toString(),
             QStringLiteral("12"));
}

void tst_clsMain::updateFollowsTheServerSetting()
{
    clsMain core(m_data, *m_settings);
    // With no UpdateServer stored, the update works from local data.
    QCOMPARE(core.newEngineDataUpdate().hostName(), QStringLiteral("local data"));
    // Changed after core was built, so the next update object has to read the store again. The
    // host name comes back without the port.
    m_settings->setValue(QStringLiteral("Preference/UpdateServer"), QStringLiteral("127.0.0.1:9"));
    QPointer<EngineDataUpdate> old(core.engineDataUpdate());
    QCOMPARE(core.newEngineDataUpdate().hostName(), QStringLiteral("127.0.0.1"));
    // The replaced object still exists right after the call and goes only when the event loop
    // runs, so a caller may still be inside one of its signals.
    QVERIFY(old);
    QTRY_VERIFY(old.isNull());
    core.endEngineDataUpdate();
    QVERIFY(!core.engineDataUpdate());
}

QTEST_GUILESS_MAIN(tst_clsMain)
#include "tst_clsMain.moc"
