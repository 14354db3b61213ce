#include "core/JsonString.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStandardPaths>
#include <QTest>

// The strict form: placeholder values go into the batch body as JSON string literals: nothing a
// page address or key holds may end the string early or make the body unreadable.
class tst_JsonString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void quoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("readBack"); // what a JSON reader takes the literal for
        QTest::newRow("plain") << "https://www.example.org/a"
                               << "\"https://www.example.org/a\""
                               << "https://www.example.org/a";
        QTest::newRow("empty") << ""
                               << "\"\""
                               << "";
        QTest::newRow("quote and backslash") << "a\"b\\c"
                                             << "\"a\\\"b\\\\c\""
                                             << "a\"b\\c";
        QTest::newRow("closing the body") << "x\"]}"
                                          << "\"x\\\"]}\""
                                          << "x\"]}";
        QTest::newRow("named controls") << "\b\f\n\r\t"
                                        << "\"\\b\\f\\n\\r\\t\""
                                        << "\b\f\n\r\t";
        QTest::newRow("other controls")
            << QString(QChar(0)) + QChar(0x1F) + QChar(0x7F) << "\"\\u0000\\u001f\\u007f\""
            << QString(QChar(0)) + QChar(0x1F) + QChar(0x7F);
        QTest::newRow("line separators")
            << QStringLiteral("a\u2028b\u2029") << "\"a\\u2028b\\u2029\""
            << QStringLiteral("a\u2028b\u2029");
        // Read raw, a string's leading U+FEFF is taken for a byte order mark and dropped.
        QTest::newRow("byte order mark")
            << QStringLiteral("\uFEFFa") << "\"\\ufeffa\"" << QStringLiteral("\uFEFFa");
        QTest::newRow("non-ASCII kept") << QStringLiteral("https://b\u00fccher.example/\u65e5")
                                        << QStringLiteral("\"https://b\u00fccher.example/\u65e5\"")
                                        << QStringLiteral("https://b\u00fccher.example/\u65e5");
        QTest::newRow("surrogate pair kept")
            << QStringLiteral("\U0001F600") << QStringLiteral("\"\U0001F600\"")
            << QStringLiteral("\U0001F600");
        QTest::newRow("lone high surrogate")
            << QString(QChar(0xD83D)) + u'a' << QStringLiteral("\"\uFFFDa\"")
            << QStringLiteral("\uFFFDa");
        QTest::newRow("lone low surrogate")
            << u'a' + QString(QChar(0xDE00)) << QStringLiteral("\"a\uFFFD\"")
            << QStringLiteral("a\uFFFD");
        QTest::newRow("high surrogate at the end")
            << QString(QChar(0xD83D)) << QStringLiteral("\"\uFFFD\"") << QStringLiteral("\uFFFD");
    }

    void quoted()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QFETCH(QString, readBack);
        const QString got = JsonString::quoted(text, JsonString::Style::Strict);
        QCOMPARE(got, literal);
        // A JSON reader takes the literal back (as UTF-8) for the text it came from.
        const QByteArray array = "[" + got.toUtf8() + "]";
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(array, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.array().at(0).toString(), readBack);
    }
};

QTEST_GUILESS_MAIN(tst_JsonString)
#include "tst_JsonString.moc"
