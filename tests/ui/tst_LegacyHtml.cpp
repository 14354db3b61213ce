// Colour attributes of pages written for old browsers, read as those browsers read them.
#include "ui/LegacyHtml.h"

#include <QTest>

// Holds two functions of LegacyHtml to tables of input and expected text: one turns a single
// attribute value into #rrggbb or into nothing, the other rewrites the colour attributes inside
// the tags of a page. Qt Test runs a test once for each row its _data method adds, and QFETCH
// finds the columns by the names given there. The rows share no state, so their order is free.
class tst_LegacyHtml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourValue_data();
    void colourValue();
    void forView_data();
    void forView();
};

void tst_LegacyHtml::colourValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("colour");
    QTest::newRow("hex without #") << "FFFFF0"
                                   << "#fffff0";
    QTest::newRow("hex with #") << "#FFFFE8"
                                << "#ffffe8";
    // With a #, three digits are doubled one by one; compare "fff" without # further down.
    QTest::newRow("short hex") << "#0f8"
                               << "#00ff88";
    QTest::newRow("a name") << "blue"
                            << "#0000ff";
    QTest::newRow("a name with blanks") << " red "
                                        << "#ff0000";
    // The letters that are not hex digits give c00c0000000, a 0 makes the length up to 12, and the
    // three parts c00c, 0000, 0000 keep c0, 00, 00.
    QTest::newRow("letters not hex become 0") << "chucknorris"
                                              << "#c00000";
    // One digit for each part, so each gets a 0 in front: 0f, 0f, 0f and not ff.
    QTest::newRow("short without #") << "fff"
                                     << "#0f0f0f";
    // Parts of four digits, 1234, 5678 and 9abc, keep 12, 56 and 9a.
    QTest::newRow("long parts keep their first digits") << "123456789abc"
                                                        << "#12569a";
    QTest::newRow("empty") << ""
                           << "";
    // An empty result means that there is no colour to show.
    QTest::newRow("transparent") << "transparent"
                                 << "";
}

void tst_LegacyHtml::colourValue()
{
    QFETCH(QString, value);
    QFETCH(QString, colour);
    QCOMPARE(LegacyHtml::colourValue(value), colour);
}

void tst_LegacyHtml::forView_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the welcome page's body") << "<html><body bgcolor= FFFFF0><center>"
                                             << "<html><body bgcolor=\"#fffff0\"><center>";
    // Only the colour attribute is written anew; the blank in "size =6" stays.
    QTest::newRow("blanks around =, a name") << "<font size =6 color = red><b>"
                                             << "<font size =6 color=\"#ff0000\"><b>";
    QTest::newRow("quoted, single quotes") << "<td bgcolor='ccc'>"
                                           << "<td bgcolor=\"#0c0c0c\">";
    QTest::newRow("already right") << "<body bgcolor=\"#ffffe8\">"
                                   << "<body bgcolor=\"#ffffe8\">";
    QTest::newRow("text outside tags kept") << "<p>color=FFFFF0</p>"
                                            << "<p>color=FFFFF0</p>";
    // The color= here is part of a quoted address, not an attribute of the tag.
    QTest::newRow("other attributes kept") << "<a href=\"x?color=1\" title=FFFFF0>"
                                           << "<a href=\"x?color=1\" title=FFFFF0>";
    QTest::newRow("comments kept") << "<!-- <font color=abc> -->"
                                   << "<!-- <font color=abc> -->";
    QTest::newRow("a tag that never ends") << "<font color=FFFFF0"
                                           << "<font color=\"#fffff0\"";
    // Without its closing quote the value has no end, so the text stays as it came.
    QTest::newRow("an unclosed quote") << "<font color=\"red>x"
                                       << "<font color=\"red>x";
    QTest::newRow("a lone <") << "1 < 2 <"
                              << "1 < 2 <";
}

void tst_LegacyHtml::forView()
{
    QFETCH(QString, html);
    QFETCH(QString, shown);
    QCOMPARE(LegacyHtml::forView(html), shown);
}

QTEST_GUILESS_MAIN(tst_LegacyHtml)
#include "tst_LegacyHtml.moc"
