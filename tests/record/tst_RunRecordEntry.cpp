// The run record's line is written by hand: it must stay byte for byte the line QJsonDocument's
// compact form writes, whatever the servers' words and the engines' names hold.
#include "record/RunRecordEntry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

// Compares the hand-written line with one that Qt's own JSON classes write for the same entry.
// Each data row gives a text, a number and a status, which the test spreads over the entry's
// fields so that the escaping and the number formatting are tried in several places at once.
// keysStandInTheirOrder() checks against a literal line instead, so the format is pinned apart
// from Qt's writer, and reads that line back into an equal entry.
class tst_RunRecordEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineIsTheJsonDocumentsLine_data();
    void lineIsTheJsonDocumentsLine();
    void keysStandInTheirOrder();
};

namespace {

// QJsonObject keeps its keys sorted, so the order of these inserts has no effect on the line; the
// keys come out from "address" to "timeMs".
QByteArray documentLine(const RunRecordEntry &entry)
{
    QJsonObject object;
    object.insert(QStringLiteral("engine"), entry.engine);
    object.insert(QStringLiteral("method"), entry.method);
    object.insert(QStringLiteral("address"), entry.address);
    object.insert(QStringLiteral("bodySize"), entry.bodySize);
    object.insert(QStringLiteral("outcome"), entry.outcome);
    object.insert(QStringLiteral("httpStatus"), entry.httpStatus);
    object.insert(QStringLiteral("reason"), entry.reason);
    object.insert(QStringLiteral("failure"), entry.failure);
    object.insert(QStringLiteral("timeMs"), entry.timeMs);
    object.insert(QStringLiteral("answerSize"), entry.answerSize);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Gives U+0000 to U+001F and then U+007F, 33 characters. JSON demands escapes for the first 32 but
// not for U+007F, so the row catches a writer that treats them alike.
QString controlCharacters()
{
    QString text;
    for (char16_t c = 0; c < 0x20; ++c)
        text += QChar(c);
    return text + QChar(u'\x7f');
}

} // namespace

void tst_RunRecordEntry::lineIsTheJsonDocumentsLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("status");

    QTest::newRow("plain") << QStringLiteral("Engine 1") << qint64(3072) << 200;
    QTest::newRow("empty") << QString() << qint64(0) << 0;
    QTest::newRow("quotes and backslashes")
        << QStringLiteral(R"(Tom "&" Jerry's \site\ "")") << qint64(1) << 404;
    QTest::newRow("control characters") << controlCharacters() << qint64(-1) << -1;
    QTest::newRow("slash and markup")
        << QStringLiteral("</script><a href='x'>&amp;</a> http://a/b?c=d&e=%20") << qint64(12)
        << 302;
    QTest::newRow("non-ASCII") << QStringLiteral(u"Übersicht — naïve 日本語 €") << qint64(77)
                               << 500;
    // Each of these two symbols takes two UTF-16 units, six units in all, so left(3) and right(2)
    // below cut between characters and keep the pairs whole.
    QTest::newRow("outside the BMP") << QStringLiteral(u"a😀b𝄞") << qint64(5) << 201;
    // A surrogate without its partner has no valid UTF-8 form; what is written for it must still
    // match Qt's output byte for byte.
    QTest::newRow("lone high surrogate")
        << (QStringLiteral("x") + QChar(char16_t(0xd83d)) + QStringLiteral("y")) << qint64(2)
        << 200;
    QTest::newRow("lone low surrogate at the end")
        << (QStringLiteral("x") + QChar(char16_t(0xde00))) << qint64(2) << 200;
    QTest::newRow("surrogates reversed")
        << (QString(QChar(char16_t(0xde00))) + QChar(char16_t(0xd83d))) << qint64(2) << 200;
    QTest::newRow("noncharacters")
        << QString(QChar(char16_t(0xfffe))) + QChar(char16_t(0xffff)) << qint64(9) << 200;
    QTest::newRow("large numbers") << QStringLiteral("big") << std::numeric_limits<qint64>::max()
                                   << std::numeric_limits<int>::max();
    QTest::newRow("small numbers") << QStringLiteral("small") << std::numeric_limits<qint64>::min()
                                   << std::numeric_limits<int>::min();
    // A double cannot hold 2^53+1: a number that passed through one would end in 992 instead of
    // 993.
    QTest::newRow("beyond a double's integers")
        << QStringLiteral("2^53+1") << qint64(9007199254740993) << 0;
}

void tst_RunRecordEntry::lineIsTheJsonDocumentsLine()
{
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QFETCH(int, status);

    RunRecordEntry entry;
    entry.engine = text;
    entry.method = text.left(3);
    entry.address = QStringLiteral("http://127.0.0.1/?q=") + text;
    entry.bodySize = number;
    // Doubling the text makes new neighbours: the reversed surrogates, low then high, become low,
    // high, low, high, whose middle two form a valid pair.
    entry.outcome = text + text;
    entry.httpStatus = status;
    entry.reason = text;
    entry.failure = text.right(2);
    // The three number fields get different values, so swapped fields would show: 3072 gives a
    // body size of 3072, a time of 1024 and an answer size of -438.
    entry.timeMs = number / 3;
    entry.answerSize = -(number / 7); // divided first: the smallest number has no negation

    const QByteArray line = entry.toJsonLine();
    QCOMPARE(line, documentLine(entry));
    // A newline ends an entry in the record file, so one inside a text, as in the control
    // characters row, must be escaped.
    QVERIFY(!line.contains('\n'));
}

void tst_RunRecordEntry::keysStandInTheirOrder()
{
    RunRecordEntry entry;
    entry.engine = QStringLiteral("E");
    entry.method = QStringLiteral("GET");
    entry.address = QStringLiteral("http://h/");
    entry.bodySize = 1;
    entry.outcome = RunRecordEntry::kSuccess;
    entry.httpStatus = 200;
    entry.reason = QStringLiteral("OK");
    entry.timeMs = 3;
    entry.answerSize = 4;
    // The failure was never set, yet its key stands in the line with an empty text instead of
    // being left out.
    QCOMPARE(entry.toJsonLine(),
             QByteArray(R"({"address":"http://h/","answerSize":4,"bodySize":1,"engine":"E",)"
                        R"("failure":"","httpStatus":200,"method":"GET","outcome":"Success",)"
                        R"("reason":"OK","timeMs":3})"));
    QCOMPARE(RunRecordEntry::fromJsonLine(entry.toJsonLine()), entry);
}

QTEST_GUILESS_MAIN(tst_RunRecordEntry)
#include "tst_RunRecordEntry.moc"
