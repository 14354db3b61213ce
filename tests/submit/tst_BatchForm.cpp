/*
 * Checks two steps of preparing a batch: reading an engine's form from an INI-like file, and
 * filling the form's template with the host, key, key address and page list. Filling is tested by
 * parsing the result as JSON and by comparing short templates literally. Reading is tested on the
 * shipped data file and on a small file written to a temporary directory. The template below
 * serves both halves, so it has to stay equal to the one in the shipped file.
 */
#include "submit/BatchForm.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The placeholders stand without quotes because filling writes each value as a complete JSON
// string, quotes included. The square brackets belong to the template; the page list brings only
// its elements and commas.
const QString kBody = QStringLiteral("{\"host\": <host>, \"key\": <password>, \"keyLocation\": "
                                     "<keylocation>, \"urlList\": [<urllist>]}");
const QString kStarterRequestData = QStringLiteral(QUORVANE_SOURCE_DATA "/enginedata/catqvr.dat");

} // namespace

// The batch form's template filled for one batch, and where an engine's batch form is read from.
class tst_BatchForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void bodyIsTheProtocolsJson()
    {
        // The pages hold what could break the JSON: quotes and a closing backslash, which need
        // escaping, text that looks like a placeholder, and characters outside ASCII. A second
        // pass over text already filled in would replace the <host> inside the third page.
        const BatchValues values {QStringLiteral("www.example.org"),
                                  QStringLiteral("a1B2c3-D4e"),
                                  QStringLiteral("https://www.example.org/a1B2c3-D4e.txt"),
                                  {QStringLiteral("https://www.example.org/a"),
                                   QStringLiteral("https://www.example.org/q?x=\"1\"&y=\\"),
                                   QStringLiteral("https://www.example.org/<host>"),
                                   QStringLiteral("https://www.example.org/caf\u00e9-\u2028")}};
        const QByteArray body = BatchForms::fill(kBody, values);
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(body, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json.value(u"host").toString(), values.host);
        QCOMPARE(json.value(u"key").toString(), values.key);
        QCOMPARE(json.value(u"keyLocation").toString(), values.keyLocation);
        const QJsonArray list = json.value(u"urlList").toArray();
        QCOMPARE(list.size(), values.urls.size());
        for (qsizetype i = 0; i < values.urls.size(); ++i)
            QCOMPARE(list.at(i).toString(), values.urls.at(i)); // a placeholder in a value stays
    }

    void fillLeavesTheRestAlone_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("filled");
        // An empty list adds nothing, so the template's own brackets remain as a valid empty
        // array.
        QTest::newRow("no URLs") << "[<urllist>]"
                                 << "[]";
        // An unknown name is copied with its angle brackets, and the search goes on to the next
        // placeholder.
        QTest::newRow("unknown placeholder") << "<url>,<host>"
                                             << "<url>,\"h\"";
        QTest::newRow("case of the name") << "<HOST>"
                                          << "\"h\"";
        // Without a closing bracket the rest of the template is copied as it stands.
        QTest::newRow("unclosed") << "<host> <password"
                                  << "\"h\" <password";
        QTest::newRow("a > alone") << "a>b<host>"
                                   << "a>b\"h\"";
    }

    void fillLeavesTheRestAlone()
    {
        QFETCH(QString, data);
        QFETCH(QString, filled);
        // Only the host is given; the key, the key address and the page list stay empty.
        QCOMPARE(QString::fromUtf8(BatchForms::fill(data, {QStringLiteral("h"), {}, {}, {}})),
                 filled);
    }

    void methodWord_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("json");
        QTest::newRow("JSON") << "JSON" << true;
        QTest::newRow("json") << "json" << true;
        QTest::newRow("GET") << "GET" << false;
        QTest::newRow("POST") << "POST" << false;
        // The word is compared untrimmed, so a trailing blank makes it a different method.
        QTest::newRow("JSON with blank") << "JSON " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("Kelvin sign is no K") << QStringLiteral("JSO\u212A") << false;
    }

    void methodWord()
    {
        QFETCH(QString, method);
        QFETCH(bool, json);
        QCOMPARE(BatchForms::isJsonMethod(method), json);
    }

    // The starter catalogue's IndexNow engines carry their batch form in the request data.
    void starterEnginesHaveTheBatchForm_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        QTest::newRow("IndexNow") << "IndexNow"
                                  << "https://api.indexnow.org/indexnow";
        QTest::newRow("Bing") << "Bing"
                              << "https://www.bing.com/indexnow";
        QTest::newRow("Yandex") << "Yandex"
                                << "https://yandex.com/indexnow";
        QTest::newRow("Seznam.cz") << "Seznam.cz"
                                   << "https://search.seznam.cz/indexnow";
        QTest::newRow("Naver") << "Naver"
                               << "https://searchadvisor.naver.com/indexnow";
        QTest::newRow("Yep") << "Yep"
                             << "https://indexnow.yep.com/indexnow";
    }

    void starterEnginesHaveTheBatchForm()
    {
        QFETCH(QString, engine);
        QFETCH(QString, action);
        // An engine's name is the name of its section in the data file.
        const BatchForm form = BatchForms::read(kStarterRequestData, engine);
        QVERIFY(form.isUsable());
        QCOMPARE(form.action, action);
        QCOMPARE(form.data, kBody);
    }

    void formReadFromTheRequestData()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("catqvr.dat"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // GetOnly has an action and data, so only its method can make it unusable. Some has none
        // of the batch keys.
        file.write("[Some]\r\nBusiness=12\r\n[Batch]\r\nBatchMethod=json\r\n"
                   "BatchAction=http://127.0.0.1/indexnow\r\nBatchData=[<urllist>]\r\n"
                   "[GetOnly]\r\nBatchMethod=GET\r\nBatchAction=x\r\nBatchData=y\r\n");
        // Closing writes out the buffered bytes; the reads below open the file by its path and
        // could otherwise find it empty.
        file.close();
        QVERIFY(BatchForms::read(path, QStringLiteral("Batch")).isUsable());
        QVERIFY(!BatchForms::read(path, QStringLiteral("GetOnly")).isUsable());
        QVERIFY(!BatchForms::read(path, QStringLiteral("Some")).isUsable());
        // A file that does not exist gives an unusable form, the same result as a section without
        // one.
        QVERIFY(!BatchForms::read(dir.filePath(QStringLiteral("none.dat")), QStringLiteral("Batch"))
                     .isUsable());
    }
};

QTEST_GUILESS_MAIN(tst_BatchForm)
#include "tst_BatchForm.moc"
