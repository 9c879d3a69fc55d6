#pragma once
// A small disk of its own for a test, to run full: a tmpfs mounted on a
// temporary folder (root only, and where mounting is allowed).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

class SmallDisk
{
public:
    // `files` > 0 also limits how many files and folders it holds, its own
    // root folder counted.
    explicit SmallDisk(int kilobytes, int files = 0)
    {
        QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (files > 0)
            options += ",nr_inodes=" + QByteArray::number(files);
        if (!dir_.isValid())
            why_ = QStringLiteral("no temporary folder");
        else if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0)
            why_ = QStringLiteral("cannot mount a tmpfs here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        else
            mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    QString whyNot() const { return why_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

    // Fills the disk until no more than `leave` bytes are free.
    void fill(qint64 leave = 0)
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {}
        filler.close();
        if (leave > 0)
            filler.resize(qMax<qint64>(0, filler.size() - leave));
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};
