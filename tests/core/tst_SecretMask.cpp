// The secret masked in every form a server may echo it.
#include "core/SecretMask.h"

#include <QTest>

// Calls maskSecret with a secret in its sent, percent-encoded form and a text that may repeat it,
// and compares the masked text. Each row of echoesAreMasked_data is one way of writing the secret,
// or a near miss that must stay, and echoesAreMasked runs them all with "*" as the mask.
class tst_SecretMask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void echoesAreMasked_data();
    void echoesAreMasked();
};

void tst_SecretMask::echoesAreMasked_data()
{
    QTest::addColumn<QString>("encoded"); // the secret as it was sent
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");

    // Decoded, this is "S3cr&t pw/é": the plus stands for a space and C3 A9 is é in UTF-8.
    const QString pw = QStringLiteral("S3cr%26t+pw%2F%C3%A9");
    QTest::newRow("as sent") << pw << "403 key=S3cr%26t+pw%2F%C3%A9."
                             << "403 key=*.";
    QTest::newRow("lower-case escapes") << pw << "key=S3cr%26t+pw%2f%c3%a9"
                                        << "key=*";
    QTest::newRow("decoded") << pw << "no S3cr&t pw/é here"
                             << "no * here";
    QTest::newRow("space as %20") << pw << "S3cr%26t%20pw%2F%C3%A9"
                                  << "*";
    // Escapes may stand for letters that need none: %53 is S and %33 is 3.
    QTest::newRow("plain letters escaped") << pw << "%53%33cr&t pw/%C3%A9"
                                           << "*";
    QTest::newRow("twice, mixed") << pw << "S3cr&t+pw/é;S3cr%26t pw%2fé"
                                  << "*;*";
    QTest::newRow("a part only") << pw << "S3cr&t pw"
                                 << "S3cr&t pw";
    // Case is ignored only in the hex digits of an escape, not in the secret's own letters.
    QTest::newRow("other letter case is other text") << pw << "s3cr&t pw/é"
                                                     << "s3cr&t pw/é";
    // The secret is "a%b". Escapes are decoded once, so a%2525b gives "a%25b", which is different
    // text and stays.
    QTest::newRow("a literal percent sign") << QStringLiteral("a%25b") << "x a%b a%25b a%2525b"
                                            << "x * * a%2525b";
    // %2B is a real plus, so "a+b" matches here but "a b" does not.
    QTest::newRow("plus in the secret") << QStringLiteral("a%2Bb") << "a+b a%2bb a b"
                                        << "* * a b";
    // An empty secret would match at every position, so the text has to come back unchanged.
    QTest::newRow("empty secret") << QString() << "text"
                                  << "text";
    // "%6" lacks its second digit, so it is plain text and nothing past the end may be read.
    QTest::newRow("cut escape at the end") << QStringLiteral("ab") << "x%6"
                                           << "x%6";
}

void tst_SecretMask::echoesAreMasked()
{
    QFETCH(QString, encoded);
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(maskSecret(text, encoded, QStringLiteral("*")), masked);
}

QTEST_GUILESS_MAIN(tst_SecretMask)
#include "tst_SecretMask.moc"
