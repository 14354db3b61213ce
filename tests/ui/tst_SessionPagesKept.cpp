// The session's [Pages] section through the windows' File menu and the unload step: the user's
// file keeps it, and the session saved elsewhere or into the default session takes its values.
#include "MainWindowKit.h"

#include "app/SitePages.h"

#include <QAction>
#include <QLineEdit>
#include <QStandardPaths>

namespace {

const QString kDefault = QStringLiteral("defsess.qvr");

// A session of the user's: an unknown key among the profile's, the pages section with a key the
// program does not know and spaces it does not write, and a section of the user's own.
const QByteArray kMine = "[Web Site Info]\r\nTitle=Mine\r\nURL=http://site.example/\r\n"
                         "Homepage=kept\r\n"
                         "[Pages]\r\nSitemap= http://site.example/map.xml \r\nRecentDays= 30 \r\n"
                         "Note=mine\r\n"
                         "[Notes]\r\nA=1\r\n";

// kMine after its title was changed and it was saved: nothing else moves.
const QByteArray kMineSaved =
    "[Web Site Info]\r\nTitle=Changed\r\nURL=http://site.example/\r\nHomepage=kept\r\n"
    "Keyword=\r\nCategory=Business\r\nYourName=\r\nEmail=\r\nCompany=\r\nAddress=\r\nCity=\r\n"
    "postcode=\r\nState=\r\nCountry=\r\nPhone=\r\nFax=\r\nDescription=\r\nWebType=\r\n"
    "[Pages]\r\nSitemap= http://site.example/map.xml \r\nRecentDays= 30 \r\nNote=mine\r\n"
    "[Notes]\r\nA=1\r\n";

// The profile kMine gives, with the title changed, as a save writes it into a new file.
const QByteArray kProfile =
    "[Web Site Info]\r\nTitle=Changed\r\nURL=http://site.example/\r\nKeyword=\r\n"
    "Category=Business\r\nYourName=\r\nEmail=\r\nCompany=\r\nAddress=\r\nCity=\r\npostcode=\r\n"
    "State=\r\nCountry=\r\nPhone=\r\nFax=\r\nDescription=\r\nWebType=\r\n";

// A new session with the title changed, as the unload step writes it.
const QByteArray kNewProfile =
    "[Web Site Info]\r\nTitle=Changed\r\nURL=http://\r\nKeyword=\r\nCategory=Business\r\n"
    "YourName=\r\nEmail=\r\nCompany=\r\nAddress=\r\nCity=\r\npostcode=\r\nState=\r\n"
    "Country=Afghanistan\r\nPhone=\r\nFax=\r\nDescription=\r\nWebType=\r\n";

// kMine's pages as the session carries them into another file.
const QByteArray kMinePages = "[Pages]\r\nSitemap=http://site.example/map.xml\r\nRecentDays=30\r\n";

// A file of the user's that is replaced, with pages of its own and a section of its own.
const QByteArray kOther = "[Other]\r\nKeep=1\r\n[Pages]\r\nList=other.txt\r\nRecentDays=2\r\n";

} // namespace

class tst_SessionPagesKept : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesSectionKept_data();
    void pagesSectionKept();
};

void tst_SessionPagesKept::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_SessionPagesKept::pagesSectionKept_data()
{
    QTest::addColumn<QByteArray>("opened"); // the file loaded; empty: File > New instead
    QTest::addColumn<QString>("target"); // the file saved to; the default session: quit
    QTest::addColumn<QByteArray>("before"); // the target before; empty: none
    QTest::addColumn<QByteArray>("after"); // the target after
    QTest::addColumn<int>("days"); // the days the windows use afterwards

    QTest::newRow("Save into its own file")
        << kMine << QStringLiteral("mine.qvr") << QByteArray() << kMineSaved << 30;
    QTest::newRow("Save As a new file")
        << kMine << QStringLiteral("new.qvr") << QByteArray() << kProfile + kMinePages << 30;
    QTest::newRow("Save As over a file with pages of its own")
        << kMine << QStringLiteral("other.qvr") << kOther
        << "[Other]\r\nKeep=1\r\n[Pages]\r\nRecentDays=30\r\nSitemap=http://site.example/"
           "map.xml\r\n"
            + kProfile
        << 30;
    QTest::newRow("quit, then start again")
        << kMine << kDefault << QByteArray() << kProfile + kMinePages << 30;
    QTest::newRow("quit over a default session's pages")
        << kMine << kDefault << kOther
        << "[Other]\r\nKeep=1\r\n[Pages]\r\nRecentDays=30\r\nSitemap=http://site.example/"
           "map.xml\r\n"
            + kProfile
        << 30;
    // An older session has no pages: the one saved from it has none either, not the target's.
    const QByteArray older = "[Web Site Info]\r\nTitle=Mine\r\nURL=http://site.example/\r\n";
    QTest::newRow("older session, Save As over a file with pages")
        << older << QStringLiteral("other.qvr") << kOther
        << "[Other]\r\nKeep=1\r\n[Pages]\r\n" + kProfile << 7;
    QTest::newRow("older session, quit over a default session's pages")
        << older << kDefault << kOther << "[Other]\r\nKeep=1\r\n[Pages]\r\n" + kProfile << 7;
    QTest::newRow("older session, quit: every byte but the profile's stays")
        << older << kDefault << QByteArray("[Notes]\r\nA=1\r\n") << "[Notes]\r\nA=1\r\n" + kProfile
        << 7;
    // File > New leaves the pages of the session before, as it leaves its profile.
    QTest::newRow("new session, quit over a default session's pages")
        << QByteArray() << kDefault << kOther << "[Other]\r\nKeep=1\r\n[Pages]\r\n" + kNewProfile
        << 7;
}

void tst_SessionPagesKept::pagesSectionKept()
{
    QFETCH(QByteArray, opened);
    QFETCH(QString, target);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, days);

    MainWindowKit kit;
    kit.writeEngines(2);
    const QString mine = kit.dir.filePath(QStringLiteral("mine.qvr"));
    if (!opened.isEmpty())
        QVERIFY(Fixtures::writeBytes(mine, opened));
    const bool quit = target == kDefault;
    const QString path = quit ? kit.data + kDefault : kit.dir.filePath(target);
    if (!before.isEmpty())
        QVERIFY(Fixtures::writeBytes(path, before));
    else if (path != mine)
        QFile::remove(path);
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);

    log.fileAnswers = {mine};
    kit.find<QAction>(opened.isEmpty() ? QStringLiteral("mnuFileItems_0")
                                       : QStringLiteral("mnuFileItems_1"))
        ->trigger();
    QCOMPARE(SitePages::recentDays(kit.core()), opened.contains("RecentDays") ? 30 : 7);
    const bool replaced = !quit && QFile::exists(path);
    kit.find<QLineEdit>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Changed"));
    if (quit) {
        QVERIFY(kit.window()->close());
    } else {
        log.fileAnswers = {path};
        kit.find<QAction>(QStringLiteral("mnuFileItems_2"))->trigger();
    }
    QCOMPARE(Fixtures::readBytes(path), after);
    if (path != mine)
        QCOMPARE(Fixtures::readBytes(mine), opened);

    if (quit) {
        // The next start reads the default session the unload step wrote.
        kit.startup.reset();
        QCOMPARE(kit.start(), std::nullopt);
        QCOMPARE(kit.find<QLineEdit>(QStringLiteral("txtTitle"))->text(),
                 QStringLiteral("Changed"));
    }
    QCOMPARE(SitePages::recentDays(kit.core()), days);
    // Only the question whether to replace the file.
    QCOMPARE(log.boxes.size(), replaced ? 1 : 0);
}

QTEST_MAIN(tst_SessionPagesKept)
#include "tst_SessionPagesKept.moc"
