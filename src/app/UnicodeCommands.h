#pragma once
// The frame's commands between the glyph font and Unicode: File > "Export as
// Unicode...", "Import Unicode..." and "Glyph Map...". Without a glyph map
// the first two only say how to get one.

class FrameContext;

void exportAsUnicode(FrameContext &frame);
void importUnicode(FrameContext &frame);
void chooseGlyphMap(FrameContext &frame);
