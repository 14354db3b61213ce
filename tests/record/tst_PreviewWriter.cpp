// The preview written in pieces: joined, the pieces are the text of one whole preview, whatever
// size the pieces are cut at, non-ASCII names and the password mask included.
#include "record/MaskedRequest.h"
#include "record/PreviewWriter.h"

#include <QTest>

// Feeds the same engines to previewText() and to a PreviewWriter and compares the bytes. The
// writer is used in a fixed order: add() for an engine, take() to fetch what has gathered once it
// reaches the asked size, and finish() once at the end for the rest and the closing count line.
// The engine list and the profile come from the two helpers below, so both sides start from equal
// input.
class tst_PreviewWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesJoinToTheWholeText_data();
    void piecesJoinToTheWholeText();
    void nothingIsHandedOutBelowThePieceSize();
};

namespace {

QVector<EngineRecord> engines()
{
    QVector<EngineRecord> out;
    for (int i = 0; i < 40; ++i) {
        EngineRecord e;
        // The accented letters take two bytes each in UTF-8, so sizes in bytes and in characters
        // differ.
        e.EngineName = QStringLiteral("Moteur élève %1").arg(i);
        e.Method = i % 2 ? QStringLiteral("GET") : QStringLiteral("POST");
        // Every fifth engine has no address: "not sent" lines among the rest.
        if (i % 5 != 4)
            e.Action = QStringLiteral("http://127.0.0.1:9/e%1").arg(i);
        // Engines with i = 4, 9, ... 39 keep an empty address: 8 of the 40 cannot be sent, which
        // leaves 32 requests.
        e.EngineData = QStringLiteral("t=<title>&pw=<password>&c=<category>");
        e.Category = QStringLiteral("Café");
        out << e;
    }
    return out;
}

// The title is given already encoded, since no setWebDetails() call stands in between; the
// password is passed as it is, so masking it is left to the code under test.
EncodedProfile profile(const QString &password)
{
    EncodedProfile p;
    p.title = QStringLiteral("Tom+%26+Jerry");
    p.password = password;
    return p;
}

} // namespace

void tst_PreviewWriter::piecesJoinToTheWholeText_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("mask, one piece a line") << QStringLiteral("*****") << 1;
    QTest::newRow("mask, middling pieces") << QStringLiteral("*****") << 300;
    QTest::newRow("real password, middling pieces") << QStringLiteral("s3cret") << 300;
    // The limit is far above the length of 40 engines' text, so take() stays empty and finish()
    // has to deliver everything.
    QTest::newRow("real password, all at the end") << QStringLiteral("s3cret") << 1000000;
}

void tst_PreviewWriter::piecesJoinToTheWholeText()
{
    QFETCH(QString, password);
    QFETCH(int, pieceSize);
    const QVector<EngineRecord> list = engines();
    // No count can be -1, so an output that was never set would show in the comparison below.
    int wholeUnsendable = -1;
    const QByteArray whole =
        previewText(list, profile(password), SubmitDataFiles(), &wholeUnsendable);

    PreviewWriter writer(profile(password), SubmitDataFiles());
    QByteArray joined;
    for (const EngineRecord &engine : list) {
        writer.add(engine);
        joined += writer.take(pieceSize);
    }
    joined += writer.finish();
    QCOMPARE(joined, whole);
    QCOMPARE(writer.unsendable(), wholeUnsendable);
    QCOMPARE(writer.unsendable(), 8);
    QCOMPARE(writer.engines(), 40);
    QVERIFY(!joined.contains("s3cret"));
    QVERIFY(joined.endsWith("40 engines, 32 requests, nothing sent.\n"));
}

void tst_PreviewWriter::nothingIsHandedOutBelowThePieceSize()
{
    PreviewWriter writer(profile(QStringLiteral("*****")), SubmitDataFiles());
    writer.add(engines().first());
    // Text below the asked size stays in the writer; the next call, asking for one byte, gets it
    // from its beginning.
    QVERIFY(writer.take(100000).isEmpty());
    const QByteArray piece = writer.take(1);
    QVERIFY(piece.startsWith("[1] Moteur \xC3\xA9l\xC3\xA8ve 0\n"));
    // What was handed out is not handed out again.
    QVERIFY(writer.take(0).isEmpty());
    // The engine's lines are gone with the piece above, but the totals still count that engine.
    QCOMPARE(writer.finish(), QByteArray("1 engines, 1 requests, nothing sent.\n"));
}

QTEST_GUILESS_MAIN(tst_PreviewWriter)
#include "tst_PreviewWriter.moc"
