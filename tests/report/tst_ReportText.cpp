#include "report/ReportText.h"

#include "ReportCases.h"
#include "SiteProfileFixture.h"

#include <QStandardPaths>
#include <QTest>

using namespace ReportCases;

namespace {

// The text result lists as a run writes them: " 1. Name\r\n" lines.
QString textLines(const QStringList &names)
{
    QString lines;
    for (int i = 0; i < names.size(); ++i)
        lines += u' ' + QString::number(i + 1) + QStringLiteral(". ") + names.at(i)
            + QStringLiteral("\r\n");
    return lines;
}

} // namespace

// The text report against hand-made files, byte for byte.
class tst_ReportText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void golden_data() { addGoldenRows(); }

    void golden()
    {
        const GoldenCase row = fetchGoldenCase(QStringLiteral("txt"));
        QVERIFY(!row.expected.isEmpty());
        const QString text =
            getReportText(kDate, row.profile, textLines(row.successes), textLines(row.failures));
        QCOMPARE(text.toUtf8(), row.expected);
    }

    // "* None" stands only for an empty failure list; the success list has no placeholder.
    void noneOnlyForFailures()
    {
        const QString noSuccess = getReportText(kDate, siteProfile(), QString(), textLines(kThree));
        QVERIFY(!noSuccess.contains(QStringLiteral("* None")));
        QVERIFY(noSuccess.contains(
            QStringLiteral(" ----------------------------------------------\r\n\r\n\r\nMany ")));
    }

    void valuesOutsideAscii()
    {
        SiteProfile profile = siteProfile();
        profile.Company = QStringLiteral("Société Générale — Zürich");
        QVERIFY(getReportText(kDate, profile, QString(), QString())
                    .contains(QStringLiteral("Company:\t\tSociété Générale — Zürich\r\n")));
    }
};

QTEST_GUILESS_MAIN(tst_ReportText)
#include "tst_ReportText.moc"
