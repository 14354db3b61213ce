/*
 * Drives EngineDataUpdate through its public calls and watches three things: the files in a
 * temporary data directory, the requests a loopback server receives, and the texts the window
 * would show. Each test sets the server's answers first, then starts the update and lets the event
 * loop run until a label or the button caption shows the end. The old files written in init() are
 * the yardstick: an update that does not finish must leave them byte for byte. Timing matters in
 * the closing and busy tests, which hold an answer back or step in from the client's finished
 * signal.
 */
#include "Fixtures.h"
#include "LoopbackServer.h"
#include "UpdateTestKit.h"

#include "core/Inet.h"
#include "update/EngineDataUpdate.h"
#include "update/UpdateSource.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace UpdateTestKit;

// The engine data update against a loopback server: which files are written and what the
// window is told, for complete, failed, cancelled and overlapping updates (refused files are in
// tst_UpdateRefusals).
class tst_EngineDataUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void windowBeforeTheUpdate();
    void handedClientKeepsItsSettings();
    void fullUpdatePutsTheSetInPlaceAtTheEnd();
    void failedRequest_data();
    void failedRequest();
    void serverDown();
    void timeOut();
    void writeFailureKeepsCancel();
    void closingWhileWaiting_data();
    void closingWhileWaiting();
    void closingWhileTheBodyIsRead_data();
    void closingWhileTheBodyIsRead();
    void buttonAfterTheEnd();
    void busyWhileATransferRuns();
    void busyWhileTheBodyIsRead();
    void downloadedBytes_data();
    void downloadedBytes();
    void againAfterAnError();

private:
    QString dataFile(const QString &name) const { return m_data->filePath(name); }
    void answerAll(const QByteArray &engines, const QByteArray &requests,
                   const QByteArray &categories);
    std::unique_ptr<EngineDataUpdate> makeUpdate(const QUrl &base);
    std::unique_ptr<EngineDataUpdate> makeUpdate()
    {
        return makeUpdate(QUrl(m_server->url(QString())));
    }
    void verifyOldFiles(bool engines, bool requests, bool categories);

    // Both are made anew for each test, so request counts start at 0 and no file or answer carries
    // over from the test before.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<LoopbackServer> m_server;
};

void tst_EngineDataUpdate::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->isListening());
    // Old contents have to be there before the update starts, or "nothing was replaced" could not
    // be told from "nothing was written".
    QVERIFY(writeOldFiles(m_data->path() + u'/'));
}

void tst_EngineDataUpdate::cleanup()
{
    // The server goes first, while the data directory still exists.
    m_server.reset();
    m_data.reset();
}

void tst_EngineDataUpdate::answerAll(const QByteArray &engines, const QByteArray &requests,
                                     const QByteArray &categories)
{
    // The member function hides the free function of the same name, so the call has to name its
    // namespace.
    UpdateTestKit::answerAll(*m_server, engines, requests, categories);
}

std::unique_ptr<EngineDataUpdate> tst_EngineDataUpdate::makeUpdate(const QUrl &base)
{
    return std::make_unique<EngineDataUpdate>(base, m_data->path());
}

// The flags choose which files must still hold their old contents. A failed QCOMPARE returns from
// this helper only: the calling test is marked as failed but runs on.
void tst_EngineDataUpdate::verifyOldFiles(bool engines, bool requests, bool categories)
{
    if (engines)
        QCOMPARE(readAll(dataFile("engqvr.dat")), kOldEngines);
    if (requests)
        QCOMPARE(readAll(dataFile("catqvr.dat")), kOldRequests);
    if (categories)
        QCOMPARE(readAll(dataFile("category.qvr")), kOldCategories);
}

void tst_EngineDataUpdate::windowBeforeTheUpdate()
{
    // Only the constructor has run here, so these are the texts a window can show before
    // updateEngineData() is called.
    auto update = makeUpdate();
    QCOMPARE(update->label1Text(),
             QStringLiteral("Please wait while updating your engine data ....."));
    QCOMPARE(update->label2Text(), QStringLiteral("Connecting to host: 127.0.0.1 ....."));
    QVERIFY(update->isLabel2Visible());
    QCOMPARE(update->buttonCaption(), QStringLiteral("&Cancel"));
    QCOMPARE(update->nUpdateStep(), 0);
    QVERIFY(!update->isClosed());
    // The update's own client: default connection settings, 60 seconds.
    QCOMPARE(update->client().AccessType(), int(Inet::icUseDefault));
    QCOMPARE(update->client().RequestTimeout(), 60);
}

// A client set up by its owner is used as it is: its connection settings and time-out stay.
void tst_EngineDataUpdate::handedClientKeepsItsSettings()
{
    answerAll(kNewEngines, "requests", "categories");
    // Declared before the update, so it is destroyed after it; the update works on this object
    // itself, as the address comparison below shows.
    Inet client;
    client.setAccessType(Inet::icDirect);
    client.setRequestTimeout(7);
    EngineDataUpdate update(QUrl(m_server->url(QString())), m_data->path(), &client);
    QCOMPARE(&update.client(), &client);
    update.updateEngineData();
    QTRY_COMPARE(update.label1Text(), EngineDataUpdate::successMessage());
    QCOMPARE(client.AccessType(), int(Inet::icDirect));
    QCOMPARE(client.RequestTimeout(), 7);
    QCOMPARE(readAll(dataFile("category.qvr")), QByteArray("categories\r\n"));
}

void tst_EngineDataUpdate::fullUpdatePutsTheSetInPlaceAtTheEnd()
{
    answerAll(kNewEngines, "[New]\r\nOther=2", "Arts\r\nBusiness");
    auto update = makeUpdate();

    // What was on disk when each request arrived: nothing is replaced before the last file is in.
    QStringList seen;
    // The disk is read at the moment a request arrives, which is the only time a file replaced too
    // early would show. Each entry is the path followed by the state of the first two files, such
    // as "<path> old old".
    connect(m_server.get(), &LoopbackServer::requestReceived, this, [&] {
        seen << QString::fromLatin1(
            m_server->lastRequest().path() + ' '
            + (readAll(dataFile("engqvr.dat")) == kOldEngines ? "old" : "new")
            + (readAll(dataFile("catqvr.dat")) == kOldRequests ? " old" : " new"));
    });
    QStringList label2Texts;
    // The changed signal can come several times with the same text, so a text is noted only when
    // it differs from the last one. The list then shows the states label 2 went through, including
    // those gone by the time the update ends.
    connect(update.get(), &EngineDataUpdate::changed, this, [&] {
        if (label2Texts.isEmpty() || label2Texts.last() != update->label2Text())
            label2Texts << update->label2Text();
    });

    update->updateEngineData();
    QTRY_COMPARE(update->label1Text(), EngineDataUpdate::successMessage());

    // Even the third request has to find both earlier files old, although their bodies have
    // already been received by then.
    QCOMPARE(seen,
             (QStringList {QString::fromLatin1(kEnginePath) + " old old",
                           QString::fromLatin1(kRequestPath) + " old old",
                           QString::fromLatin1(kCategoryPath) + " old old"}));
    QCOMPARE(readAll(dataFile("engqvr.dat")), kNewEngines + "\r\n");
    QCOMPARE(readAll(dataFile("catqvr.dat")), QByteArray("[New]\r\nOther=2\r\n"));
    QCOMPARE(readAll(dataFile("category.qvr")), QByteArray("Arts\r\nBusiness\r\n"));
    QCOMPARE(update->buttonCaption(), QStringLiteral("Close"));
    QCOMPARE(update->label2Text(), QString());
    QVERIFY(!update->isLabel2Visible());
    // The step stays at the last file, 2, after success; it does not move on to 3.
    QCOMPARE(update->nUpdateStep(), 2);
    QVERIFY(label2Texts.contains(QStringLiteral("Connecting to host: 127.0.0.1 ")));
    QVERIFY(label2Texts.contains(QStringLiteral("Retrieving data from: 127.0.0.1")));
    for (const auto &request : m_server->requests())
        QCOMPARE(request.method, QByteArray("GET"));
}

void tst_EngineDataUpdate::failedRequest_data()
{
    using Answer = LoopbackServer::Answer;
    // The column type must be the one QFETCH names in the test; Answer is just an alias for
    // LoopbackServer::Answer.
    QTest::addColumn<Answer>("answer");

    // The body would pass as data, so only the status can make this request fail.
    QTest::newRow("500 with a data-like body") << Answer::withStatus(500, "Arts\r\nBusiness");
    QTest::newRow("connection reset") << Answer::resetBeforeHeaders();
    QTest::newRow("cut off body") << Answer::closeMidBody(5000, "[Engine]\r\n");
}

void tst_EngineDataUpdate::failedRequest()
{
    QFETCH(LoopbackServer::Answer, answer);

    // The second file fails: all three keep what they held.
    answerAll(kNewEngines, "requests", "categories");
    m_server->setAnswer(kRequestPath, answer);
    auto update = makeUpdate();
    update->updateEngineData();
    // A request that fails ends with the caption "Close" and label 2 hidden. A refused body or a
    // failed write keeps "&Cancel" and label 2 visible instead, so the caption tells the two kinds
    // of error apart.
    QTRY_COMPARE(update->buttonCaption(), QStringLiteral("Close"));

    QCOMPARE(update->label1Text(), EngineDataUpdate::errorMessage());
    QVERIFY(!update->isLabel2Visible());
    verifyOldFiles(true, true, true);
    // The network layer may resend a request whose connection was reset; the third file is
    // never asked for.
    for (const auto &request : m_server->requests())
        QVERIFY(request.path() != kCategoryPath);
    QVERIFY(!update->failureReason().isEmpty());
}

void tst_EngineDataUpdate::serverDown()
{
    QString base;
    {
        // The server lives only in this block: its address is taken while it listens, and by the
        // time the update asks, nothing answers there.
        LoopbackServer gone;
        QVERIFY(gone.isListening());
        base = gone.url(QString());
    }
    auto update = makeUpdate(QUrl(base));
    update->updateEngineData();
    QTRY_COMPARE(update->buttonCaption(), QStringLiteral("Close"));
    QCOMPARE(update->label1Text(), EngineDataUpdate::errorMessage());
    QVERIFY(!update->isLabel2Visible());
    verifyOldFiles(true, true, true);
}

void tst_EngineDataUpdate::timeOut()
{
    m_server->setAnswer(kEnginePath, LoopbackServer::Answer::hang());
    auto update = makeUpdate();
    // One second instead of the default 60. The wait below is given 10 seconds because the usual 5
    // of QTRY_COMPARE would leave little room on a slow machine.
    update->client().setRequestTimeout(1);
    update->updateEngineData();
    QTRY_COMPARE_WITH_TIMEOUT(update->buttonCaption(), QStringLiteral("Close"), 10000);
    QCOMPARE(update->label1Text(), EngineDataUpdate::errorMessage());
    QVERIFY(!update->isLabel2Visible());
    verifyOldFiles(true, true, true);
}

void tst_EngineDataUpdate::writeFailureKeepsCancel()
{
    answerAll(kNewEngines, "requests", "categories");
    // A data directory that does not exist: the file cannot be written.
    EngineDataUpdate update(QUrl(m_server->url(QString())),
                            m_data->filePath(QStringLiteral("missing/folder")));
    update.updateEngineData();
    // Both sides are evaluated again on each try, so the reason may still be empty when the
    // waiting starts. This error is the one shown with its reason on a second line.
    QTRY_COMPARE(update.label1Text(),
                 EngineDataUpdate::errorMessage() + u'\n' + update.failureReason());
    QCOMPARE(update.buttonCaption(), QStringLiteral("&Cancel"));
    QCOMPARE(update.label2Text(), QString());
    QVERIFY(update.isLabel2Visible());
    // The set is written once all three are in.
    QCOMPARE(m_server->requestCount(), 3);
    QVERIFY(update.failureReason().contains(QStringLiteral("could not be written")));
}

void tst_EngineDataUpdate::closingWhileWaiting_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Cancel button") << true;
    QTest::newRow("window closed") << false;
}

void tst_EngineDataUpdate::closingWhileWaiting()
{
    QFETCH(bool, byButton);

    // The first file arrives late, after the window has gone.
    answerAll(kNewEngines, "requests", "categories");
    // This replaces the first of the answers just set: the server has the request but keeps its
    // answer until releaseHeld().
    m_server->setAnswer(kEnginePath,
                        LoopbackServer::Answer::ok(kNewEngines, "text/plain").heldBack());
    auto update = makeUpdate();
    QSignalSpy closeRequested(update.get(), &EngineDataUpdate::closeRequested);
    update->updateEngineData();
    // Without this wait the window could close before the request has reached the server, and the
    // count of 1 below would not be certain.
    QVERIFY(m_server->waitForRequests(1));

    if (byButton)
        update->pressButton();
    else
        update->windowClosed();

    QVERIFY(update->isClosed());
    // The button asks the window to close, so the signal comes once. When the window has closed by
    // itself there is nothing left to ask for, and no signal may come.
    QCOMPARE(closeRequested.size(), byButton ? 1 : 0);
    if (byButton)
        QVERIFY(!update->isLabel2Visible());
    // Checked before the event loop runs again: closing has to stop the transfer at once, not at
    // some later turn.
    QVERIFY(!update->client().StillExecuting());
    // The client has let go of the connection the late answer would come over.
    m_server->releaseHeld();
    QTRY_COMPARE(m_server->inFlight(), 0);
    // The server being done does not mean that the client's side has run; whatever is still queued
    // gets its turn before the files are compared.
    Fixtures::flushPostedEvents();
    verifyOldFiles(true, true, true);
    QCOMPARE(m_server->requestCount(), 1);

    // A closed update starts nothing more.
    update->updateEngineData();
    QVERIFY(!update->client().StillExecuting());
    QCOMPARE(update->label1Text(), EngineDataUpdate::waitMessage());
}

void tst_EngineDataUpdate::closingWhileTheBodyIsRead_data()
{
    closingWhileWaiting_data();
}

void tst_EngineDataUpdate::closingWhileTheBodyIsRead()
{
    QFETCH(bool, byButton);

    // The first file is complete and is being read piece by piece when the window closes.
    answerAll(QByteArray(10 * 1024, 'e'), "requests", "categories");
    auto update = makeUpdate();
    // Connected after the update's own handler: runs once the first piece has been read.
    connect(&update->client(), &Inet::finished, this, [&](const RequestResult &result) {
        if (!result.completed)
            return;
        if (byButton)
            update->pressButton();
        else
            update->windowClosed();
    });
    update->updateEngineData();
    QTRY_VERIFY(update->isClosed());
    // Enough turns to read the rest and write it, were the reading still going on.
    Fixtures::flushPostedEvents();

    verifyOldFiles(true, true, true);
    // The second file would be asked for once the first had been read through, so a count of 1
    // shows that the sequence stopped.
    QCOMPARE(m_server->requestCount(), 1);
}

void tst_EngineDataUpdate::buttonAfterTheEnd()
{
    answerAll(kNewEngines, "requests", "categories");
    auto update = makeUpdate();
    QSignalSpy closeRequested(update.get(), &EngineDataUpdate::closeRequested);
    update->updateEngineData();
    QTRY_COMPARE(update->buttonCaption(), QStringLiteral("Close"));

    // The same button as for cancelling, now with the caption "Close": it still asks the window to
    // close once, and the files already in place stay.
    update->pressButton();
    QCOMPARE(closeRequested.size(), 1);
    QVERIFY(update->isClosed());
    QCOMPARE(readAll(dataFile("category.qvr")), QByteArray("categories\r\n"));
}

void tst_EngineDataUpdate::busyWhileATransferRuns()
{
    answerAll(kNewEngines, "requests", "categories");
    m_server->setAnswer(kEnginePath,
                        LoopbackServer::Answer::ok(kNewEngines, "text/plain").heldBack());
    auto update = makeUpdate();
    update->updateEngineData();
    QVERIFY(m_server->waitForRequests(1));

    // The second call, made during the transfer, changes the message and hides label 2, but leaves
    // the caption and the running transfer alone.
    update->updateEngineData();
    QCOMPARE(update->label1Text(), EngineDataUpdate::busyMessage());
    QVERIFY(!update->isLabel2Visible());
    QCOMPARE(update->buttonCaption(), QStringLiteral("&Cancel"));
    // Exactly one answer was waiting; a second request for the same file would have been held back
    // as well and made this 2.
    QCOMPARE(m_server->releaseHeld(), 1);

    // The running transfer goes on and finishes the update, without starting over.
    QTRY_COMPARE(update->label1Text(), EngineDataUpdate::successMessage());
    QCOMPARE(m_server->requestCount(), 3);
    QCOMPARE(readAll(dataFile("engqvr.dat")), kNewEngines + "\r\n");
    QCOMPARE(readAll(dataFile("category.qvr")), QByteArray("categories\r\n"));
}

void tst_EngineDataUpdate::busyWhileTheBodyIsRead()
{
    // The client is idle once the answer is complete, but its body is still being read.
    const QByteArray engines =
        "\"Big\",\"\",\"\",\"\",\"GET\",\"\"," + QByteArray(5000, 'e') + "\r\nEND,,,,,,";
    answerAll(engines, "requests", "categories");
    auto update = makeUpdate();
    bool askedAgain = false;
    QString labelAfterSecondAsk;
    connect(&update->client(), &Inet::finished, this, [&](const RequestResult &result) {
        // The signal comes for each of the three files, so the flag limits the second call to the
        // first of them.
        if (result.completed && !askedAgain) {
            askedAgain = true;
            update->updateEngineData();
            // Read at once: on loopback the rest of the update may be over within one wait.
            labelAfterSecondAsk = update->label1Text();
        }
    });
    update->updateEngineData();
    QTRY_VERIFY(askedAgain);
    QCOMPARE(labelAfterSecondAsk, EngineDataUpdate::busyMessage());

    QTRY_COMPARE(update->label1Text(), EngineDataUpdate::successMessage());
    QCOMPARE(m_server->requestCount(), 3);
    QCOMPARE(readAll(dataFile("engqvr.dat")), engines + "\r\n");
}

void tst_EngineDataUpdate::downloadedBytes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("written");

    // Spaces where the 1024-byte pieces meet.
    QByteArray acrossPieces = QByteArray(1020, 'a') + QByteArray(8, ' ') + QByteArray(1018, 'b')
        + QByteArray(3, ' ') + "c";
    QTest::newRow("spaces across piece boundaries") << acrossPieces << acrossPieces + "\r\n";
    // The first space is byte 1023, the last of piece one; the second is byte 2048, the first of
    // piece three.
    QByteArray spaceAtBoundary = QByteArray(1023, 'x') + ' ' + QByteArray(1024, 'y') + ' ' + 'z';
    QTest::newRow("space as last byte of a piece") << spaceAtBoundary << spaceAtBoundary + "\r\n";
    QTest::newRow("leading and trailing spaces trimmed")
        << QByteArray("   Arts  Music   ") << QByteArray("Arts  Music\r\n");
    // Of the 3004 bytes, the first piece and the last are nothing but spaces; "core" starts at
    // byte 1500, in the second. Trimming has to work across whole pieces, not just at the edge of
    // one.
    QByteArray padded = QByteArray(1500, ' ') + "core" + QByteArray(1500, ' ');
    QTest::newRow("trim over several pieces") << padded << QByteArray("core\r\n");
    // The outer spaces go, but the tab and the line end stay. The added line end follows the one
    // already there, so the file ends in two.
    QTest::newRow("only spaces are trimmed")
        << QByteArray(" \tArts\r\nMusic\r\n ") << QByteArray("\tArts\r\nMusic\r\n\r\n");
    // A lone 0xE9, the pair 0xC3 0xA9 and a control byte: decoding the body as text and encoding
    // it again could change at least one of them.
    QTest::newRow("bytes kept as they came")
        << QByteArray("Caf\xe9 \xc3\xa9\r\n\x01") << QByteArray("Caf\xe9 \xc3\xa9\r\n\x01\r\n");
    // The body ends exactly where the piece does, so reading has to stop cleanly with nothing left
    // for a second piece.
    QTest::newRow("exactly one piece") << QByteArray(1024, 'q') << QByteArray(1024, 'q') + "\r\n";
}

void tst_EngineDataUpdate::downloadedBytes()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, written);

    // The rows are served as the second file, whose rules accept free text; the engine data file
    // would need records and an END.
    answerAll(kNewEngines, body, "categories");
    auto update = makeUpdate();
    update->updateEngineData();
    QTRY_COMPARE(update->label1Text(), EngineDataUpdate::successMessage());
    QCOMPARE(readAll(dataFile("catqvr.dat")), written);
}

void tst_EngineDataUpdate::againAfterAnError()
{
    answerAll(kNewEngines, "requests", "categories");
    m_server->setAnswer(kRequestPath, LoopbackServer::Answer::withStatus(500));
    auto update = makeUpdate();
    update->updateEngineData();
    QTRY_COMPARE(update->buttonCaption(), QStringLiteral("Close"));

    // Asked again while the window is still open: starts from step 0.
    m_server->setAnswer(kRequestPath, LoopbackServer::Answer::ok("requests", "text/plain"));
    update->updateEngineData();
    // Read straight after the call, before the event loop can deliver an answer, so this is the
    // state the restart itself sets.
    QCOMPARE(update->nUpdateStep(), 0);
    QCOMPARE(update->buttonCaption(), QStringLiteral("&Cancel"));
    QTRY_COMPARE(update->label1Text(), EngineDataUpdate::successMessage());
    // Two requests in the first run, which stopped at the second file, and three in the second
    // run: the first file is fetched again, not kept from before.
    QCOMPARE(m_server->requestCount(), 5);
    QCOMPARE(readAll(dataFile("catqvr.dat")), QByteArray("requests\r\n"));
}

QTEST_GUILESS_MAIN(tst_EngineDataUpdate)
#include "tst_EngineDataUpdate.moc"
