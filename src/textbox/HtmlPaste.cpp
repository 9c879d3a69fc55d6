/*
 * Reads the HTML with Qt's own parser into a scratch document, then rebuilds it run by run in a
 * new one, so links, colours, lists and tables are left behind and table cells become plain
 * paragraphs.
 */
#include "HtmlPaste.h"

#include "MalayalamText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

std::unique_ptr<QTextDocument> htmlForPaste(const QString &html, const QTextCharFormat &base,
                                            const QString &unicodeFont)
{
    QTextDocument read;
    read.setUndoRedoEnabled(false);
    read.setHtml(html);
    auto out = std::make_unique<QTextDocument>();
    out->setUndoRedoEnabled(false);
    QTextCursor cursor(out.get());
    // A new document already holds one empty paragraph, which the first block fills; inserting
    // another would put a blank line on top.
    bool first = true;
    for (QTextBlock block = read.begin(); block.isValid(); block = block.next()) {
        if (!first)
            cursor.insertBlock();
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat from = fragment.charFormat();
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter); // pictures are not pasted from HTML
            if (text.isEmpty())
                continue;
            // Each run starts afresh from the base, so a property its HTML leaves unset keeps the
            // base's value.
            QTextCharFormat format = base;
            if (from.hasProperty(QTextFormat::FontWeight))
                format.setFontWeight(from.fontWeight());
            if (from.hasProperty(QTextFormat::FontItalic))
                format.setFontItalic(from.fontItalic());
            if (from.hasProperty(QTextFormat::FontPointSize) && from.fontPointSize() > 0)
                format.setFontPointSize(from.fontPointSize());
            // One Malayalam character sets the whole run, Latin letters included.
            if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return unicode::isMalayalam(c.unicode()); }))
                format.setFontFamilies({unicodeFont});
            cursor.insertText(text, format);
        }
    }
    return out;
}
