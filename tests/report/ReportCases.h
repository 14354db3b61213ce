#pragma once

// What the report tests share: the date and the engine names of the hand-made report files
// in tests/data/report, and the rows that name those files.

#include "Fixtures.h"
#include "SiteProfileFixture.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace ReportCases {

inline const QString kDate = QStringLiteral("Friday, 13 March 2026");

inline const QStringList kThree = {QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                   QStringLiteral("Charlie")};
inline const QStringList kEleven = {
    QStringLiteral("Alpha"),   QStringLiteral("Bravo"), QStringLiteral("Charlie"),
    QStringLiteral("Delta"),   QStringLiteral("Echo"),  QStringLiteral("Foxtrot"),
    QStringLiteral("Golf"),    QStringLiteral("Hotel"), QStringLiteral("India"),
    QStringLiteral("Juliett"), QStringLiteral("Kilo")};
inline const QStringList kTen = {QStringLiteral("Echo"),  QStringLiteral("Foxtrot"),
                                 QStringLiteral("Golf"),  QStringLiteral("Hotel"),
                                 QStringLiteral("India"), QStringLiteral("Juliett"),
                                 QStringLiteral("Kilo"),  QStringLiteral("Lima"),
                                 QStringLiteral("Mike"),  QStringLiteral("November <Inc> & Co")};

// Rows: the report file's base name, whether the profile is filled, the two name lists.
inline void addGoldenRows()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QStringList>("successes");
    QTest::addColumn<QStringList>("failures");
    QTest::newRow("several of each, ten failures") << "mixed" << true << kThree << kTen;
    QTest::newRow("eleven successes, no failure")
        << "successes" << true << kEleven << QStringList();
    QTest::newRow("empty profile and lists") << "empty" << false << QStringList() << QStringList();
}

// The hand-made report of a row, as bytes: "txt" or "html".
inline QByteArray goldenBytes(const QString &fixture, const QString &extension)
{
    return Fixtures::readBytes(
        Fixtures::path(QStringLiteral("report/%1.%2").arg(fixture, extension)));
}

// The current row of addGoldenRows(): the profile and lists to report, and the hand-made report
// in the given extension.
struct GoldenCase {
    SiteProfile profile;
    QStringList successes;
    QStringList failures;
    QByteArray expected;
};

inline GoldenCase fetchGoldenCase(const QString &extension)
{
    QFETCH(QString, fixture);
    QFETCH(bool, filled);
    QFETCH(QStringList, successes);
    QFETCH(QStringList, failures);
    return {filled ? siteProfile() : SiteProfile(), successes, failures,
            goldenBytes(fixture, extension)};
}

} // namespace ReportCases
