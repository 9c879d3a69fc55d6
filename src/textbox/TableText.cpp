#include "TableText.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

void markFrames(QTextFrame *frame, QString &text)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            for (int r = 0; r < table->rows(); ++r) {
                bool firstInRow = true;
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue; // covered by a merged cell
                    const int mark = cell.firstPosition() - 1; // the mark that begins the cell
                    if (mark >= 0 && mark < text.size())
                        text[mark] = firstInRow ? QLatin1Char('\n') : QLatin1Char('\t');
                    firstInRow = false;
                }
            }
        }
        markFrames(child, text);
    }
}

} // namespace

void markTableText(const QTextDocument &document, QString &text)
{
    QTextFrame *root = document.rootFrame();
    if (root->childFrames().isEmpty())
        return;
    markFrames(root, text);
    // The ends of tables, and the marks of frames that are no table.
    for (QChar &ch : text) {
        if (ch.unicode() == 0xFDD0 || ch.unicode() == 0xFDD1)
            ch = QLatin1Char('\n');
    }
}
