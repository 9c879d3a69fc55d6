#pragma once
// The frame's commands between the glyph font and Unicode: File > "Export as
// Unicode...", "Import Unicode..." and "Glyph Map...". Without a glyph map
// the first two only say how to get one.

class FrameContext;
class QStatusBar;

void exportAsUnicode(FrameContext &frame);
void importUnicode(FrameContext &frame);
void chooseGlyphMap(FrameContext &frame);
// Edit > "Copy as Unicode": the selection as Unicode Malayalam, as UTF-8
// text and as HTML in the Unicode font.
void copyAsUnicode(FrameContext &frame);
// At start: a glyph map that is there but cannot be read, in the status bar.
void reportGlyphMapProblem(QStatusBar &bar);
