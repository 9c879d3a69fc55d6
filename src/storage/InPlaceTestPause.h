#pragma once
// For the tests of an in-place write cut off part-way: with
// TULIVO_TEST_PAUSE_IN_PLACE_WRITE_AFTER_BYTES=N in the environment, an
// in-place write stops for a minute once N bytes of the new content are on
// the disk, so that a test can kill the program there. Without it, writes
// pass straight through.

#include <QIODevice>

#include <memory>

class QFile;

class InPlaceTestPause : public QIODevice
{
public:
    // Null when the environment asks for no pause.
    static std::unique_ptr<InPlaceTestPause> fromEnvironment(QFile &file);
    InPlaceTestPause(QFile &file, qint64 pauseAfter);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    QFile &file_;
    qint64 pauseAfter_;
    qint64 written_ = 0;
};
