#pragma once
// The running program's side of a hand-over, as a state machine over the
// bytes a later start sends. A file must open in exactly one program, so
// the list is acted on only once the sender has confirmed that it is still
// waiting for the answer and will end:
//   sender:   the list (see SingleInstance.h)
//   receiver: "OK"  (the list is well formed)
//   sender:   "GO"  (sent only while its own deadline has not passed)
// A sender that gave up never sends "GO" and opens the files itself; the
// receiver then opens nothing.

#include <QByteArray>
#include <QStringList>

namespace HandOverWords {
inline const QByteArray accepted = QByteArrayLiteral("OK");
inline const QByteArray confirmed = QByteArrayLiteral("GO");
} // namespace HandOverWords

class HandOverReceiver
{
public:
    enum class Step {
        Wait,   // more bytes are needed
        Answer, // the list is whole and well formed: send "accepted"
        Open,   // the sender confirmed: open paths(), then hang up
        Drop    // anything else: hang up, answer nothing, open nothing
    };

    // Takes the bytes that came since the last call.
    Step take(const QByteArray &bytes);
    // How many bytes the receiver may still take; more is a bad peer.
    qint64 room() const;
    QStringList paths() const { return paths_; }
    // Whether the sender asked for a new document window besides.
    bool newDocument() const { return newDocument_; }

private:
    enum class Phase { List, Confirmation, Finished };
    Step drop();

    Phase phase_ = Phase::List;
    QByteArray received_;
    QStringList paths_;
    bool newDocument_ = false;
};
