// The preview text, filled straight into one text for speed, against the requests a run builds
// engine by engine: the same method, address and body, the password masked, and an engine
// without a request leaving nothing of its own behind.
#include "record/MaskedRequest.h"

#include <QTest>

class tst_MaskedRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void previewShowsTheRunsRequests_data();
    void previewShowsTheRunsRequests();
};

namespace {

EngineRecord engine(const QString &name, const QString &method, const QString &action,
                    const QString &data, const QString &category = QString())
{
    EngineRecord e;
    e.EngineName = name;
    e.Method = method;
    e.Action = action;
    e.EngineData = data;
    e.Category = category;
    return e;
}

// What preview is to print, from the requests as a run builds them.
QByteArray expectedText(const QVector<EngineRecord> &engines, const EncodedProfile &profile)
{
    QString out;
    int requests = 0;
    for (qsizetype i = 0; i < engines.size(); ++i) {
        out += QStringLiteral("[%1] %2\n").arg(i + 1).arg(engines[i].EngineName);
        const MaskedRequest r = maskedRequest(engines[i], profile, SubmitDataFiles());
        if (!r.sendable) {
            out += QStringLiteral("    not sent: no request built\n");
            continue;
        }
        ++requests;
        out += QStringLiteral("    %1 %2\n").arg(r.request.operation, r.request.url);
        if (r.request.operation == QLatin1String("POST"))
            out += QStringLiteral("    body: %1\n").arg(r.request.body);
    }
    out += QStringLiteral("%1 engines, %2 requests, nothing sent.\n")
               .arg(engines.size())
               .arg(requests);
    return out.toUtf8();
}

} // namespace

void tst_MaskedRequest::previewShowsTheRunsRequests_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("password masked already") << QStringLiteral("*****");
    QTest::newRow("real password") << QStringLiteral("s3cret&pw");
}

void tst_MaskedRequest::previewShowsTheRunsRequests()
{
    QFETCH(QString, password);
    SiteProfile site;
    site.Title = QStringLiteral("Tom & Jerry's Site");
    site.URL = QStringLiteral("http://www.site.example/");
    site.Email = QStringLiteral("tom@site.example");
    site.YourName = QStringLiteral("Tom Cat");
    site.Password = password;
    const EncodedProfile profile = setWebDetails(site);

    // Engines that fail their filling stand between ones that do not, so that what a failed
    // filling began to write would show in the next engine's lines.
    const QVector<EngineRecord> engines = {
        engine(QStringLiteral("Post"), QStringLiteral("POST"),
               QStringLiteral("http://127.0.0.1:9/p"),
               QStringLiteral("t=<title>&pw=<password>&f=<firstname>")),
        engine(QStringLiteral("Late >"), QStringLiteral("GET"),
               QStringLiteral("http://127.0.0.1:9/a"), QStringLiteral("t=<title>&x>y=<email>")),
        engine(QStringLiteral("Get"), QStringLiteral("GET"),
               QStringLiteral("http://127.0.0.1:9/g?pw=<password>"),
               QStringLiteral("u=<url>&c=<category>"), QStringLiteral("Home/Garden")),
        engine(QStringLiteral("Unclosed"), QStringLiteral("POST"),
               QStringLiteral("http://127.0.0.1:9/u"), QStringLiteral("t=<title>&e=<email")),
        engine(QStringLiteral("No address"), QStringLiteral("POST"), QString(),
               QStringLiteral("t=<title>")),
        engine(QStringLiteral("Empty"), QStringLiteral("GET"),
               QStringLiteral("http://127.0.0.1:9/e"), QStringLiteral("<company>")),
        engine(QStringLiteral("Spanning"), QStringLiteral("GET"),
               QStringLiteral("http://127.0.0.1:9/s"),
               QStringLiteral("c=<category>tle>&l=<lastname>"), QStringLiteral("<ti")),
    };
    int unsendable = -1;
    const QByteArray text = previewText(engines, profile, SubmitDataFiles(), &unsendable);
    QCOMPARE(text, expectedText(engines, profile));
    QCOMPARE(unsendable, 4);
    QVERIFY(text.contains("t=Tom+%26+Jerry%27s+Site&pw=*****&f=Tom"));
    QVERIFY(text.contains("c=Tom+%26+Jerry%27s+Site&l=Cat"));
    QVERIFY(!text.contains("s3cret"));
}

QTEST_GUILESS_MAIN(tst_MaskedRequest)
#include "tst_MaskedRequest.moc"
