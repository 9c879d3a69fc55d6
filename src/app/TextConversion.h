#pragma once
// `--convert-to txt` straight from the file: the reader's text path writes
// the text as it reads, with no document in between, so a large file takes
// little time and memory that does not grow with its size. The text is what
// a document window would hold of the file, in UTF-8, one line per
// paragraph, without hidden text and pictures.

#include <QString>

enum class TextConversionResult { Written, ReadFailed, WriteFailed };

// Writes the text of the document at `path` to `target`. On failure
// `error` says why: the same words as a document window's open, or the
// reason the target cannot be written. The target is replaced only by a
// whole text.
TextConversionResult convertToText(const QString &path, const QString &target, QString *error);
