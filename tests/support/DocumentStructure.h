/*
 * Walks the document block by block and, for each paragraph, climbs through its enclosing frames
 * and then looks at its list. Tables and lists are numbered as they are first met, so the output
 * depends on structure and not on object addresses. A table's size and widths are written once,
 * before the first paragraph found inside it.
 */
#pragma once
// A document's tables and lists written out as text, so tests can compare
// what two reads give and check what one holds: each paragraph on a line,
// with its table cell (row, column and spans), its list (kind, level), and
// each table's column widths.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <QHash>

// Disc, circle, square and any style not named here all come out as "bullet", so a comparison
// cannot tell them apart.
inline QString listKind(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha: return QStringLiteral("lower-letter");
    case QTextListFormat::ListUpperAlpha: return QStringLiteral("upper-letter");
    case QTextListFormat::ListLowerRoman: return QStringLiteral("lower-roman");
    case QTextListFormat::ListUpperRoman: return QStringLiteral("upper-roman");
    default: return QStringLiteral("bullet");
    }
}

inline QString documentStructure(const QTextDocument &document)
{
    QString out;
    QHash<const QTextTable *, int> tables;
    QHash<const QTextList *, int> lists;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QString where;
        // Climbs from the innermost frame outwards, stopping at the root frame, which encloses
        // everything.
        for (QTextFrame *frame = cursor.currentFrame(); frame && frame != document.rootFrame();
             frame = frame->parentFrame()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            // A frame that is not a table adds nothing, but the climb goes on, as a table may
            // enclose it.
            if (!table)
                continue;
            const bool known = tables.contains(table);
            const int number = known ? tables.value(table) : int(tables.size()) + 1;
            tables.insert(table, number);
            // Rows and columns count from 0. Each prefix is prepended, so nested tables read from
            // the outermost to the innermost.
            const QTextTableCell cell = table->cellAt(block.position());
            where.prepend(QStringLiteral("T%1[%2,%3 %4x%5] ")
                              .arg(number)
                              .arg(cell.row())
                              .arg(cell.column())
                              .arg(cell.rowSpan())
                              .arg(cell.columnSpan()));
            if (!known) {
                QStringList widths;
                // Only the rounded number is kept, not its unit: a fixed width of 25 and one of 25
                // percent both give "25".
                for (const QTextLength &w : table->format().columnWidthConstraints())
                    widths << QString::number(qRound(w.rawValue()));
                out += QStringLiteral("table T%1 %2x%3 widths %4\n")
                           .arg(number)
                           .arg(table->rows())
                           .arg(table->columns())
                           .arg(widths.join(QLatin1Char(',')));
            }
        }
        // Null outside a list. The list part follows the table cells, and its item number is
        // raised by one to count from 1.
        if (QTextList *list = block.textList()) {
            const bool known = lists.contains(list);
            const int number = known ? lists.value(list) : int(lists.size()) + 1;
            lists.insert(list, number);
            where += QStringLiteral("L%1 %2 level %3 item %4 ")
                         .arg(number)
                         .arg(listKind(list->format().style()))
                         .arg(list->format().indent())
                         .arg(list->itemNumber(block) + 1);
        }
        // A paragraph outside tables and lists is just its quoted text; the second item of a first
        // decimal list at indent 1 begins "L1 decimal level 1 item 2".
        out += where + QLatin1Char('"') + block.text() + QLatin1String("\"\n");
    }
    return out;
}
