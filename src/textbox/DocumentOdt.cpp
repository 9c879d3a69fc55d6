#include "DocumentOdt.h"

#include "SaveFileCommit.h"
#include "WriteErrors.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <memory>

namespace {

// Qt's OpenDocument writer names a run's font from the single family
// property, while the program's formats name theirs as a list of families:
// each run is given its first family that way too, on a copy.
std::unique_ptr<QTextDocument> withSingleFamilies(const QTextDocument &document)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setUndoRedoEnabled(false);
    QTextCursor cursor(copy.get());
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringList families = fragment.charFormat().fontFamilies().toStringList();
            if (families.isEmpty() || fragment.charFormat().hasProperty(QTextFormat::FontFamily))
                continue;
            QTextCharFormat family;
            family.setProperty(QTextFormat::FontFamily, families.first());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(family);
        }
    }
    return copy;
}

} // namespace

bool writeOdt(const QTextDocument &document, const QString &path, QString *error)
{
    // Qt's OpenDocument writer closes its device when done, which a
    // QSaveFile does not allow: the file is made in memory (compressed, a
    // fraction of the document) and written whole.
    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&packed, "odf");
    const std::unique_ptr<QTextDocument> named = withSingleFamilies(document);
    if (!writer.write(named.get())) {
        *error = QStringLiteral("the document could not be put into OpenDocument form");
        return false;
    }
    const QByteArray &bytes = packed.data();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !commitWhole(file)) {
        *error = writeFailureReason(file);
        file.cancelWriting();
        return false;
    }
    return true;
}
