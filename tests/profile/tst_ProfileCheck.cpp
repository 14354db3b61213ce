/*
 * Fills a whole SiteProfile with "x", changes at most one field, and checks what isValidFields
 * says about the result.
 */
#include "profile/ProfileCheck.h"
#include "profile/SiteProfile.h"

#include <QStandardPaths>
#include <QTest>

// The check made before the profile tab may be left: every field holds some text.
class tst_ProfileCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void validFields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        // Looked up by key, so the two fax rows follow the field if the order of the keys changes.
        const int fax = SiteProfile::keys().indexOf(QStringLiteral("Fax"));
        QTest::newRow("all filled") << -1 << QString() << true;
        QTest::newRow("fax empty") << fax << QString() << false;
        // A single blank counts as text, so the check must not trim values.
        QTest::newRow("fax one space") << fax << " " << true;
        // One row per field, so a field left out of the check fails under its own name.
        for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
            const QByteArray name = SiteProfile::keys().at(i).toUtf8();
            QTest::newRow(("empty " + name).constData()) << i << QString() << false;
        }
    }

    void validFields()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        SiteProfile profile;
        for (int i = 0; i < SiteProfile::kFieldCount; ++i)
            profile.field(i) = QStringLiteral("x");
        // The index -1 leaves the profile completely filled.
        if (field >= 0)
            profile.field(field) = value;
        QCOMPARE(isValidFields(profile), valid);
    }
};

QTEST_GUILESS_MAIN(tst_ProfileCheck)
#include "tst_ProfileCheck.moc"
