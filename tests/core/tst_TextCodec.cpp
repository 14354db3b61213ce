/*
 * Feeds byte strings to the codec and compares the flag and text that come back with a table of
 * expected ones. Each row goes through isUtf8, through decode and then through the one decoder its
 * flag names, which ties the choice of encoding to both decoders. The other tests go from text to
 * bytes: Windows-1252 must give back the bytes it was read from or refuse the text, and encode
 * must give UTF-8.
 */
#include "core/TextCodec.h"

#include <QStandardPaths>
#include <QTest>

// How file bytes become text and back.
class tst_TextCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << true << QString();
        QTest::newRow("ASCII") << QByteArray("a=b\r\n") << true << QStringLiteral("a=b\r\n");
        // The length is given because a QByteArray built from a bare C string would end at the
        // NUL.
        QTest::newRow("ASCII with NUL") << QByteArray("a\0b", 3) << true << QString(u"a\0b"_qs);
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80") << true
                               << u"café 中 😀"_qs;
        QTest::newRow("UTF-8 byte-order mark dropped")
            << QByteArray("\xEF\xBB\xBFx\xC3\xA9") << true << u"xé"_qs;
        QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << true << QString();
        QTest::newRow("Windows-1252 letters") << QByteArray("caf\xE9") << false << u"café"_qs;
        QTest::newRow("Windows-1252 high range")
            << QByteArray("\x80\x8A\x9C\x9F\xA0\xFF") << false << u"€ŠœŸ\u00A0ÿ"_qs;
        QTest::newRow("undefined bytes keep their value")
            << QByteArray("\x81\x8D\x8F\x90\x9D") << false << u"\u0081\u008D\u008F\u0090\u009D"_qs;
        // C3 opens a two-byte sequence that never ends, so the whole input is read as
        // Windows-1252, where C3 is Ã.
        QTest::newRow("truncated sequence at the end")
            << QByteArray("ab\xC3") << false << u"abÃ"_qs;
        // C0 AF would be a slash spelled in two bytes, a form UTF-8 forbids.
        QTest::newRow("overlong encoding") << QByteArray("\xC0\xAF") << false << u"À¯"_qs;
        // ED A0 80 would decode to U+D800, half of a surrogate pair and no character.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false << u"í\u00A0€"_qs;
        QTest::newRow("byte-order mark in a Windows-1252 file")
            << QByteArray("\xEF\xBB\xBF\xE9") << false << u"ï»¿é"_qs;
        QTest::newRow("lone continuation byte") << QByteArray("a\xA9") << false << u"a©"_qs;
        // Long files are checked in pieces: a character across a piece's end is still one.
        const QByteArray pad(65535, 'a');
        // The pad fills indexes 0 to 65534, so E4 is the last byte of the first 64 KiB and its two
        // continuation bytes fall in the next piece.
        QTest::newRow("character across 64 KiB")
            << pad + "\xE4\xB8\xAD" << true << QString::fromLatin1(pad) + u"中"_qs;
        QTest::newRow("bad byte after 64 KiB")
            << pad + "a\xE9" << false << QString::fromLatin1(pad) + u"aé"_qs;
        QTest::newRow("truncated across 64 KiB")
            << pad + "\xE4\xB8" << false << QString::fromLatin1(pad) + u"ä¸"_qs;
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QFETCH(QString, text);
        QCOMPARE(TextCodec::isUtf8(bytes), utf8);
        QCOMPARE(TextCodec::decode(bytes), text);
        if (utf8)
            QCOMPARE(TextCodec::decodeUtf8(bytes), text);
        else
            QCOMPARE(TextCodec::decodeWindows1252(bytes), text);
    }

    void windows1252RoundTrip()
    {
        // Every byte decodes to a character that encodes back to that byte.
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString text = TextCodec::decodeWindows1252(all);
        QCOMPARE(text.size(), 256);
        QByteArray back;
        QVERIFY(TextCodec::encodeWindows1252(text, back));
        QCOMPARE(back, all);
    }

    void windows1252Refusal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CJK") << u"ab中"_qs;
        QTest::newRow("outside the BMP") << u"😀"_qs;
        // Byte 80 decodes to €, so U+0080 has no byte left that would read back as itself.
        QTest::newRow("C1 control the code page has a letter for") << u"\u0080"_qs;
        QTest::newRow("Greek") << u"α"_qs;
    }

    void windows1252Refusal()
    {
        QFETCH(QString, text);
        QByteArray out;
        QVERIFY(!TextCodec::encodeWindows1252(text, out));
    }

    void encodeIsUtf8()
    {
        QCOMPARE(TextCodec::encode(u"é€中"_qs), QByteArray("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"));
        QByteArray out;
        QVERIFY(TextCodec::encodeWindows1252(u"é€"_qs, out));
        QCOMPARE(out, QByteArray("\xE9\x80"));
    }
};

QTEST_GUILESS_MAIN(tst_TextCodec)
#include "tst_TextCodec.moc"
