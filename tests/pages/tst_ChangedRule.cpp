/*
 * Runs the "changed" decision against acceptances held in memory, so no store and no network take
 * part. The rule is given a lookup function and asks it, for a URL and an engine, what was last
 * accepted. Two dates then decide: the sitemap's lastmod against the accepted one or, where there
 * is no usable lastmod, the age of the acceptance against a limit in days. The rows of isChanged
 * walk through one page at a time, otherEnginesAndDays filters a list, and parseLastmod pins the
 * date forms that both sides of the comparison rest on.
 */
#include "pages/ChangedRule.h"

#include <QHash>
#include <QtTest>

namespace {

// A fixed "now" in UTC keeps the ages in the rows exact: a row of 7 days is 7 days to the
// millisecond, whenever and wherever the test runs.
const QDateTime kNow(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC);
const QString kEngine = QStringLiteral("IndexNow");
const QString kUrl = QStringLiteral("https://www.site.example/a");

} // namespace

// "Changed" over an in-memory ledger of acceptances.
class TestChangedRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isChanged_data();
    void isChanged();
    void otherEnginesAndDays();
    void parseLastmod_data();
    void parseLastmod();
};

void TestChangedRule::isChanged_data()
{
    QTest::addColumn<QString>("lastmod"); // the sitemap's, now
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("acceptedLastmod");
    QTest::addColumn<QDateTime>("acceptedAt");
    QTest::addColumn<bool>("changed");

    const QDateTime yesterday = kNow.addDays(-1);
    const QDateTime longAgo = kNow.addDays(-30);
    QTest::newRow("never accepted") << "2026-01-01" << false << "" << QDateTime() << true;
    QTest::newRow("never accepted, no lastmod") << "" << false << "" << QDateTime() << true;
    QTest::newRow("lastmod later") << "2026-12-02" << true << "2026-12-01" << yesterday << true;
    QTest::newRow("lastmod the same") << "2026-12-01" << true << "2026-12-01" << longAgo << false;
    QTest::newRow("lastmod earlier") << "2026-11-01" << true << "2026-12-01" << longAgo << false;
    // 11:00 at +01:00 is 10:00Z, the accepted instant. The texts differ, so comparing them as
    // strings would give the wrong answer.
    QTest::newRow("same instant, other zone")
        << "2026-12-01T11:00:00+01:00" << true << "2026-12-01T10:00:00Z" << longAgo << false;
    // 11:01 at +01:00 is 10:01Z, one minute past the accepted 10:00Z; the missing seconds must not
    // make the date unreadable.
    QTest::newRow("a minute later, other zone")
        << "2026-12-01T11:01+01:00" << true << "2026-12-01T10:00:00Z" << longAgo << true;
    // The site's clock may run days ahead of this machine: only its own dates are compared.
    QTest::newRow("lastmod in this machine's future, unchanged")
        << "2027-06-01" << true << "2027-06-01" << yesterday << false;
    // A date where the ledger has none counts as a change at once, although yesterday's acceptance
    // is well within the age limit.
    QTest::newRow("accepted without lastmod, now dated")
        << "2026-12-01" << true << "" << yesterday << true;
    QTest::newRow("no lastmod, accepted yesterday") << "" << true << "" << yesterday << false;
    // The limit itself still counts as unchanged; a rule that compared with "at least 7 days"
    // would fail here.
    QTest::newRow("no lastmod, accepted 7 days ago to the minute")
        << "" << true << "" << kNow.addDays(-7) << false;
    QTest::newRow("no lastmod, accepted 30 days ago") << "" << true << "" << longAgo << true;
    // An unreadable lastmod falls back to the age rule, and one day is not too long ago.
    QTest::newRow("lastmod no date, taken as none")
        << "yesterday" << true << "2026-12-01" << yesterday << false;
    QTest::newRow("accepted lastmod no date")
        << "2026-12-01" << true << "garbage" << longAgo << true;
}

void TestChangedRule::isChanged()
{
    QFETCH(QString, lastmod);
    QFETCH(bool, accepted);
    QFETCH(QString, acceptedLastmod);
    QFETCH(QDateTime, acceptedAt);
    QFETCH(bool, changed);

    const ChangedRule rule(
        [&](const QString &url, const QString &engine) -> std::optional<Acceptance> {
            // The lookup answers for exactly this URL and engine. If the rule passed other values
            // or swapped the two, the rows expecting false would see no acceptance and fail.
            if (!accepted || url != kUrl || engine != kEngine)
                return std::nullopt;
            return Acceptance {acceptedLastmod, acceptedAt};
        });
    QCOMPARE(rule.isChanged(PageEntry {kUrl, lastmod}, kEngine, kNow), changed);
}

void TestChangedRule::otherEnginesAndDays()
{
    QHash<QString, Acceptance> ledger; // "engine url"
    ledger.insert(kEngine + u' ' + kUrl, Acceptance {QString(), kNow.addDays(-3)});
    const auto lookup = [&](const QString &url,
                            const QString &engine) -> std::optional<Acceptance> {
        const auto it = ledger.constFind(engine + u' ' + url);
        return it == ledger.cend() ? std::nullopt : std::optional<Acceptance>(*it);
    };
    // Neither page has a lastmod, so only the age of an acceptance can tell them apart.
    const QVector<PageEntry> pages {{kUrl, {}}, {QStringLiteral("https://www.site.example/b"), {}}};

    // The first page was accepted 3 days ago, within the default limit; the second never was, so
    // it alone remains.
    QCOMPARE(ChangedRule(lookup).changed(pages, kEngine, kNow), pages.mid(1));
    // Another engine never accepted either; a shorter setting makes three days too long ago.
    QCOMPARE(ChangedRule(lookup).changed(pages, QStringLiteral("Yandex"), kNow), pages);
    QCOMPARE(ChangedRule(lookup, 2).changed(pages, kEngine, kNow), pages);
    // Without a ledger every page counts as changed.
    QCOMPARE(ChangedRule(AcceptanceLookup()).changed(pages, kEngine, kNow), pages);
}

void TestChangedRule::parseLastmod_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("instant");

    // The parts left out default to midnight, which is also what a lastmod without a time has to
    // mean.
    const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    // A missing month or day is taken as the first one.
    QTest::newRow("year") << "2026" << utc(2026, 1, 1);
    QTest::newRow("month") << "2026-07" << utc(2026, 7, 1);
    QTest::newRow("day") << "2026-07-04" << utc(2026, 7, 4);
    QTest::newRow("minutes Z") << "2026-07-04T10:30Z" << utc(2026, 7, 4, 10, 30);
    // An offset of -02:00 is behind UTC, so two hours are added: 10:30:15 becomes 12:30:15Z.
    QTest::newRow("seconds offset") << "2026-07-04T10:30:15-02:00" << utc(2026, 7, 4, 12, 30, 15);
    // The digits after the point are a decimal fraction: .25 is 250 ms, not 25.
    QTest::newRow("fraction") << "2026-07-04T10:30:15.25+00:00" << utc(2026, 7, 4, 10, 30, 15, 250);
    QTest::newRow("blanks around") << " 2026-07-04 " << utc(2026, 7, 4);
    // A time of day without a zone names no instant and is refused, while a bare date is read as
    // UTC.
    QTest::newRow("no zone") << "2026-07-04T10:30" << QDateTime();
    QTest::newRow("month 13") << "2026-13-01" << QDateTime();
    QTest::newRow("hour 25") << "2026-07-04T25:00Z" << QDateTime();
    QTest::newRow("words") << "last Tuesday" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestChangedRule::parseLastmod()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, instant);
    // QDateTime compares instants, and two invalid values are equal, so the rows with QDateTime()
    // ask for an invalid result.
    QCOMPARE(ChangedRule::parseLastmod(text), instant);
}

QTEST_GUILESS_MAIN(TestChangedRule)
#include "tst_ChangedRule.moc"
