#include "SingleInstance.h"

#include "HandOverProtocol.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <memory>

#ifdef _WIN32
#include <QProcessEnvironment>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
const QByteArray magic = QByteArrayLiteral("TLVO");
const QByteArray magicWithNewDocument = QByteArrayLiteral("TLVN");

// Either head, as far as `start` goes.
bool startsWithAHead(const QByteArray &start)
{
    const qsizetype n = qMin<qsizetype>(start.size(), magic.size());
    return start.startsWith(magic.left(n)) || start.startsWith(magicWithNewDocument.left(n));
}
constexpr int maxWaitingPeers = 16;

quint32 numberAt(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

void appendNumber(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

// Only the user who runs the program may hand it files. The socket already
// lies in a folder only that user can enter; this checks the peer itself.
bool peerIsThisUser(const QLocalSocket *peer)
{
#if defined(__linux__)
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
#else
    Q_UNUSED(peer);
    return true;
#endif
}
} // namespace

std::optional<QByteArray> encodeFileList(const QStringList &paths) { return encodeHandOver({paths, false}); }

std::optional<QByteArray> encodeHandOver(const HandOverRequest &request)
{
    const QStringList &paths = request.paths;
    if (paths.size() > HandOverLimits::maxFiles)
        return std::nullopt;
    QByteArray message = request.newDocument ? magicWithNewDocument : magic;
    appendNumber(message, quint32(paths.size()));
    for (const QString &path : paths) {
        const QByteArray bytes = path.toUtf8();
        if (bytes.isEmpty() || bytes.size() > HandOverLimits::maxPathBytes)
            return std::nullopt;
        appendNumber(message, quint32(bytes.size()));
        message += bytes;
        if (message.size() > HandOverLimits::maxMessageBytes)
            return std::nullopt;
    }
    return message;
}

qint64 expectedMessageSize(const QByteArray &start)
{
    if (!startsWithAHead(start))
        return -1;
    if (start.size() < 8)
        return 0;
    if (numberAt(start, 4) > quint32(HandOverLimits::maxFiles))
        return -1;
    const quint32 count = numberAt(start, 4);
    qint64 size = 8;
    for (quint32 i = 0; i < count; ++i) {
        if (start.size() < size + 4)
            return 0;
        const quint32 length = numberAt(start, size);
        if (length == 0 || length > quint32(HandOverLimits::maxPathBytes))
            return -1;
        size += 4 + length;
        if (size > HandOverLimits::maxMessageBytes)
            return -1;
    }
    return size;
}

std::optional<QStringList> decodeFileList(const QByteArray &message)
{
    const std::optional<HandOverRequest> request = decodeHandOver(message);
    if (!request || request->newDocument)
        return std::nullopt;
    return request->paths;
}

std::optional<HandOverRequest> decodeHandOver(const QByteArray &message)
{
    const qint64 expected = expectedMessageSize(message);
    if (expected <= 0 || expected != message.size())
        return std::nullopt;
    const quint32 count = numberAt(message, 4);
    QStringList paths;
    qsizetype at = 8;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 length = numberAt(message, at);
        const QByteArray bytes = message.mid(at + 4, length);
        at += 4 + length;
        if (bytes.contains('\0'))
            return std::nullopt;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = utf8.decode(bytes);
        if (utf8.hasError() || !QDir::isAbsolutePath(path))
            return std::nullopt;
        paths << path;
    }
    return HandOverRequest{paths, message.startsWith(magicWithNewDocument)};
}

SingleInstance::SingleInstance(const QString &serverPath, QObject *parent)
    : QObject(parent), serverPath_(serverPath)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerPath()
{
    // The runtime folder is the user's own (mode 0700), never /tmp at large.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
#ifdef _WIN32
    const QString user = QProcessEnvironment::systemEnvironment().value(QStringLiteral("USERNAME"));
#else
    const QString user = QString::number(geteuid());
#endif
    return folder + QStringLiteral("/tulivo-") + user + QStringLiteral(".socket");
}

bool SingleInstance::handOver(const QStringList &paths, bool newDocument)
{
    if (serverPath_.isEmpty())
        return false;
    const std::optional<QByteArray> message = encodeHandOver({paths, newDocument});
    if (!message)
        return false; // too many files to hand over: this start opens them itself
    QDeadlineTimer deadline(HandOverLimits::answerMs);
    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(*message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    QByteArray reply;
    while (reply.size() < HandOverWords::accepted.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        reply += socket.read(HandOverWords::accepted.size() - reply.size());
    }
    // Past the deadline this start runs by itself, so it must not confirm:
    // the running program opens nothing unconfirmed.
    if (reply != HandOverWords::accepted || deadline.hasExpired())
        return false;
    if (socket.write(HandOverWords::confirmed) != HandOverWords::confirmed.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(HandOverLimits::answerMs))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    if (serverPath_.isEmpty())
        return false;
    // Listening with access options replaces whatever socket has the name,
    // so a program that answers on it is looked for first. A socket nobody
    // answers on was left by a program that ended without removing it.
    {
        QLocalSocket probe;
        probe.connectToServer(serverPath_);
        if (probe.waitForConnected(200))
            return false;
    }
    QLocalServer::removeServer(serverPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(maxWaitingPeers);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptPeers);
    if (server_->listen(serverPath_))
        return true;
    delete server_;
    server_ = nullptr;
    return false;
}

void SingleInstance::acceptPeers()
{
    while (QLocalSocket *peer = server_->nextPendingConnection()) {
        if (!peerIsThisUser(peer)) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        auto receiver = std::make_shared<HandOverReceiver>();
        // A peer that hangs up is done with; what it sent before is still
        // read, so a confirmation is never lost behind the hang-up.
        connect(peer, &QLocalSocket::disconnected, peer, [this, peer, receiver] {
            readPeer(peer, *receiver);
            peer->deleteLater();
        });
        // A peer that goes quiet is dropped rather than kept for ever; bytes
        // that came while this program was busy are read first.
        QTimer::singleShot(HandOverLimits::peerIdleMs, peer, [this, peer, receiver] {
            peer->waitForReadyRead(0);
            readPeer(peer, *receiver);
            peer->abort();
        });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer, receiver] { readPeer(peer, *receiver); });
        if (peer->bytesAvailable() > 0)
            readPeer(peer, *receiver);
    }
}

void SingleInstance::readPeer(QLocalSocket *peer, HandOverReceiver &receiver)
{
    while (peer->bytesAvailable() > 0) {
        // One byte more than it may take shows a peer that sends too much.
        const QByteArray bytes = peer->read(receiver.room() + 1);
        switch (receiver.take(bytes)) {
        case HandOverReceiver::Step::Wait:
            break;
        case HandOverReceiver::Step::Answer:
            peer->write(HandOverWords::accepted);
            peer->flush();
            break;
        case HandOverReceiver::Step::Open:
            peer->disconnectFromServer();
            emit filesReceived(receiver.paths());
            if (receiver.newDocument())
                emit newDocumentRequested();
            return;
        case HandOverReceiver::Step::Drop:
            peer->abort();
            return;
        }
    }
}
