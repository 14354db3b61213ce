/*
 * Checks the search that decides whether an engine's answer holds any of a fixed list of words.
 * Fixed examples show the matching rules, random answers are compared with a simple search as the
 * reference, and large answers place a word at chosen offsets around the block edges. An answer is
 * good only when none of the words occurs in it, in any letter case.
 */
#include "submit/FailureWords.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

// The words that keep an answer from being shown, and the test that looks for them.
class tst_FailureWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void wordsInOrder()
    {
        // Both the order and the exact spelling are compared, so any change to the list has to be
        // made here too.
        const QStringList expected = {
            "unavailable", "error",         "blank",    "invalid",   "missing", "incorrect",
            "false",       "fault",         "rejected", "not found", "sorry",   "problem",
            "no input",    "not completed", "unkown",   "failure",   "no url",  "try again"};
        QCOMPARE(failureWords(), expected);
    }

    void clean_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("clean");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("plain thanks")
            << QByteArray("<html>Thank you, your site was added.</html>") << true;
        QTest::newRow("ERROR") << QByteArray("AN ERROR HAPPENED") << false;
        QTest::newRow("Error") << QByteArray("<b>Error</b>") << false;
        QTest::newRow("errors") << QByteArray("there were errors") << false;
        // Words match inside longer words: "terror" contains "error".
        QTest::newRow("terror") << QByteArray("a tale of terror") << false;
        QTest::newRow("inside markup") << QByteArray("<div class=\"Blank\"></div>") << false;
        QTest::newRow("Not Found") << QByteArray("404 Not Found") << false;
        // The blank in "not found" is part of the word and must occur exactly once, so neither
        // this row nor the next one matches.
        QTest::newRow("notfound") << QByteArray("notfound") << true;
        QTest::newRow("not  found") << QByteArray("not  found") << true;
        QTest::newRow("unknown alone") << QByteArray("unknown engine") << true;
        QTest::newRow("unkown") << QByteArray("UNKOWN") << false;
        QTest::newRow("last word") << QByteArray("please Try Again later") << false;
        // The size is given because the constructor would otherwise stop at the NUL and keep only
        // "ok". The eight bytes are two letters, the NUL and "sorry".
        QTest::newRow("NUL before word") << QByteArray("ok\0sorry", 8) << false;
        QTest::newRow("8-bit bytes") << QByteArray("caf\xe9 \xc3\xa9t\xc3\xa9") << true;
    }

    void clean()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, clean);
        QCOMPARE(isGoodResults(answer), clean);
    }

    // The search skips ahead through the answer; it must find every word wherever it stands,
    // beside pieces of other words. Answers are made of such pieces in any letter case and
    // compared with a plain search of a lower-cased copy.
    void agreesWithPlainSearch()
    {
        // Cut words make near misses: "error" also gives "erro", "rror" and "er". Joined at random
        // they can form a whole word across two pieces, which a search that skips ahead might jump
        // over.
        QStringList pieces = failureWords();
        for (const QString &word : failureWords()) {
            pieces << word.left(word.size() - 1) << word.mid(1) << word.left(2);
        }
        pieces << QStringLiteral(" ") << QStringLiteral("x") << QStringLiteral("<p>")
               << QStringLiteral("\xe9");
        // The fixed seed gives the same answers on every run, so a failure can be repeated.
        QRandomGenerator random(20261219);
        int dirty = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray answer;
            // The upper bound is exclusive, so an answer has 1 to 7 pieces.
            const int count = int(random.bounded(1, 8));
            for (int p = 0; p < count; ++p) {
                QByteArray piece = pieces.at(int(random.bounded(pieces.size()))).toLatin1();
                for (char &c : piece) {
                    if (c >= 'a' && c <= 'z' && random.bounded(2) == 1)
                        c = char(c - 'a' + 'A');
                }
                answer += piece;
            }
            const QByteArray folded = answer.toLower();
            bool expected = true;
            for (const QString &word : failureWords())
                expected = expected && !folded.contains(word.toLatin1());
            dirty += expected ? 0 : 1;
            // The message names what the function decided, which is the opposite of what was
            // expected.
            if (isGoodResults(answer) != expected)
                QFAIL(qPrintable(
                    QStringLiteral("\"%1\" taken as %2")
                        .arg(QString::fromLatin1(answer),
                             expected ? QStringLiteral("a refusal") : QStringLiteral("clean"))));
        }
        // Both outcomes were met often.
        QVERIFY(dirty > 2000 && dirty < 18000);
    }

    // The answer is looked at in 64 KB blocks; a word across the edge of a block still counts.
    void acrossBlocks_data()
    {
        QTest::addColumn<qsizetype>("at");
        QTest::addColumn<QByteArray>("word");
        constexpr qsizetype kBlock = 64 * 1024;
        // The first two letters end the first block and the other three begin the second.
        QTest::newRow("error over first edge") << kBlock - 2 << QByteArray("ERROR");
        QTest::newRow("longest word from last byte") << kBlock - 1 << QByteArray("Not Completed");
        QTest::newRow("longest word at edge") << kBlock << QByteArray("not completed");
        // "try " ends the second block and "again" begins the third.
        QTest::newRow("over second edge") << 2 * kBlock - 4 << QByteArray("try again");
        // The word's five letters are the last five bytes of the answer.
        QTest::newRow("at the very end") << 3 * kBlock - 5 << QByteArray("sorry");
    }

    void acrossBlocks()
    {
        QFETCH(qsizetype, at);
        QFETCH(QByteArray, word);
        // No failure word contains an x, so the filler can neither match nor complete a word.
        QByteArray answer(3 * 64 * 1024, 'x');
        answer.replace(at, word.size(), word);
        // The word replaces as many bytes as it has. A size that grew would mean it ran past the
        // end.
        QCOMPARE(answer.size(), 3 * 64 * 1024);
        QVERIFY(!isGoodResults(answer));
        // Breaking the first letter must make the answer good again, which shows that the word
        // alone caused the refusal.
        answer.replace(at, 1, "-");
        QVERIFY(isGoodResults(answer));
    }
};

QTEST_GUILESS_MAIN(tst_FailureWords)
#include "tst_FailureWords.moc"
