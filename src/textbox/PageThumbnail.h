#pragma once
// A small picture of a document's first page, as Print lays it out: the
// paper, the margins, the header and the text in the document's fonts.

#include <QImage>

class QTextDocument;

// The top of the first page (the page's width, and as much of its height),
// scaled to fit `size` pixels on either side, on white with a grey edge.
// A document that states no paper is drawn on A4. Null when the image
// cannot be made.
QImage firstPageTop(const QTextDocument &document, int size);
