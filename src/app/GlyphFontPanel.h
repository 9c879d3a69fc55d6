#pragma once
class QLabel;

// Fills the status bar's glyph font panel: empty and hidden with the font
// installed; otherwise a short note, with a tooltip that names the font and
// says what the user sees until it is installed. It only informs: it takes
// no focus and asks nothing, so no start waits for it.
void showGlyphFontState(QLabel *panel, bool installed);
