/*
 * Collects the bytes of a hand-over and tells the caller the next step. A whole, decodable list
 * moves it from List to Confirmation, and the full confirming word moves it to Finished. Any
 * breach ends in drop(), which also clears the paths.
 */
#include "HandOverProtocol.h"

#include "SingleInstance.h"

HandOverReceiver::Step HandOverReceiver::drop()
{
    phase_ = Phase::Finished;
    received_.clear();
    paths_.clear();
    newDocument_ = false;
    return Step::Drop;
}

qint64 HandOverReceiver::room() const
{
    switch (phase_) {
    case Phase::List:
        return HandOverLimits::maxMessageBytes - received_.size();
    case Phase::Confirmation:
        return HandOverWords::confirmed.size() - received_.size();
    case Phase::Finished:
        break;
    }
    return 0;
}

HandOverReceiver::Step HandOverReceiver::take(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Step::Wait;
    // Checked before appending, so received_ cannot grow past the phase's limit.
    if (phase_ == Phase::Finished || bytes.size() > room())
        return drop();
    received_ += bytes;
    if (phase_ == Phase::Confirmation) {
        // The word may arrive in pieces: "G" alone waits, "GX" drops.
        if (!HandOverWords::confirmed.startsWith(received_))
            return drop();
        if (received_.size() < HandOverWords::confirmed.size())
            return Step::Wait;
        phase_ = Phase::Finished;
        received_.clear();
        return Step::Open;
    }
    const qint64 expected = expectedMessageSize(received_);
    if (expected < 0 || (expected > 0 && received_.size() > expected))
        return drop(); // a broken list, or bytes sent before the answer came
    // 0 means the size cannot be told yet.
    if (expected == 0 || received_.size() < expected)
        return Step::Wait;
    const std::optional<HandOverRequest> request = decodeHandOver(received_);
    if (!request)
        return drop();
    paths_ = request->paths;
    newDocument_ = request->newDocument;
    // Emptied so that room() and the prefix test count the confirmation from its first byte.
    received_.clear();
    phase_ = Phase::Confirmation;
    return Step::Answer;
}
