/*
 * Checks how an engine's request template becomes the text to submit. Most tests go through
 * fill(), which builds an engine record, encodes a profile with setWebDetails and hands both to
 * getSubmitData with the fixture data files. Placeholders are resolved from left to right and
 * inserted text is scanned again, so a category or web type can bring in placeholders of its own.
 * An empty result marks a failure, such as a badly placed bracket or endless replacement, but a
 * template whose values are all empty gives the same. The last tests press on the size limits and
 * compare random cases with literalFill.
 */
#include "Fixtures.h"
#include "LiteralFill.h"
#include "SiteProfileFixture.h"
#include "catalogue/EngineRecord.h"
#include "profile/SiteProfile.h"
#include "submit/ConvertString.h"
#include "submit/EncodedProfile.h"
#include "submit/EntryUrl.h"
#include "submit/SubmitData.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace {

// The shared profile with no e-mail, and a phone, fax and password that hold characters the
// encoding must turn.
SiteProfile baseProfile()
{
    // The other fields keep the shared fixture's values, and the expected texts below depend on
    // them, for instance the title that encodes to Less+%3Cthan%3E+%26+more.
    SiteProfile profile = siteProfile();
    profile.Email.clear();
    profile.Phone = QStringLiteral("+64 9 555");
    profile.Fax = QStringLiteral("n/a");
    profile.Password = QStringLiteral("p@ss=1");
    return profile;
}

SubmitDataFiles fixtureFiles()
{
    // Filled by position, so the order must follow the members of SubmitDataFiles;
    // missingDataFiles uses the same order.
    return {Fixtures::path(QStringLiteral("request/catqvr.dat")),
            Fixtures::path(QStringLiteral("request/coundata.qvr"))};
}

// The profile is passed in plain form and encoded here on each call, while the category goes into
// the record as it stands. The engine name matters because the web type is looked up by it.
QString fill(const QString &templ, const QString &category = QString(),
             const SiteProfile &profile = baseProfile(),
             const QString &engineName = QStringLiteral("Engine One"))
{
    EngineRecord engine;
    engine.EngineName = engineName;
    engine.Method = QStringLiteral("GET");
    engine.Action = QStringLiteral("http://127.0.0.1/");
    engine.EngineData = templ;
    engine.Category = category;
    return getSubmitData(engine, setWebDetails(profile), fixtureFiles());
}

} // namespace

// Filling an engine's request template with the encoded profile.
class tst_SubmitData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs fills() once for each row here. The values of a row must follow the column
    // order: template, category, expected text.
    void fills_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown removed")
            << "x=<other>&t=<title>" << QString() << "x=&t=Less+%3Cthan%3E+%26+more";
        // Placeholder names are case-sensitive: TITLE and Url match nothing and are removed like
        // any unknown name.
        QTest::newRow("names keep their case") << "t=<TITLE>&u=<Url>" << QString() << "t=&u=";
        QTest::newRow("empty field") << "e=<email>" << QString() << "e=";
        QTest::newRow("only a placeholder") << "<title>" << QString() << "Less+%3Cthan%3E+%26+more";
        QTest::newRow("empty result") << "<email>" << QString() << QString();
        // A template without a placeholder gives an empty result, not its own text.
        QTest::newRow("no <") << "name=title&url=x" << QString() << QString();
        QTest::newRow("empty template") << QString() << QString() << QString();
        QTest::newRow("< without >") << "a=<title" << QString() << QString();
        // A closing bracket ahead of the next opening one fails the whole fill, even though a
        // valid placeholder follows.
        QTest::newRow("> before <") << "a>b=<title>" << QString() << QString();
        // The same rule holds after each replacement: once the city is in, the text is
        // a=Springfield&b>c=<state>, where the stray bracket comes before the next opening one.
        QTest::newRow("> before a later <") << "a=<city>&b>c=<state>" << QString() << QString();
        // With no opening bracket left the filling is over, so a stray closing one stays in the
        // text.
        QTest::newRow("> after the last placeholder")
            << "a=<city>>x" << QString() << "a=Springfield>x";
        // The name read is b<title, which is unknown, so the inner title is never filled.
        QTest::newRow("name runs to the first >") << "a=<b<title>&c" << QString() << "a=&c";
        QTest::newRow("empty name") << "a=<>b" << QString() << "a=b";
        // Names are not trimmed, so the blank makes this one unknown.
        QTest::newRow("blank in name") << "a=< title>" << QString() << "a=";
        // A space becomes a plus sign, so a real plus must become %2B, as in the phone number. The
        // at sign in the password stays as it is.
        QTest::newRow("every profile value")
            << "<title>|<url>|<keyword>|<name>|<email>|<company>|<address>|<city>|<postcode>|"
               "<state>|<country>|<phone>|<fax>|<description>|<password>"
            << QString()
            << "Less+%3Cthan%3E+%26+more|http%3A%2F%2Fwww.example.com%2F|tools%2C+hardware|"
               "Ann+Lee+Smith||Acme+%26+Sons|1+High+Street|Springfield|12345|Somewhere|Australia|"
               "%2B64+9+555|n%2Fa|First+line+Second+line|p@ss%3D1";
        QTest::newRow("fixed values") << "by=<entryby>&u=<entryurl>" << QString()
                                      << "by=Quorvane&u=http%3A%2F%2Fwww.quorvane.com%2F";
        // Unlike the profile values, the category goes in unencoded: spaces, ampersand and slash
        // stay.
        QTest::newRow("category as stored") << "c=<category>"
                                            << "Arts & Crafts/Misc"
                                            << "c=Arts & Crafts/Misc";
        // Inserted text is scanned again: the category first gives c=<title>-x, and then the title
        // is filled.
        QTest::newRow("category holding a placeholder") << "c=<category>"
                                                        << "<title>-x"
                                                        << "c=Less+%3Cthan%3E+%26+more-x";
        // The first name read is <title with its bracket; it is unknown and removed, which leaves
        // only the second closing bracket.
        QTest::newRow("category holding two levels") << "c=<category>"
                                                     << "<<title>>"
                                                     << "c=>"; // the name runs to the first ">"
        // Inserted text can join with what follows it: the single bracket and title> form <title>,
        // which is then filled.
        QTest::newRow("category opening a placeholder") << "c=<category>title>"
                                                        << "<"
                                                        << "c=Less+%3Cthan%3E+%26+more";
        // The inserted bracket now stands before the city placeholder, so the fill fails. In the
        // next row nothing follows it and the same category passes.
        QTest::newRow("category with >") << "c=<category>&d=<city>"
                                         << "a>b" << QString();
        QTest::newRow("category with > at the end") << "c=<category>"
                                                    << "a>b"
                                                    << "c=a>b";
        QTest::newRow("country code as entered") << "cc=<countrycode>" << QString() << "cc=AU";
        QTest::newRow("web type from request data") << "w=<webtype>" << QString() << "w=gi-one";
        // Each replacement puts back the same placeholder, so the work would never end; a limit
        // must stop it and give an empty result.
        QTest::newRow("self-reproducing category") << "c=<category>"
                                                   << "<category>" << QString();
        // Here one placeholder turns into two each time, so the text grows as well as never
        // finishing.
        QTest::newRow("growing category") << "c=<category>"
                                          << "<category><category>" << QString();
    }

    void fills()
    {
        QFETCH(QString, templ);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        QCOMPARE(fill(templ, category), expected);
    }

    void entryUrlIsEncoded()
    {
        // The stored constant goes into requests as it is, so it must already be encoded. Decoding
        // it and running convertString again must give back the same text, which ties the constant
        // to the encoder's rules.
        const QString url = kEntryUrl.toString();
        QVERIFY(!url.contains(u':') && !url.contains(u'/'));
        QCOMPARE(convertString(QUrl::fromPercentEncoding(url.toUtf8())), url);
    }

    // The name splits at its first space: Ann Lee Smith gives Ann and Lee Smith. Without a space,
    // the one word serves as both first and last name.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three words") << "Ann Lee Smith"
                                     << "f=Ann&l=Lee+Smith&n=Ann+Lee+Smith";
        QTest::newRow("one word") << "Cher"
                                  << "f=Cher&l=Cher&n=Cher";
        QTest::newRow("one word encoded") << "R&B"
                                          << "f=R%26B&l=R%26B&n=R%26B";
        // The split is taken literally, without trimming: a leading space leaves the first name
        // empty and a trailing one leaves the last name empty, while the full name keeps the space
        // as a plus sign.
        QTest::newRow("leading space") << " Lee"
                                       << "f=&l=Lee&n=+Lee";
        QTest::newRow("trailing space") << "Ann "
                                        << "f=Ann&l=&n=Ann+";
        QTest::newRow("encoded parts") << "Ann O'Neil"
                                       << "f=Ann&l=O%27Neil&n=Ann+O%27Neil";
        QTest::newRow("empty") << QString() << "f=&l=&n=";
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        SiteProfile profile = baseProfile();
        profile.YourName = name;
        QCOMPARE(fill(QStringLiteral("f=<firstname>&l=<lastname>&n=<name>"), QString(), profile),
                 expected);
    }

    void countryCode_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known") << "Australia"
                               << "cc=AU&c=Australia";
        QTest::newRow("two words") << "New Zealand"
                                   << "cc=NZ&c=New+Zealand";
        // A country that is not in the data only loses its code; the fill goes on and the name
        // itself is still sent.
        QTest::newRow("unknown") << "Atlantis"
                                 << "cc=&c=Atlantis";
        QTest::newRow("empty") << QString() << "cc=&c=";
    }

    void countryCode()
    {
        QFETCH(QString, country);
        QFETCH(QString, expected);
        SiteProfile profile = baseProfile();
        profile.Country = country;
        QCOMPARE(fill(QStringLiteral("cc=<countrycode>&c=<country>"), QString(), profile),
                 expected);
    }

    void webType_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("engine's own value") << "Engine One"
                                            << "w=gi-one";
        // The engine name is matched to its section without regard to case, unlike placeholder
        // names, which are case-sensitive.
        QTest::newRow("section name without case") << "ENGINE ONE"
                                                   << "w=gi-one";
        // Without a value for the engine, the profile's own web type is used, in encoded form.
        QTest::newRow("unknown engine falls back") << "Other Engine"
                                                   << "w=General+Interest";
        QTest::newRow("key is the encoded web type") << "Spaced Engine"
                                                     << "w=General+Interest";
        // Like the category, a web type from the data is scanned again once inserted, so its title
        // placeholder is filled, and a value that reproduces itself fails as in the next row.
        QTest::newRow("value holding a placeholder") << "Nested Engine"
                                                     << "w=Less+%3Cthan%3E+%26+more-web";
        QTest::newRow("value reproducing itself") << "Loop Engine" << QString();
    }

    void webType()
    {
        QFETCH(QString, engine);
        QFETCH(QString, expected);
        QCOMPARE(fill(QStringLiteral("w=<webtype>"), QString(), baseProfile(), engine), expected);
    }

    void missingDataFiles()
    {
        EngineRecord engine;
        engine.EngineName = QStringLiteral("Engine One");
        engine.EngineData = QStringLiteral("w=<webtype>&cc=<countrycode>");
        // Neither path can be opened, yet the fill must not fail: the web type falls back to the
        // profile's and the country code is empty.
        const SubmitDataFiles none {QStringLiteral("/nonexistent/catqvr.dat"),
                                    QStringLiteral("/nonexistent/coundata.qvr")};
        QCOMPARE(getSubmitData(engine, setWebDetails(baseProfile()), none),
                 QStringLiteral("w=General+Interest&cc="));
    }

    // A template of a megabyte with a placeholder every few characters is filled whole.
    void largeTemplate()
    {
        const QString piece = QStringLiteral("t=<title>&c=<city>&");
        const QString filled = QStringLiteral("t=Less+%3Cthan%3E+%26+more&c=Springfield&");
        // Rounding down and adding one takes the template just past a megabyte: a piece has 19
        // characters, so 1048576 / 19 + 1 = 55189 pieces with 110378 placeholders. The 3 added to
        // the expected size is for the closing word.
        const qsizetype count = (1024 * 1024) / piece.size() + 1;
        const QString result = fill(piece.repeated(count) + QStringLiteral("end"));
        QCOMPARE(result.size(), filled.size() * count + 3);
        QCOMPARE(result, filled.repeated(count) + QStringLiteral("end"));
    }

    void largeTemplateFailingLate()
    {
        // The stray bracket at the end is harmless until another placeholder follows it. Then the
        // fill fails after 100000 good replacements, and none of the finished text may be
        // returned.
        const QString templ = QStringLiteral("t=<title>&").repeated(100000) + QStringLiteral(">");
        QCOMPARE(fill(templ),
                 QStringLiteral("t=Less+%3Cthan%3E+%26+more&").repeated(100000) + u'>');
        QCOMPARE(fill(templ + QStringLiteral("<x>")), QString());
    }

    void selfReproducingInLargeTemplate()
    {
        // The first category keeps replacing itself and must run into the limit despite the large
        // template. With a title as category each place takes two replacements, 160000 in all, and
        // these must still be allowed.
        const QString templ = QStringLiteral("c=<category>&").repeated(80000);
        QCOMPARE(fill(templ, QStringLiteral("<category>")), QString());
        QCOMPARE(fill(templ, QStringLiteral("<title>")),
                 QStringLiteral("c=Less+%3Cthan%3E+%26+more&").repeated(80000));
    }

    // Values may be inserted many times over; the working text is bounded.
    void growthBound()
    {
        SiteProfile profile = baseProfile();
        profile.Description = QString(10000, u'x');
        const QString category = QStringLiteral("<description>");
        // One value fewer than fits leaves at least 10000 characters spare for the placeholders'
        // own text. If the limit were 50000, 4 values would pass with 40000 characters, and 6
        // would need 60000 and fail.
        const qsizetype within = kFillMaxLength / 10000 - 1;
        QCOMPARE(fill(QStringLiteral("<category>").repeated(within), category, profile).size(),
                 within * 10000);
        QCOMPARE(fill(QStringLiteral("<category>").repeated(within + 2), category, profile),
                 QString());
    }

    // Random templates and categories made of placeholders, brackets and letters: the single
    // pass gives what the rule gives step by step.
    void sameAsTheRuleStepByStep()
    {
        SiteProfile profile;
        profile.Title = QStringLiteral("T");
        profile.City = QStringLiteral("a<b"); // encoded, so no bracket reaches the text
        const QStringList tokens = {QStringLiteral("<title>"),    QStringLiteral("<city>"),
                                    QStringLiteral("<category>"), QStringLiteral("<x>"),
                                    QStringLiteral("<"),          QStringLiteral(">"),
                                    QStringLiteral("title"),      QStringLiteral("a"),
                                    QStringLiteral("<<"),         QStringLiteral(">>")};
        // The fixed seed gives the same cases on each run, so a failing round can be repeated.
        QRandomGenerator random(20260313);
        const auto build = [&](int maxTokens) {
            QString text;
            // The upper bound of bounded() is exclusive, so the + 1 allows from none up to
            // maxTokens tokens. Neighbouring tokens can also join into new placeholders.
            const int count = int(random.bounded(maxTokens + 1));
            for (int i = 0; i < count; ++i)
                text += tokens.at(int(random.bounded(qsizetype(tokens.size()))));
            return text;
        };
        int filled = 0;
        for (int round = 0; round < 2000; ++round) {
            const QString templ = build(12);
            const QString category = build(4);
            // Gives the values as they enter the text: title and city already encoded, the
            // category raw, and nothing for an unknown name. Names are compared with case, as the
            // fill does.
            const auto value = [&](const QString &name) {
                if (name == u"title")
                    return QStringLiteral("T");
                if (name == u"city")
                    return QStringLiteral("a%3Cb");
                if (name == u"category")
                    return category;
                return QString();
            };
            // The allowed number of replacements grows with the template's length, so that long
            // templates are not cut off while endless ones still end. An empty text from
            // literalFill stands for failure here too.
            const QString expected =
                literalFill(templ, value, templ.size() + kFillExtraReplacements, kFillMaxLength);
            QCOMPARE(fill(templ, category, profile), expected);
            filled += expected.isEmpty() ? 0 : 1;
        }
        // Random brackets often make a template fail, and two empty results would always agree.
        // The count makes sure that enough rounds compare real text.
        QVERIFY(filled > 200); // the cases are not all failures
    }
};

QTEST_GUILESS_MAIN(tst_SubmitData)
#include "tst_SubmitData.moc"
