// The hand-over between a later start and the running program: what is
// accepted on the socket, and what comes of a peer that does not play by it.
#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <future>

namespace {
QByteArray number(quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    return QByteArray(raw, 4);
}

// A message built by hand, so the decoder meets what no encoder would write.
QByteArray message(const QList<QByteArray> &paths, quint32 count, const QByteArray &head = "TLVO")
{
    QByteArray bytes = head + number(count);
    for (const QByteArray &path : paths)
        bytes += number(quint32(path.size())) + path;
    return bytes;
}

// Sends raw bytes as a peer would and waits until the program answers or drops it.
QByteArray sendRaw(const QString &server, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(10000))
        return "no connection";
    socket.write(bytes);
    socket.waitForBytesWritten(10000);
    QByteArray reply;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(10000))
        reply += socket.readAll();
    return reply + socket.readAll();
}
// A later start played by the test: sends a good list, reads the answer,
// then does what `after` says: "confirm", "confirm in pieces", "hang up",
// "stay silent" (until the program drops it), "garbage".
QByteArray scriptedSender(const QString &server, const QStringList &paths, const QString &after)
{
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(10000))
        return "no connection";
    socket.write(*encodeFileList(paths));
    socket.waitForBytesWritten(10000);
    QByteArray reply;
    while (reply.size() < 2 && socket.waitForReadyRead(10000))
        reply += socket.read(2 - reply.size());
    const auto send = [&](const QByteArray &bytes) {
        socket.write(bytes);
        socket.waitForBytesWritten(10000);
    };
    if (after == QLatin1String("confirm")) {
        send("GO");
    } else if (after == QLatin1String("confirm in pieces")) {
        send("G");
        QThread::msleep(200);
        send("O");
    } else if (after == QLatin1String("garbage")) {
        send("NO");
    } else if (after == QLatin1String("stay silent")) {
        // The program hangs up on a peer that keeps it waiting.
        while (socket.state() == QLocalSocket::ConnectedState)
            socket.waitForReadyRead(20000);
        return reply;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(10000);
    return reply;
}

// Runs `job` beside the test's event loop and keeps the loop turning
// `settleMs` longer, so what the program does late is seen too.
template<typename Job>
auto besideEventLoop(Job job, int settleMs = 300)
{
    auto running = std::async(std::launch::async, job);
    while (running.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return running.get();
}
} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void encodeKeepsWithinLimits();
    void handOverReachesRunningProgram();
    void newDocumentRequest_data();
    void newDocumentRequest();
    void newDocumentReachesRunningProgram_data();
    void newDocumentReachesRunningProgram();
    void listenerOpensOnlyWhatTheSenderConfirms_data();
    void listenerOpensOnlyWhatTheSenderConfirms();
    void senderConfirmsOnlyInTime_data();
    void senderConfirmsOnlyInTime();
    void badPeersChangeNothing_data();
    void badPeersChangeNothing();
    void nobodyListening();
    void silentListenerIsGivenUp();
    void staleSocketIsTakenOver();
};

void SingleInstanceTest::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("paths");

    const QByteArray a = "/home/u/a.TLO";
    const QByteArray b = "/home/u/b c.tlo";
    QTest::newRow("two paths") << message({a, b}, 2) << true << QStringList{QString(a), QString(b)};
    QTest::newRow("no path") << message({}, 0) << true << QStringList{};
    QTest::newRow("Malayalam name")
        << message({QString::fromUtf8("/home/u/\u0d15\u0d24.TLO").toUtf8()}, 1) << true
        << QStringList{QString::fromUtf8("/home/u/\u0d15\u0d24.TLO")};
    QTest::newRow("longest path") << message({"/" + QByteArray(HandOverLimits::maxPathBytes - 1, 'x')}, 1)
                                  << true << QStringList{"/" + QString(HandOverLimits::maxPathBytes - 1, 'x')};

    QTest::newRow("empty") << QByteArray() << false << QStringList{};
    QTest::newRow("wrong head") << message({a}, 1, "TLVX") << false << QStringList{};
    QTest::newRow("fewer paths than counted") << message({a}, 2) << false << QStringList{};
    QTest::newRow("more paths than counted") << message({a, b}, 1) << false << QStringList{};
    QTest::newRow("cut short") << message({a}, 1).chopped(3) << false << QStringList{};
    QTest::newRow("length beyond the end") << QByteArray("TLVO" + number(1) + number(0xFFFFFFFF) + a)
                                           << false << QStringList{};
    QTest::newRow("empty path") << message({""}, 1) << false << QStringList{};
    QTest::newRow("relative path") << message({"notes/a.TLO"}, 1) << false << QStringList{};
    QTest::newRow("an option, not a path") << message({"--convert-to"}, 1) << false << QStringList{};
    QTest::newRow("NUL inside") << message({QByteArray("/a\0/b", 5)}, 1) << false << QStringList{};
    QTest::newRow("broken UTF-8") << message({"/home/\xff\xfe.TLO"}, 1) << false << QStringList{};
    QTest::newRow("path too long") << message({"/" + QByteArray(HandOverLimits::maxPathBytes, 'x')}, 1)
                                   << false << QStringList{};
    QTest::newRow("too many paths counted") << message({}, HandOverLimits::maxFiles + 1) << false
                                            << QStringList{};
    QList<QByteArray> many;
    for (int i = 0; i < 200; ++i)
        many << "/" + QByteArray(2000, 'm');
    QTest::newRow("whole list too long") << message(many, 200) << false << QStringList{};
}

void SingleInstanceTest::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QStringList, paths);
    const std::optional<QStringList> decoded = decodeFileList(bytes);
    QCOMPARE(decoded.has_value(), accepted);
    if (accepted) {
        QCOMPARE(*decoded, paths);
        QCOMPARE(encodeFileList(paths), std::optional<QByteArray>(bytes));
    }
}

void SingleInstanceTest::encodeKeepsWithinLimits()
{
    QStringList tooMany;
    for (int i = 0; i <= HandOverLimits::maxFiles; ++i)
        tooMany << "/f";
    QVERIFY(!encodeFileList(tooMany));
    QVERIFY(!encodeFileList({"/" + QString(HandOverLimits::maxPathBytes, 'x')}));
    QVERIFY(encodeFileList(tooMany.mid(1)));
}

void SingleInstanceTest::handOverReachesRunningProgram()
{
    QTemporaryDir dir;
    const QString server = dir.filePath("s");
    SingleInstance running(server);
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::filesReceived);

    // The socket is for this user alone.
    QCOMPARE(QFile::permissions(server) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup
                                           | QFile::WriteGroup),
             QFileDevice::Permissions());
    // A second program cannot take the name while the first one answers.
    SingleInstance second(server);
    QVERIFY(!second.listen());

    const QStringList files{"/tmp/one.TLO", "/tmp/two.TLO"};
    // The later start waits for its answer, so it runs beside this event loop.
    auto later = std::async(std::launch::async, [&] { return SingleInstance(server).handOver(files); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 20000);
    QCOMPARE(received.at(0).at(0).toStringList(), files);
    QVERIFY(later.get());
}

// The desktop's "New Document" travels as a list of its own kind, under
// the checks of a plain list; a plain list never asks for a new window.
void SingleInstanceTest::newDocumentRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("newDocument");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("new document alone") << message({}, 0, "TLVN") << true << true << QStringList{};
    QTest::newRow("new document and a file") << message({"/home/u/a.TLO"}, 1, "TLVN") << true << true
                                             << QStringList{"/home/u/a.TLO"};
    QTest::newRow("plain list") << message({"/home/u/a.TLO"}, 1) << true << false << QStringList{"/home/u/a.TLO"};
    QTest::newRow("relative path") << message({"a.TLO"}, 1, "TLVN") << false << false << QStringList{};
    QTest::newRow("count too high") << message({}, HandOverLimits::maxFiles + 1, "TLVN") << false << false
                                    << QStringList{};
    QTest::newRow("cut short") << message({"/a"}, 1, "TLVN").chopped(1) << false << false << QStringList{};
    QTest::newRow("head half of each") << message({}, 0, "TLVX") << false << false << QStringList{};
    QTest::newRow("lower case") << message({}, 0, "tlvn") << false << false << QStringList{};
}

void SingleInstanceTest::newDocumentRequest()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(bool, newDocument);
    QFETCH(QStringList, paths);
    const std::optional<HandOverRequest> decoded = decodeHandOver(bytes);
    QCOMPARE(decoded.has_value(), accepted);
    if (!accepted) {
        QVERIFY(!decodeFileList(bytes));
        return;
    }
    QCOMPARE(decoded->newDocument, newDocument);
    QCOMPARE(decoded->paths, paths);
    QCOMPARE(encodeHandOver(*decoded), std::optional<QByteArray>(bytes));
    // The older reading of a list takes only plain lists.
    QCOMPARE(decodeFileList(bytes).has_value(), !newDocument);
}

void SingleInstanceTest::newDocumentReachesRunningProgram_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("newDocument");
    QTest::newRow("new document") << QStringList{} << true;
    QTest::newRow("new document and a file") << QStringList{"/tmp/one.TLO"} << true;
    QTest::newRow("files only") << QStringList{"/tmp/one.TLO"} << false;
}

void SingleInstanceTest::newDocumentReachesRunningProgram()
{
    QFETCH(QStringList, files);
    QFETCH(bool, newDocument);
    QTemporaryDir dir;
    const QString server = dir.filePath("s");
    SingleInstance running(server);
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::filesReceived);
    QSignalSpy asked(&running, &SingleInstance::newDocumentRequested);
    auto later = std::async(std::launch::async, [&] { return SingleInstance(server).handOver(files, newDocument); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 20000);
    QVERIFY(later.get());
    QCOMPARE(received.at(0).at(0).toStringList(), files);
    QCOMPARE(asked.size(), newDocument ? 1 : 0);
}

void SingleInstanceTest::listenerOpensOnlyWhatTheSenderConfirms_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("opened");
    QTest::newRow("confirms") << "confirm" << 1;
    QTest::newRow("confirms a byte at a time") << "confirm in pieces" << 1;
    QTest::newRow("hangs up without confirming") << "hang up" << 0;
    QTest::newRow("never confirms, stays connected") << "stay silent" << 0;
    QTest::newRow("answers with garbage") << "garbage" << 0;
}

// The running program acts on a list only once the later start has said it
// is still waiting: a start that gave up opens the files itself.
void SingleInstanceTest::listenerOpensOnlyWhatTheSenderConfirms()
{
    QFETCH(QString, after);
    QFETCH(int, opened);
    QTemporaryDir dir;
    const QString server = dir.filePath("s");
    SingleInstance running(server);
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::filesReceived);

    const QStringList files{"/tmp/one.TLO"};
    const QByteArray reply = besideEventLoop([&] { return scriptedSender(server, files, after); });
    QCOMPARE(reply, QByteArray("OK"));
    QCOMPARE(received.size(), opened);
    if (opened)
        QCOMPARE(received.at(0).at(0).toStringList(), files);
}

void SingleInstanceTest::senderConfirmsOnlyInTime_data()
{
    QTest::addColumn<int>("answerAfterMs");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("answer in time") << 0 << QByteArray("OK") << true;
    QTest::newRow("answer a byte at a time") << -1 << QByteArray("OK") << true;
    QTest::newRow("answer after the deadline") << HandOverLimits::answerMs + 500 << QByteArray("OK") << false;
    QTest::newRow("wrong answer") << 0 << QByteArray("NO") << false;
}

// A running program played by the test: the later start confirms an answer
// that came in time, and runs by itself, unconfirmed, when it came late.
void SingleInstanceTest::senderConfirmsOnlyInTime()
{
    QFETCH(int, answerAfterMs);
    QFETCH(QByteArray, answer);
    QFETCH(bool, handedOver);
    QTemporaryDir dir;
    const QString server = dir.filePath("s");
    QLocalServer listener;
    QVERIFY(listener.listen(server));
    auto later = std::async(std::launch::async, [&] { return SingleInstance(server).handOver({"/a.TLO"}); });
    QVERIFY(listener.waitForNewConnection(10000));
    QLocalSocket *peer = listener.nextPendingConnection();
    const QByteArray list = *encodeFileList({"/a.TLO"});
    QByteArray got;
    while (got.size() < list.size() && peer->waitForReadyRead(10000))
        got += peer->readAll();
    QCOMPARE(got, list);
    if (answerAfterMs > 0)
        QTest::qSleep(answerAfterMs);
    if (answerAfterMs < 0) {
        peer->write(answer.left(1));
        peer->waitForBytesWritten(10000);
        QTest::qSleep(100);
        peer->write(answer.mid(1));
    } else {
        peer->write(answer);
    }
    peer->waitForBytesWritten(10000);
    QCOMPARE(later.get(), handedOver);
    // What the later start sent after the answer, up to its hang-up.
    QByteArray confirmation;
    while (peer->state() == QLocalSocket::ConnectedState && peer->waitForReadyRead(10000))
        confirmation += peer->readAll();
    confirmation += peer->readAll();
    QCOMPARE(confirmation, handedOver ? QByteArray("GO") : QByteArray());
}

void SingleInstanceTest::badPeersChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << QByteArray("\x01\x02garbage\n;rm -rf ~\n", 20);
    QTest::newRow("a megabyte of paths")
        << message(QList<QByteArray>(HandOverLimits::maxFiles, "/" + QByteArray(1023, 'p')),
                   HandOverLimits::maxFiles);
    QTest::newRow("a megabyte of anything") << QByteArray(1 << 20, 'z');
    QTest::newRow("relative path") << message({"a.TLO"}, 1);
    QTest::newRow("good list with more after it") << message({"/a.TLO"}, 1) + "TLVO";
}

void SingleInstanceTest::badPeersChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString server = dir.filePath("s");
    SingleInstance running(server);
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::filesReceived);

    auto peer = std::async(std::launch::async, [&] { return sendRaw(server, bytes); });
    while (peer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCOMPARE(peer.get(), QByteArray()); // dropped, unanswered
    QCOMPARE(received.size(), 0);

    // And the program still takes a good list afterwards.
    auto later = std::async(std::launch::async, [&] { return SingleInstance(server).handOver({"/b.TLO"}); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 20000);
    QVERIFY(later.get());
}

void SingleInstanceTest::nobodyListening()
{
    QTemporaryDir dir;
    QVERIFY(!SingleInstance(dir.filePath("s")).handOver({"/a.TLO"}));
    QVERIFY(!SingleInstance(QString()).handOver({"/a.TLO"}));
}

// A program that takes the connection but never answers is given up on,
// and the later start then runs by itself.
void SingleInstanceTest::silentListenerIsGivenUp()
{
    QTemporaryDir dir;
    const QString server = dir.filePath("s");
    QLocalServer silent;
    QVERIFY(silent.listen(server));
    auto later = std::async(std::launch::async, [&] { return SingleInstance(server).handOver({"/a.TLO"}); });
    while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QVERIFY(!later.get());
}

// A socket left behind by a program that died is no running program.
void SingleInstanceTest::staleSocketIsTakenOver()
{
    QTemporaryDir dir;
    const QString server = dir.filePath("s");
    {
        QLocalServer dead;
        dead.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(dead.listen(server));
        // Closing removes the socket file; put one back as a crash leaves it.
        dead.close();
    }
    QVERIFY(QFile(server).open(QIODevice::WriteOnly));
    QVERIFY(QFileInfo::exists(server));
    QVERIFY(!SingleInstance(server).handOver({"/a.TLO"}));
    SingleInstance fresh(server);
    QVERIFY(fresh.listen());
}

QTEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
