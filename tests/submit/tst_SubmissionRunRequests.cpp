// The requests of a submission run as loopback engines receive them: the filled template as the
// query of a GET or the body of a POST, whatever the profile's fields hold.
#include "RunTestKit.h"

#include <QStandardPaths>
#include <QTest>

using namespace RunTestKit;
using Answer = LoopbackServer::Answer;

class tst_SubmissionRunRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void requestArrivesAsBuilt_data();
    void requestArrivesAsBuilt();
};

// Five cases are each added once for GET and once for POST. The expected text is written out
// rather than computed with the program's own encoder, so a change in the encoding shows up as a
// failure.
void tst_SubmissionRunRequests::requestArrivesAsBuilt_data()
{
    QTest::addColumn<SiteProfile>("site");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // The filled template, as the run must build it.
    QTest::addColumn<QString>("built");
    // What the address parser does to the built query on its way out, as (built, sent) pairs.
    QTest::addColumn<QStringList>("onTheWire");

    // The profile fills more fields than the template in requestArrivesAsBuilt() asks for. The
    // postcode, state, country, phone, fax and web type have no placeholder there, so they must
    // not turn up in the request.
    SiteProfile all = siteProfile();
    all.Company = QStringLiteral("Gardens (Ltd.) 50% off! #1");
    all.Address = QStringLiteral("1 High St., [Flat 2]");
    all.City = QStringLiteral("Oxford");
    all.postcode = QStringLiteral("OX1 2AB");
    all.State = QStringLiteral("Oxon");
    all.Country = QStringLiteral("United Kingdom");
    all.Phone = QStringLiteral("+44 1865 000000");
    all.Fax = QStringLiteral("+44-1865-000001");
    all.WebType = QStringLiteral("General Interest");
    all.Password = QStringLiteral("p@ss=w0rd&?");
    // The CR LF pair in the description becomes a single "+", and double quotes come out as %27,
    // just like single ones.
    all.Description =
        QStringLiteral("Line one\r\nLine two: 'quoted' \"double\" `back` $5 ^ \\ <tag>");

    SiteProfile tilde = all;
    tilde.URL = QStringLiteral("http://127.0.0.1/~tom/");

    SiteProfile accents = all;
    accents.YourName = QStringLiteral("Zo\u00eb \u00c6r\u00f8");
    accents.City = QStringLiteral("K\u00f8benhavn");

    // The title would start a header line of its own if its CR LF reached the request head
    // unencoded. The description holds a lone LF and a lone CR, which stay as they are in the
    // filled template, unlike the pair in the other profiles.
    SiteProfile controls = all;
    controls.Title = QStringLiteral("Evil\r\nX-Injected: 1\tTab");
    controls.Description = QStringLiteral("lone\nline\rbreaks");

    // The filled template, worked out by hand from the encoding table: pieces the rows share.
    const QString rest =
        QStringLiteral("&c=Gardens+%28Ltd.%29+50%25+off%21+%231&a=1+High+St.%2C+%5BFlat+2%5D");
    // In the password "@" stays as it is while "=", "&" and "?" are encoded, so the value cannot
    // break up the form data.
    const QString tail = QStringLiteral(
        "&d=Line+one+Line+two%3A+%27quoted%27+%27double%27+%60back%60+%245+%5E+%5C+%3Ctag%3E"
        "&pw=p@ss%3Dw0rd%26%3F&cat=Home%2FGarden");
    const QString title = QStringLiteral("t=Less+%3Cthan%3E+%26+more");
    const QString url = QStringLiteral("&u=http%3A%2F%2Fwww.example.com%2F");
    // The pieces must follow the order of the placeholders in the template: t, u, n, c, a, ci, d,
    // pw, cat.
    const QString allBuilt = title + url + QStringLiteral("&n=Ann+Lee+Smith") + rest
        + QStringLiteral("&ci=Oxford") + tail;
    const QString tildeBuilt = title + QStringLiteral("&u=http%3A%2F%2F127.0.0.1%2F%7Etom%2F")
        + QStringLiteral("&n=Ann+Lee+Smith") + rest + QStringLiteral("&ci=Oxford") + tail;
    const QString accentsBuilt = title + url + QStringLiteral("&n=Zo\u00eb+\u00c6r\u00f8") + rest
        + QStringLiteral("&ci=K\u00f8benhavn") + tail;
    // Title and description both differ here, so the shared tail cannot be used and pw and cat are
    // written out again.
    const QString controlsBuilt = QStringLiteral("t=Evil\r\nX-Injected%3A+1\tTab") + url
        + QStringLiteral("&n=Ann+Lee+Smith") + rest + QStringLiteral("&ci=Oxford")
        + QStringLiteral("&d=lone\nline\rbreaks&pw=p@ss%3Dw0rd%26%3F&cat=Home%2FGarden");

    const QStringList asBuilt;
    for (const QString &method : {QStringLiteral("GET"), QStringLiteral("POST")}) {
        const bool get = method == QLatin1String("GET");
        QTest::addRow("all fields %s", qPrintable(method))
            << all << method << "/submit" << allBuilt << asBuilt;
        // The action's own query is kept. For GET the template follows after a second question
        // mark, "/submit?id=7?t=Less...", and for POST it goes into the body while the target
        // stays "/submit?id=7".
        QTest::addRow("action with a query %s", qPrintable(method))
            << all << method << "/submit?id=7" << allBuilt << asBuilt;
        QTest::addRow("tilde %s", qPrintable(method))
            << tilde << method << "/submit" << tildeBuilt << asBuilt;
        // The template keeps the letters unencoded. In a GET the address turns each into its UTF-8
        // bytes, such as %C3%AB for the first; a POST body carries the bytes themselves, so it
        // needs no pairs.
        QTest::addRow("non-ASCII %s", qPrintable(method))
            << accents << method << "/submit" << accentsBuilt
            << (get ? QStringList({QStringLiteral("\u00eb"), QStringLiteral("%C3%AB"),
                                   QStringLiteral("\u00c6"), QStringLiteral("%C3%86"),
                                   QStringLiteral("\u00f8"), QStringLiteral("%C3%B8")})
                    : asBuilt);
        QTest::addRow("control characters %s", qPrintable(method))
            << controls << method << "/submit" << controlsBuilt
            << (get ? QStringList({QStringLiteral("\r"), QStringLiteral("%0D"),
                                   QStringLiteral("\n"), QStringLiteral("%0A"),
                                   QStringLiteral("\t"), QStringLiteral("%09")})
                    : asBuilt);
    }
}

// The engine receives the filled template exactly: as the query of a GET, as the body of a POST.
void tst_SubmissionRunRequests::requestArrivesAsBuilt()
{
    QFETCH(SiteProfile, site);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, built);
    QFETCH(QStringList, onTheWire);

    LoopbackServer server;
    server.setDefaultAnswer(Answer::ok("<p>thanks</p>"));
    Rig rig;
    const QString data = QStringLiteral(
        "t=<title>&u=<url>&n=<name>&c=<company>&a=<address>&ci=<city>&d=<description>"
        "&pw=<password>&cat=<category>");
    EngineRecord e = engine(QStringLiteral("Engine"), server.url(path), method, data);
    // The category is stored already encoded and must go out unchanged. Encoding it again would
    // give Home%252FGarden.
    e.Category = QStringLiteral("Home%2FGarden");
    rig.start({e}, site);
    QVERIFY(rig.waitSettled());
    QCOMPARE(rig.statuses(), QStringList({kSuccess}));

    QCOMPARE(server.requestCount(), 1);
    const LoopbackServer::Request got = server.lastRequest();
    if (method == QLatin1String("GET")) {
        QString wire = path + u'?' + built;
        // Each step takes one pair, and the bound keeps i + 1 inside the list; an empty list
        // changes nothing. The control characters row turns "Evil\r\nX" into "Evil%0D%0AX".
        for (qsizetype i = 0; i + 1 < onTheWire.size(); i += 2)
            wire.replace(onTheWire.at(i), onTheWire.at(i + 1));
        QCOMPARE(got.method, QByteArray("GET"));
        QCOMPARE(got.target, wire.toLatin1());
        QVERIFY(got.body.isEmpty());
        // A GET may leave the length out or give it as 0; both mean that there is no body.
        QVERIFY(got.header("Content-Length").isEmpty() || got.header("Content-Length") == "0");
    } else {
        QCOMPARE(got.method, QByteArray("POST"));
        QCOMPARE(got.target, path.toLatin1());
        QCOMPARE(got.body, built.toUtf8());
        QCOMPARE(got.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }
    // Were the title's line break to reach the request head as it is, the server would read the
    // rest as a header of this name.
    QVERIFY(got.header("X-Injected").isEmpty());
}

QTEST_GUILESS_MAIN(tst_SubmissionRunRequests)
#include "tst_SubmissionRunRequests.moc"
