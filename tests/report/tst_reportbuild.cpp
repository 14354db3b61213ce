/*
 * Builds the text and the HTML report from the same inputs and compares each with a stored file,
 * or looks for a fragment in it. The two builders take the results differently: buildHtmlReport()
 * gets the plain name lists, while getReportText() gets strings already numbered by textLines().
 * One data row therefore serves both, its fixture name leading to a .txt and a .html file. The
 * text report is checked first, and a failure there ends the row before the HTML is built.
 */
#include "profile/SiteProfile.h"
#include "report/HtmlReport.h"
#include "report/ReportText.h"
#include "Fixtures.h"
#include "SiteProfileFixture.h"

#include <QStandardPaths>
#include <QTest>

namespace {

const QString kDate = QStringLiteral("Friday, 13 March 2026");

// The text result lists as a run writes them: " 1. Name\r\n" lines.
QString textLines(const QStringList &names)
{
    QString lines;
    // Numbers start at 1 and are not padded: Alpha and Bravo give " 1. Alpha\r\n 2. Bravo\r\n",
    // and a tenth name starts with " 10. ". An empty list gives an empty string.
    for (int i = 0; i < names.size(); ++i)
        lines += u' ' + QString::number(i + 1) + QStringLiteral(". ") + names.at(i)
                 + QStringLiteral("\r\n");
    return lines;
}

const QStringList kThree = {QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                            QStringLiteral("Charlie")};
// Eleven names carry the numbering past 9, to " 10. Juliett" and " 11. Kilo".
const QStringList kEleven = {QStringLiteral("Alpha"),   QStringLiteral("Bravo"),
                             QStringLiteral("Charlie"), QStringLiteral("Delta"),
                             QStringLiteral("Echo"),    QStringLiteral("Foxtrot"),
                             QStringLiteral("Golf"),    QStringLiteral("Hotel"),
                             QStringLiteral("India"),   QStringLiteral("Juliett"),
                             QStringLiteral("Kilo")};
// The last name holds <, > and &, which have a meaning in HTML but none in plain text, so its row
// covers the escaping.
const QStringList kTen = {QStringLiteral("Echo"),    QStringLiteral("Foxtrot"),
                          QStringLiteral("Golf"),    QStringLiteral("Hotel"),
                          QStringLiteral("India"),   QStringLiteral("Juliett"),
                          QStringLiteral("Kilo"),    QStringLiteral("Lima"),
                          QStringLiteral("Mike"),    QStringLiteral("November <Inc> & Co")};

} // namespace

// Both reports against hand-made files, byte for byte.
class TestReportBuild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void golden_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("successes");
        QTest::addColumn<QStringList>("failures");
        QTest::newRow("several of each, ten failures") << "mixed" << true << kThree << kTen;
        QTest::newRow("eleven successes, no failure") << "successes" << true << kEleven
                                                      << QStringList();
        QTest::newRow("empty profile and lists") << "empty" << false << QStringList()
                                                 << QStringList();
    }

    void golden()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, filled);
        QFETCH(QStringList, successes);
        QFETCH(QStringList, failures);
        const SiteProfile profile = filled ? siteProfile() : SiteProfile();

        const QByteArray expectedText = Fixtures::readBytes(
            Fixtures::path(QStringLiteral("report/%1.txt").arg(fixture)));
        // An empty stored file is refused first, since an empty report would otherwise match it.
        QVERIFY(!expectedText.isEmpty());
        const QString text = getReportText(kDate, profile, textLines(successes),
                                           textLines(failures));
        QCOMPARE(text.toUtf8(), expectedText);

        const QByteArray expectedHtml = Fixtures::readBytes(
            Fixtures::path(QStringLiteral("report/%1.html").arg(fixture)));
        QVERIFY(!expectedHtml.isEmpty());
        const QString html = buildHtmlReport(kDate, profile, successes, failures);
        QCOMPARE(html.toUtf8(), expectedHtml);
    }

    // "* None" stands only for an empty failure list; the success list has no placeholder.
    void noneOnlyForFailures()
    {
        // The failure list is filled on purpose: a "* None" found in this report could then come
        // only from the success list.
        const QString noSuccess = getReportText(kDate, siteProfile(), QString(),
                                                textLines(kThree));
        QVERIFY(!noSuccess.contains(QStringLiteral("* None")));
        // The first CR LF ends the dashed line and the other two leave blank lines, so nothing
        // stands for the missing successes before "Many ".
        QVERIFY(noSuccess.contains(
            QStringLiteral(" ----------------------------------------------\r\n\r\n\r\nMany ")));

        const QString html = buildHtmlReport(kDate, siteProfile(), {}, kThree);
        QVERIFY(html.contains(QStringLiteral("successfuly submitted:</font></b><ol></ol><br>")));
        // The search covers the whole page, so a profile value containing "None" would fail it
        // too.
        QVERIFY(!html.contains(QStringLiteral("None")));
    }

    void valuesOutsideAscii()
    {
        SiteProfile profile = siteProfile();
        // The long dash lies outside Latin-1, so a detour through that encoding would lose it even
        // where the accented letters survived.
        profile.Company = QStringLiteral("Société Générale — Zürich");
        QVERIFY(getReportText(kDate, profile, QString(), QString())
                    .contains(QStringLiteral("Company:\t\tSociété Générale — Zürich\r\n")));
        QVERIFY(buildHtmlReport(kDate, profile, {}, {})
                    .contains(QStringLiteral("<td>Société Générale — Zürich</td>")));
    }
};

QTEST_GUILESS_MAIN(TestReportBuild)
#include "tst_reportbuild.moc"
