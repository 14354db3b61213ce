// quorvane-cli preview of a catalogue whose text runs to many pieces of output: every chosen
// engine once, in catalogue order, numbered without a gap, and the closing count; an
// engine without a request still makes the status 1.
#include "CliTestKit.h"

#include <QStandardPaths>

using namespace CliTestKit;

class tst_PreviewCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends the QStandardPaths locations of this process to test folders, away from the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void longPreviewComesWholeAndInOrder_data();
    void longPreviewComesWholeAndInOrder();
    void namesPickExactlyThoseEngines_data();
    void namesPickExactlyThoseEngines();
};

void tst_PreviewCommand::longPreviewComesWholeAndInOrder_data()
{
    QTest::addColumn<QString>("engines");
    QTest::addColumn<int>("step"); // every step-th engine of the catalogue is shown
    QTest::newRow("all") << QStringLiteral("all") << 1;
    // The type "news" is given to the engines with odd numbers, so every second one is shown, 1500
    // in all.
    QTest::newRow("one type") << QStringLiteral("news") << 2;
}

void tst_PreviewCommand::longPreviewComesWholeAndInOrder()
{
    QFETCH(QString, engines);
    QFETCH(int, step);
    constexpr int kEngines = 3000;
    Home home;
    QVERIFY(home.isValid());
    QList<Engine> list;
    for (int i = 0; i < kEngines; ++i) {
        Engine e {QStringLiteral("Engine %1").arg(i), QStringLiteral("POST"),
                  QStringLiteral("http://127.0.0.1:9/submit/%1").arg(i),
                  QStringLiteral("t=<title>&d=<description>&e=<email>&n=<name>")};
        // The last engine, number 2999, is odd and therefore "news". The one engine without a
        // request is thus part of both rows, and both expect status 1.
        e.type = i % 2 ? QStringLiteral("news") : QStringLiteral("engine");
        // The last engine has no address, so no request.
        if (i == kEngines - 1)
            e.action.clear();
        list << e;
    }
    home.writeEngines(list);
    const Outcome preview = home.run(
        {QStringLiteral("preview"), home.writeSession(), QStringLiteral("--engines"), engines});
    QVERIFY2(preview.finished, qPrintable(preview.err));
    QCOMPARE(preview.status, 1);
    // Several pieces of output.
    QVERIFY(preview.out.size() > 2 * 64 * 1024);

    int shown = 0;
    for (const QString &line : preview.out.split(u'\n')) {
        // Only the heading line of an engine starts with a bracket; the rest of its text is passed
        // over.
        if (!line.startsWith(u'['))
            continue;
        // Turns the position in the output into the catalogue number. With step 1 it gives 0, 1,
        // 2; with step 2 it gives 1, 3, 5. The printed number is the position plus one.
        const int engine = (step - 1) + shown * step;
        QCOMPARE(line, QStringLiteral("[%1] Engine %2").arg(shown + 1).arg(engine));
        ++shown;
    }
    // The loop alone would also pass if the output broke off early, so the total is checked too.
    QCOMPARE(shown, kEngines / step);
    QVERIFY(preview.out.endsWith(
        QStringLiteral("%1 engines, %2 requests, nothing sent.\n").arg(shown).arg(shown - 1)));
}

void tst_PreviewCommand::namesPickExactlyThoseEngines_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("shown"); // the engine lines, or the error said
    // The separators differ on purpose, one comma with a space after it and one without, and the
    // repeated Engine 5 keeps its first place.
    QTest::newRow("in the order given, once each")
        << QStringLiteral("Engine 5, Engine 2,Engine 5") << 0
        << QStringList {"[1] Engine 5", "[2] Engine 2"};
    QTest::newRow("the last engine")
        << QStringLiteral("Engine 9") << 0 << QStringList {"[1] Engine 9"};
    // One unknown name refuses the whole command with status 2, although Engine 1 exists.
    QTest::newRow("another letter case is another name")
        << QStringLiteral("Engine 1,engine 2") << 2 << QStringList {"unknown engine \"engine 2\""};
}

void tst_PreviewCommand::namesPickExactlyThoseEngines()
{
    QFETCH(QString, names);
    QFETCH(int, status);
    QFETCH(QStringList, shown);
    Home home;
    QList<Engine> list;
    for (int i = 0; i < 10; ++i)
        list << Engine {QStringLiteral("Engine %1").arg(i), QStringLiteral("GET"),
                        QStringLiteral("http://127.0.0.1:9/e%1").arg(i),
                        QStringLiteral("t=<title>")};
    home.writeEngines(list);
    const Outcome preview = home.run(
        {QStringLiteral("preview"), home.writeSession(), QStringLiteral("--engines"), names});
    QVERIFY2(preview.finished, qPrintable(preview.err));
    QCOMPARE(preview.status, status);
    if (status != 0) {
        QVERIFY2(preview.err.contains(shown.first()), qPrintable(preview.err));
        // No preview of the valid Engine 1 may come out before the refusal, so the names have to
        // be checked before anything is printed.
        QVERIFY(preview.out.isEmpty());
        return;
    }
    QStringList lines;
    for (const QString &line : preview.out.split(u'\n')) {
        if (line.startsWith(u'['))
            lines << line;
    }
    QCOMPARE(lines, shown);
}

QTEST_GUILESS_MAIN(tst_PreviewCommand)
#include "tst_PreviewCommand.moc"
