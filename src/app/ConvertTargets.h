#pragma once
// Keeps the converter from writing its output over a file it reads.

#include <QString>
#include <QStringList>

// The input among `inputs` that writing `target` would replace: the same
// file by its resolved path (links and ".." followed) or, where both exist,
// by device and inode (hard links). Empty when `target` replaces no input.
QString inputReplacedBy(const QString &target, const QStringList &inputs);
