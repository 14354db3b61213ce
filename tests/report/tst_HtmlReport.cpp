#include "report/HtmlReport.h"

#include "ReportCases.h"
#include "SiteProfileFixture.h"

#include <QStandardPaths>
#include <QTest>

using namespace ReportCases;

// The HTML report against hand-made files, byte for byte: the run's names go in as they are
// and come out escaped.
class tst_HtmlReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void golden_data() { addGoldenRows(); }

    void golden()
    {
        const GoldenCase row = fetchGoldenCase(QStringLiteral("html"));
        QVERIFY(!row.expected.isEmpty());
        const QString html = buildHtmlReport(kDate, row.profile, row.successes, row.failures);
        QCOMPARE(html.toUtf8(), row.expected);
    }

    // An empty list is an empty <ol>, with no placeholder.
    void emptySuccessList()
    {
        const QString html = buildHtmlReport(kDate, siteProfile(), {}, kThree);
        QVERIFY(html.contains(QStringLiteral("successfuly submitted:</font></b><ol></ol><br>")));
        QVERIFY(!html.contains(QStringLiteral("None")));
    }

    void valuesOutsideAscii()
    {
        SiteProfile profile = siteProfile();
        profile.Company = QStringLiteral("Société Générale — Zürich");
        QVERIFY(buildHtmlReport(kDate, profile, {}, {})
                    .contains(QStringLiteral("<td>Société Générale — Zürich</td>")));
    }
};

QTEST_GUILESS_MAIN(tst_HtmlReport)
#include "tst_HtmlReport.moc"
