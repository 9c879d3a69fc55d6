#pragma once
#include <QString>

// Where the shared RTF corpus is (beside the repository), and the source tree.
inline QString corpusDir() { return QStringLiteral(TULIVO_CORPUS_DIR); }
inline QString sourceDir() { return QStringLiteral(TULIVO_SOURCE_DIR); }
inline QString tulivoBinary() { return QStringLiteral(TULIVO_BINARY); }
