// The text Qt draws, shaped by pango where Qt put it and written by cairo
// with its clusters.
#include "ShapedPdfEngine.h"

#ifdef TULIVO_SHAPED_PDF

#include <QFontInfo>
#include <QTextItem>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace {

// What pango is given to shape: the characters Qt laid out, with the ones
// that only steer Qt's layout (tabs, line separators) as blanks, and without
// control characters (codes a glyph map left as they were): Qt draws an
// empty box for each, pango would draw a box of hex digits, read as text.
// Nor soft hyphens, which Qt gives no width within a line.
QString shapeableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control && c != QChar::SoftHyphen)
            out += c;
    }
    return out;
}

} // namespace

// The family Qt drew the font in, where it found no face of the family asked
// for; pango then finds the same face.
QString ShapedPdfEngine::familyOf(const QFont &font)
{
    const QString key = font.key();
    auto known = familyOf_.constFind(key);
    if (known == familyOf_.cend())
        known = familyOf_.insert(key, QFontInfo(font).family());
    return *known;
}

// The text in the font Qt drew it in, shaped as one line. Sizes are in the
// device's pixels, which is what the painter's coordinates are.
PangoLayout *ShapedPdfEngine::shaped(const QString &text, const QFont &font, const QString &family)
{
    const double pixels = font.pointSizeF() > 0 ? font.pointSizeF() * resolution_ / 72.0 : font.pixelSize();
    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description, family.toUtf8().constData());
    pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
    pango_font_description_set_weight(description, PangoWeight(qBound(100, int(font.weight()), 1000)));
    pango_font_description_set_style(description, font.style() == QFont::StyleNormal ? PANGO_STYLE_NORMAL
                                                 : font.style() == QFont::StyleItalic ? PANGO_STYLE_ITALIC
                                                                                      : PANGO_STYLE_OBLIQUE);
    pango_layout_set_font_description(layout_, description);
    pango_font_description_free(description);
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(layout_, utf8.constData(), int(utf8.size()));
    return layout_;
}

namespace {

double lineWidth(PangoLayout *layout)
{
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

} // namespace

void ShapedPdfEngine::drawTextItem(const QPointF &at, const QTextItem &item)
{
    if (!cr_)
        return;
    const QString text = shapeableText(item.text());
    if (text.trimmed().isEmpty())
        return;
    const QFont font = item.font();
    const QString family = familyOf(font);
    beginDrawing(true);
    setColour(pen_.color());
    const double natural = lineWidth(shaped(text, font, family));
    const double wanted = item.width();
    // Qt stretches the blanks of a justified line alike, those that end a
    // text item within the line too; the words are set at the places that
    // gives. A line wider than Qt measured it is narrowed to fit.
    int blanks = 0;
    int lastWord = int(text.size());
    while (lastWord > 0 && text.at(lastWord - 1) == QLatin1Char(' '))
        --lastWord;
    for (int i = 0; i < int(text.size()); ++i)
        blanks += text.at(i) == QLatin1Char(' ') ? 1 : 0;
    const double slack = wanted - natural;
    const double halfPoint = resolution_ / 144.0;
    if (slack > halfPoint && blanks > 0) {
        const double extra = slack / blanks;
        double x = at.x();
        int from = 0;
        while (from < lastWord) {
            int to = from;
            while (to < lastWord && text.at(to) != QLatin1Char(' '))
                ++to;
            int blanksHere = 0;
            while (to < int(text.size()) && text.at(to) == QLatin1Char(' ')) {
                ++to;
                ++blanksHere;
            }
            PangoLayout *word = shaped(text.mid(from, to - from), font, family);
            cairo_move_to(cr_, x, at.y());
            pango_cairo_show_layout_line(cr_, pango_layout_get_line_readonly(word, 0));
            x += lineWidth(word) + (to < lastWord ? blanksHere * extra : 0);
            from = to;
        }
    } else {
        if (-slack > halfPoint && wanted > natural / 2) {
            cairo_translate(cr_, at.x(), 0);
            cairo_scale(cr_, wanted / natural, 1);
            cairo_translate(cr_, -at.x(), 0);
        }
        cairo_move_to(cr_, at.x(), at.y());
        pango_cairo_show_layout_line(cr_, pango_layout_get_line_readonly(layout_, 0));
    }
    endDrawing();
}

#endif
