/*
 * Checks the character encoder on single strings and then the profile copy that is built with it.
 * The encoder replaces a fixed set of ASCII characters and copies everything else, which the table
 * shows by example and a loop confirms for the printable range. The profile test changes some
 * fields of a shared fixture and compares the encoded fields one by one, together with the two
 * kept unencoded.
 */
#include "SiteProfileFixture.h"
#include "profile/SiteProfile.h"
#include "submit/ConvertString.h"
#include "submit/EncodedProfile.h"

#include <QStandardPaths>
#include <QTest>

// The URL encoder and the encoded copy of the profile a run takes.
class tst_ConvertString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void encodes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plus") << "a+b"
                              << "a%2Bb";
        QTest::newRow("percent once") << "50%"
                                      << "50%25";
        // Existing escapes are not recognised, so each text must be encoded exactly once; a second
        // pass would change it again.
        QTest::newRow("escape not re-encoded") << "%2B"
                                               << "%252B";
        // Both kinds of quote come out as %27, so the original cannot be recovered from the
        // encoded text.
        QTest::newRow("double quote as apostrophe") << "\""
                                                    << "%27";
        // A space becomes a plus, which is why a real plus has to become %2B.
        QTest::newRow("space") << "a b"
                               << "a+b";
        QTest::newRow("example title") << "Tom & Jerry's"
                                       << "Tom+%26+Jerry%27s";
        QTest::newRow("kept as is") << "Az09.-_*@"
                                    << "Az09.-_*@";
        // Such characters pass through unchanged, so the result is not always plain ASCII.
        QTest::newRow("outside ascii")
            << QStringLiteral("Zoë Ünal 日本 😀") << QStringLiteral("Zoë+Ünal+日本+😀");
        QTest::newRow("control characters")
            << QStringLiteral("a\tb\r\nc\x01") << QStringLiteral("a\tb\r\nc\x01");
        // Each character of the set has an escape, apart from the space at the end, which becomes
        // a plus.
        QTest::newRow("every character of the set")
            << QStringLiteral("~!#$%^&()+`={}|[]\\:'\";<>?,/ ")
            << QStringLiteral("%7E%21%23%24%25%5E%26%28%29%2B%60%3D%7B%7D%7C%5B%5D%5C%3A%27%27"
                              "%3B%3C%3E%3F%2C%2F+");
        QTest::newRow("address") << "http://x.org/a?b=c&d"
                                 << "http%3A%2F%2Fx.org%2Fa%3Fb%3Dc%26d";
    }

    void encodes()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(convertString(input), expected);
    }

    // Every printable ASCII character not in the set is copied.
    void copiesTheRestOfAscii()
    {
        // This must stay the same set as in the table row above; a character missing here would be
        // expected to come back unchanged.
        const QString set = QStringLiteral("~!#$%^&()+`={}|[]\\:'\";<>?,/ ");
        // Runs from the space, 0x20, to the tilde, 0x7e; the control character 0x7f is left out.
        for (char16_t c = 0x20; c < 0x7f; ++c) {
            const QString one(QChar {c});
            if (!set.contains(one))
                QCOMPARE(convertString(one), one);
            else
                QVERIFY2(convertString(one) != one, qPrintable(one));
        }
    }

    void encodedProfile()
    {
        // The shared profile, with the fields whose encoding is the question here changed.
        SiteProfile profile = siteProfile();
        // The blanks at both ends are not trimmed and come out as plus signs.
        profile.Title = QStringLiteral(" Tom & Jerry's ");
        profile.Company = QStringLiteral("A+B");
        profile.City = QStringLiteral("Zürich");
        profile.Phone = QStringLiteral("(01) 23");
        profile.Fax = QStringLiteral("#4");
        // Two pairs in a row give two spaces, encoded as "two++end", so pairs are not merged.
        profile.Description = QStringLiteral("Line one\r\nLine two\r\n\r\nend\nlone");
        profile.Password = QStringLiteral("p=w");

        const EncodedProfile encoded = setWebDetails(profile);
        QCOMPARE(encoded.title, QStringLiteral("+Tom+%26+Jerry%27s+"));
        QCOMPARE(encoded.url, QStringLiteral("http%3A%2F%2Fwww.example.com%2F"));
        // Keywords, address and the other fields not set above come from the shared fixture, so a
        // change there shows up here.
        QCOMPARE(encoded.keywords, QStringLiteral("tools%2C+hardware"));
        QCOMPARE(encoded.name, QStringLiteral("Ann+Lee+Smith"));
        QCOMPARE(encoded.email, QStringLiteral("ann@example.com"));
        QCOMPARE(encoded.company, QStringLiteral("A%2BB"));
        QCOMPARE(encoded.address, QStringLiteral("1+High+Street"));
        QCOMPARE(encoded.city, QStringLiteral("Zürich"));
        QCOMPARE(encoded.postcode, QStringLiteral("12345"));
        QCOMPARE(encoded.state, QStringLiteral("Somewhere"));
        QCOMPARE(encoded.country, QStringLiteral("Australia"));
        QCOMPARE(encoded.phone, QStringLiteral("%2801%29+23"));
        QCOMPARE(encoded.fax, QStringLiteral("%234"));
        // Each CR LF pair is one space; a lone LF is left alone.
        QCOMPARE(encoded.description, QStringLiteral("Line+one+Line+two++end\nlone"));
        QCOMPARE(encoded.webType, QStringLiteral("General+Interest"));
        QCOMPARE(encoded.password, QStringLiteral("p%3Dw"));
        // These two keep the text as the user typed it, beside the encoded name and country.
        QCOMPARE(encoded.nameAsEntered, profile.YourName);
        QCOMPARE(encoded.countryAsEntered, profile.Country);
    }
};

QTEST_GUILESS_MAIN(tst_ConvertString)
#include "tst_ConvertString.moc"
