/*
 * Checks how FieldReader splits comma-separated text into one flat run of fields. A line end
 * closes a field just as a comma does, and the rows do not show where one line stops and the next
 * begins. The table goes through readAll(), which collects fields until the reader is at its end;
 * the last two tests step through next() and atEnd() by hand to fix how the two agree.
 */
#include "core/FieldReader.h"

#include <QStandardPaths>
#include <QTest>

// Reads every field; atEnd() is asked before each one, as the loaders do.
static QStringList readAll(const QString &text)
{
    FieldReader reader(text);
    QStringList fields;
    while (!reader.atEnd()) {
        const auto field = reader.next();
        // An empty optional ends the loop as well, so a reader that gives nothing before atEnd()
        // turns true cannot hang the test.
        if (!field)
            break;
        fields << *field;
    }
    return fields;
}

class tst_FieldReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blank lines only") << QStringLiteral(" \r\n\n\r\t\r\n") << QStringList();
        QTest::newRow("plain") << QStringLiteral("a,b,c") << QStringList {"a", "b", "c"};
        QTest::newRow("quoted comma") << QStringLiteral("\"a,b\",c") << QStringList {"a,b", "c"};
        QTest::newRow("quoted keeps blanks")
            << QStringLiteral("\"  a  \",b") << QStringList {"  a  ", "b"};
        QTest::newRow("unquoted loses blanks")
            << QStringLiteral("  a b \t,\tc  ") << QStringList {"a b", "c"};
        QTest::newRow("blank before quote")
            << QStringLiteral("x,  \"y,z\"") << QStringList {"x", "y,z"};
        QTest::newRow("text after closing quote dropped")
            << QStringLiteral("\"a\"junk,b") << QStringList {"a", "b"};
        // A doubled quote is not an escape. The second quote closes the field as a, and everything
        // up to the comma is dropped, so b is lost.
        QTest::newRow("doubled quote ends field")
            << QStringLiteral("\"a\"\"b\",c") << QStringList {"a", "c"};
        QTest::newRow("crlf") << QStringLiteral("a,b\r\nc,d\r\n")
                              << QStringList {"a", "b", "c", "d"};
        QTest::newRow("lf") << QStringLiteral("a,b\nc,d\n") << QStringList {"a", "b", "c", "d"};
        QTest::newRow("lone cr") << QStringLiteral("a,b\rc,d\r")
                                 << QStringList {"a", "b", "c", "d"};
        QTest::newRow("blank lines between")
            << QStringLiteral("a\r\n\r\n  \r\n\nb\n\n") << QStringList {"a", "b"};
        QTest::newRow("quoted line break")
            << QStringLiteral("\"a\r\nb\",c") << QStringList {"a\r\nb", "c"};
        // The comma before the line end opens a field that stays empty. A blank line, in contrast,
        // gives no field at all.
        QTest::newRow("trailing comma is an empty field")
            << QStringLiteral("a,b,\r\nc") << QStringList {"a", "b", "", "c"};
        QTest::newRow("trailing comma at end") << QStringLiteral("a,") << QStringList {"a", ""};
        // Three commas separate four fields; the quoted empty one counts like the others.
        QTest::newRow("empty fields") << QStringLiteral(",,\"\",") << QStringList {"", "", "", ""};
        // Without a closing quote, commas and line breaks are all taken as text up to the end of
        // the input.
        QTest::newRow("unclosed quote runs to end")
            << QStringLiteral("a,\"b,c\r\nd") << QStringList {"a", "b,c\r\nd"};
        QTest::newRow("lone quote at end") << QStringLiteral("a,\"") << QStringList {"a", ""};
        // The length is given because a NUL would otherwise end the string. The literal has nine
        // characters, so the tenth is its own terminating NUL; it follows a closing quote and is
        // dropped like other text there.
        QTest::newRow("nul bytes")
            << QString::fromUtf16(u"a\0b,\0\n\"\0\"", 10)
            << QStringList {QString::fromUtf16(u"a\0b", 3), QString(QChar(0)), QString(QChar(0))};
        QTest::newRow("no line end at end") << QStringLiteral("a\r\nb") << QStringList {"a", "b"};
    }

    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(readAll(text), expected);
    }

    void nextPastEndGivesNothing()
    {
        FieldReader reader(u"a\r\n\r\n");
        QCOMPARE(reader.next(), std::optional<QString>(QStringLiteral("a")));
        // The blank line that follows is already passed over, so the end is known without another
        // call to next().
        QVERIFY(reader.atEnd());
        QCOMPARE(reader.next(), std::nullopt);
        // Asking again past the end changes nothing.
        QCOMPARE(reader.next(), std::nullopt);
    }

    void notAtEndAfterComma()
    {
        // A comma promises one more field, even an empty one.
        FieldReader reader(u"a,  ");
        QCOMPARE(reader.next(), std::optional<QString>(QStringLiteral("a")));
        QVERIFY(!reader.atEnd());
        // The blanks after the comma are trimmed away, which leaves a field that is present but
        // empty, unlike the missing one past the end.
        QCOMPARE(reader.next(), std::optional<QString>(QString()));
        QVERIFY(reader.atEnd());
    }
};

QTEST_GUILESS_MAIN(tst_FieldReader)
#include "tst_FieldReader.moc"
