// The starter catalogue the program ships with: it loads for any site, each engine's request is
// exactly the IndexNow query, and the engines' answers come out as the right status.
#include "RunTestKit.h"
#include "catalogue/EngineCatalogue.h"
#include "submit/SubmitRequest.h"

#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace RunTestKit;
using Answer = LoopbackServer::Answer;

namespace {

// The build passes the data directory as a string literal, which is joined to the folder name when
// compiled.
const QString kStarter = QStringLiteral(QUORVANE_SOURCE_DATA "/enginedata");

// The engines in file order, each with the address its request goes to.
const QList<std::pair<QString, QString>> kEngines = {
    {QStringLiteral("IndexNow"), QStringLiteral("https://api.indexnow.org/indexnow")},
    {QStringLiteral("Bing"), QStringLiteral("https://www.bing.com/indexnow")},
    {QStringLiteral("Yandex"), QStringLiteral("https://yandex.com/indexnow")},
    {QStringLiteral("Seznam.cz"), QStringLiteral("https://search.seznam.cz/indexnow")},
    {QStringLiteral("Naver"), QStringLiteral("https://searchadvisor.naver.com/indexnow")},
    {QStringLiteral("Yep"), QStringLiteral("https://indexnow.yep.com/indexnow")},
};

// A page address with characters the encoder must replace, and a key as the site publishes it.
SiteProfile indexNowSite()
{
    // Starts from the shared fixture and changes only the two fields that the query uses.
    SiteProfile site = siteProfile();
    site.URL = QStringLiteral("https://www.example.org/blog/post?id=7&lang=en");
    site.Password = QStringLiteral("a1B2c3-D4e");
    return site;
}

// Written out by hand instead of being built with the encoder, so an encoding mistake cannot hide
// on both sides. The & and = inside the page address become %26 and %3D, while those between the
// fields stay plain. The key has only characters the encoder copies.
const QString kQuery =
    QStringLiteral("url=https%3A%2F%2Fwww.example.org%2Fblog%2Fpost%3Fid%3D7%26lang%3Den"
                   "&key=a1B2c3-D4e");

// Loads the shipped catalogue for one kind of site and returns its engines in row order. Whether
// loading worked goes to *loaded, which must not be null; callers check it before they rely on the
// list.
QList<EngineRecord> loadStarter(const QString &category, const QString &webType, bool *loaded)
{
    EngineCatalogue catalogue;
    *loaded = catalogue.loadEngines(kStarter + QStringLiteral("/engqvr.dat"),
                                    kStarter + QStringLiteral("/catqvr.dat"), category, webType);
    // The records are copied out because the catalogue is local and ends with this function.
    QList<EngineRecord> records;
    for (int row = 0; row < catalogue.list().count(); ++row)
        records << catalogue.list().recordAt(row);
    return records;
}

} // namespace

// Follows the shipped engines through three stages: listing, building the request, and a whole run
// against a local server. Each test loads the catalogue afresh, so the addresses changed for the
// run do not reach the others.
class tst_StarterCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void listedForEverySite_data();
    void listedForEverySite();
    void requestIsTheIndexNowQuery_data();
    void requestIsTheIndexNowQuery();
    void answersBecomeStatuses_data();
    void answersBecomeStatuses();
};

void tst_StarterCatalogue::listedForEverySite_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("webType");
    QTest::newRow("business site")
        << QStringLiteral("Business") << QStringLiteral("General Interest");
    // The adult-site rule drops only engines with a category of their own.
    QTest::newRow("adult site") << QStringLiteral("Other") << QStringLiteral("Adult Only Site");
    // Neither an unknown category nor an empty web type may shorten the list.
    QTest::newRow("unknown category, no web type") << QStringLiteral("No Such") << QString();
}

void tst_StarterCatalogue::listedForEverySite()
{
    QFETCH(QString, category);
    QFETCH(QString, webType);

    bool loaded = false;
    const QList<EngineRecord> records = loadStarter(category, webType, &loaded);
    QVERIFY(loaded);
    // Compared before the loop, which uses the same index for both lists and would otherwise run
    // past the end of the shorter one.
    QCOMPARE(records.size(), kEngines.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const EngineRecord &r = records.at(i);
        QCOMPARE(r.EngineName, kEngines.at(i).first);
        QCOMPARE(r.Action, kEngines.at(i).second);
        QCOMPARE(r.Type, QStringLiteral("engine"));
        QCOMPARE(r.Method, QStringLiteral("GET"));
        // The empty category is what keeps an engine listed for every kind of site.
        QCOMPARE(r.Category, QString());
    }
}

void tst_StarterCatalogue::requestIsTheIndexNowQuery_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("url");
    // One row for each engine. The expected address is the engine's own, a question mark and the
    // query.
    for (const auto &[name, action] : kEngines)
        QTest::newRow(qPrintable(name)) << name << action + u'?' + kQuery;
}

void tst_StarterCatalogue::requestIsTheIndexNowQuery()
{
    QFETCH(QString, engine);
    QFETCH(QString, url);

    bool loaded = false;
    const QList<EngineRecord> records =
        loadStarter(QStringLiteral("Business"), QStringLiteral("Personal Site"), &loaded);
    QVERIFY(loaded);
    const auto found = std::find_if(records.cbegin(), records.cend(),
                                    [&](const EngineRecord &r) { return r.EngineName == engine; });
    // Checked before the iterator is used, since a name missing from the list gives the end
    // iterator.
    QVERIFY(found != records.cend());

    const SubmitDataFiles files {kStarter + QStringLiteral("/catqvr.dat"),
                                 QStringLiteral(QUORVANE_SOURCE_DATA "/coundata.qvr")};
    // The profile is encoded first, and the engine's request data is then filled from the encoded
    // copy. The files supply the request templates and the country data.
    const QString data = getSubmitData(*found, setWebDetails(indexNowSite()), files);
    QCOMPARE(data, kQuery);
    QVERIFY(isSendable(found->Action, data));
    // For GET the data moves into the address after a question mark, and the last field, the body,
    // stays empty.
    QCOMPARE(buildSubmitRequest(found->Method, found->Action, data),
             (SubmitRequest {QStringLiteral("GET"), url, QString()}));
}

void tst_StarterCatalogue::answersBecomeStatuses_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status");
    // Received (202: checked later), and the refusals: bad request, key not valid for the
    // site, URL not of the key's host, too many requests.
    for (int code : {200, 202})
        QTest::newRow(qPrintable(QString::number(code))) << code << kSuccess;
    // Each refusal gives the same status; a run of single requests does not treat 429 differently
    // from the others.
    for (int code : {400, 403, 422, 429})
        QTest::newRow(qPrintable(QString::number(code))) << code << kUnsuccess;
}

void tst_StarterCatalogue::answersBecomeStatuses()
{
    QFETCH(int, code);
    QFETCH(QString, status);

    bool loaded = false;
    // Not const, because the addresses are rewritten below before the run starts.
    QList<EngineRecord> engines =
        loadStarter(QStringLiteral("Business"), QStringLiteral("General Interest"), &loaded);
    QVERIFY(loaded);

    // Each engine's address moved onto the loopback server, its host kept in the path.
    LoopbackServer server;
    QVERIFY(server.isListening());
    QByteArrayList targets;
    for (EngineRecord &e : engines) {
        const QUrl action(e.Action);
        const QString path = u'/' + action.host() + action.path();
        // The answer has to be in place before the run starts and asks for this path.
        server.setAnswer(path.toLatin1(), Answer::withStatus(code));
        e.Action = server.url(path);
        // The server reports path and query together, so the query is added to match what it will
        // record.
        targets << path.toLatin1() + '?' + kQuery.toLatin1();
    }

    Rig rig;
    QVERIFY(rig.dir.isValid());
    rig.start(engines, indexNowSite());
    // The run goes on in the background; statuses and requests are complete only once it has
    // settled.
    QVERIFY(rig.waitSettled());

    // Builds a list with the same status once for each engine, so one differing row fails the
    // test.
    QCOMPARE(rig.statuses(), QStringList(engines.size(), status));
    QByteArrayList received;
    for (const LoopbackServer::Request &r : server.requests()) {
        QCOMPARE(r.method, QByteArray("GET"));
        received << r.target;
    }
    // Comparing whole lists also checks the order and the number: each engine is asked once, in
    // catalogue order.
    QCOMPARE(received, targets);
}

QTEST_GUILESS_MAIN(tst_StarterCatalogue)
#include "tst_StarterCatalogue.moc"
