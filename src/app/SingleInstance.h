#pragma once
// One running program per user. The first start listens on a local socket in
// the user's runtime folder; a later start hands its files over and ends.
//
// What travels is a list of absolute file paths and nothing else:
//   "TLVO" | uint32 count | count x (uint32 byte length | UTF-8 path)
// numbers big-endian; "TLVN" in place of "TLVO" asks for a new document
// window besides (the desktop's "New Document"), with the same checks. The running program answers "OK" to a well-formed
// list, and opens it only when the sender confirms with "GO" (see
// HandOverProtocol.h); anything else is dropped unanswered.

#include <QObject>
#include <QStringList>
#include <optional>

class HandOverReceiver;
class QLocalServer;
class QLocalSocket;

namespace HandOverLimits {
constexpr int maxFiles = 1000;
constexpr int maxPathBytes = 4096;
constexpr int maxMessageBytes = 256 * 1024;
constexpr int answerMs = 2000; // a running program that takes longer is taken as gone
constexpr int peerIdleMs = 5000;
} // namespace HandOverLimits

struct HandOverRequest
{
    QStringList paths;
    bool newDocument = false; // open a new document window too
    bool operator==(const HandOverRequest &other) const
    {
        return paths == other.paths && newDocument == other.newDocument;
    }
};

// The list in wire form; nothing when it breaks a limit.
std::optional<QByteArray> encodeFileList(const QStringList &paths);
std::optional<QByteArray> encodeHandOver(const HandOverRequest &request);
// The request a message carries, under the same checks as decodeFileList.
std::optional<HandOverRequest> decodeHandOver(const QByteArray &message);
// The list a message carries: nothing unless it is complete, well formed,
// within the limits, and every entry an absolute path.
std::optional<QStringList> decodeFileList(const QByteArray &message);
// How many bytes a message needs in all, once its start is known; 0 while
// too little has come to tell, -1 when it can never be a good message.
qint64 expectedMessageSize(const QByteArray &start);

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // serverPath: the socket; by default one in the user's runtime folder
    // whose name carries the user's id.
    explicit SingleInstance(const QString &serverPath = defaultServerPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerPath();

    // Hands the files to a running program; true when it took them and
    // this start confirmed, so they open there and only there.
    bool handOver(const QStringList &paths, bool newDocument = false);
    // Becomes the running program; false when it cannot listen.
    bool listen();

signals:
    // A later start handed these files over (possibly none).
    void filesReceived(const QStringList &paths);
    // ... and asked, after opening them, for a new document window.
    void newDocumentRequested();

private:
    void acceptPeers();
    void readPeer(QLocalSocket *peer, HandOverReceiver &receiver);

    QString serverPath_;
    QLocalServer *server_ = nullptr;
};
