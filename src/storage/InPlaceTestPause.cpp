#include "InPlaceTestPause.h"

#include <QFile>
#include <QThread>

#include <memory>

std::unique_ptr<InPlaceTestPause> InPlaceTestPause::fromEnvironment(QFile &file)
{
    bool ok = false;
    const qint64 after = qEnvironmentVariable("TULIVO_TEST_PAUSE_IN_PLACE_WRITE_AFTER_BYTES").toLongLong(&ok);
    if (!ok || after <= 0)
        return nullptr;
    auto device = std::make_unique<InPlaceTestPause>(file, after);
    device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return device;
}

InPlaceTestPause::InPlaceTestPause(QFile &file, qint64 pauseAfter) : file_(file), pauseAfter_(pauseAfter) {}

qint64 InPlaceTestPause::writeData(const char *data, qint64 size)
{
    const bool before = written_ < pauseAfter_;
    const qint64 done = file_.write(data, size);
    if (done > 0)
        written_ += done;
    if (before && written_ >= pauseAfter_ && file_.flush()) {
        setErrorString(QString());
        QThread::sleep(60);
    }
    return done;
}
