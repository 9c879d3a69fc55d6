// The document text: the words that format it, its runs and paragraphs,
// and the edits that carry them to the sink.
#include "RtfReaderState.h"

namespace rtf::reading {

// Applies formatting words to the current group's state and turns the text between them into edits
// in a batch for the sink. Control words arrive through textControl, text through addBytes,
// addChar and addUnicode; where needed these call beginOutput, which writes out a paragraph break
// or cell tab still waiting and starts a new run when the character format has changed. Bytes are
// held until flushBytes decodes them, and flushRun closes a run as one edit. A paragraph's format
// is settled at its end: paragraph() stores it, and applyParagraph emits it when more output
// follows or when finish() is reached. finish() must come last, as it sends the remaining batch.
void Reader::textControl(const ControlWord &word, const Token &token)
{
    if (word.kind == Kind::Destination) {
        enterDestination(word);
        return;
    }
    // A word that needs a number changes nothing when it comes without one, so the cases below may
    // use p directly for such words.
    if (word.kind == Kind::Value && !token.hasParameter)
        return;
    const int p = token.parameter;
    // Toggle words: \b and \b1 switch on, \b0 switches off.
    const bool on = !token.hasParameter || p != 0;
    GroupState &s = state();
    switch (word.action) {
    // While fallback text is being skipped, a word that stands for a character counts as one
    // fallback character and adds nothing.
    case Action::Character:
        if (!skipFallback())
            addChar(word.character);
        break;
    case Action::Paragraph:
        if (!skipFallback())
            paragraph();
        break;
    case Action::Cell:
        if (!skipFallback())
            endCellAt(word.character != 0);
        break;
    case Action::Row: endRowAt(word.character != 0); break;
    case Action::Table: tableControl(word, token); break;
    case Action::List:
        // List 0 means the paragraph is in no list; paragraph() and applyParagraph both test for
        // it.
        if (word.character == ParagraphList)
            s.para.list = token.hasParameter ? qBound(0, p, kMaxLists) : 0;
        else if (word.character == ParagraphLevel)
            s.para.listLevel = qBound(0, p, kMaxListLevels - 1);
        break;
    case Action::Unicode: addUnicode(p); break;
    case Action::NoteNumber:
        if (!skipFallback())
            addNoteNumber();
        break;
    case Action::UnicodeSkip: s.unicodeSkip = qBound(0, p, kMaxUnicodeSkip); break;
    // Adds no text here, but still uses up one character of the fallback.
    case Action::HexByte: skipFallback(); break;
    case Action::PageBreak:
        if (!skipFallback())
            pageBreak();
        break;
    case Action::Plain: s.chars = CharState(); break;
    case Action::Font: s.chars.font = p; break;
    // Size 0 stands for "none given", which makeFormat replaces with a default.
    case Action::FontSize: s.chars.halfPoints = p > 0 ? qMin(p, kMaxHalfPoints) : 0; break;
    case Action::Bold: s.chars.bold = on; break;
    case Action::Italic: s.chars.italic = on; break;
    case Action::Underline: s.chars.underline = on ? SingleUnderline : NoUnderline; break;
    case Action::UnderlineKind: s.chars.underline = on ? word.character : char16_t(NoUnderline); break;
    case Action::UnderlineNone: s.chars.underline = NoUnderline; break;
    // An invalid colour becomes 0, which makeFormat takes as no colour set, so the base format's
    // colour stays.
    case Action::Color: s.chars.color = colors_.at(p).isValid() ? p : 0; break;
    case Action::Background: s.chars.background = colors_.at(p).isValid() ? p : 0; break;
    case Action::Strike: s.chars.strike = on ? SingleStrike : NoStrike; break;
    case Action::StrikeDouble: s.chars.strike = on ? DoubleStrike_ : NoStrike; break;
    case Action::Superscript: s.chars.vertical = Superscript; break;
    case Action::Subscript: s.chars.vertical = Subscript; break;
    case Action::NoSuperSub: s.chars.vertical = Baseline; break;
    // The distance itself is not kept, just the direction; a distance of 0 returns to the
    // baseline.
    case Action::RaiseBy: s.chars.vertical = on ? Superscript : Baseline; break;
    case Action::LowerBy: s.chars.vertical = on ? Subscript : Baseline; break;
    case Action::Hidden: s.chars.hidden = on; break;
    case Action::ParagraphDefault:
        s.para = ParaState();
        // A tab kind holds for one stop. It is reset here too, so a kind given before \pard does
        // not reach the first stop after it.
        s.nextTabKind = LeftTab;
        nesting_.rowExpected = false; // what follows is in a table only by its \intbl
        break;
    case Action::AlignLeft: s.para.alignment = Left; break;
    case Action::AlignRight: s.para.alignment = Right; break;
    case Action::AlignCenter: s.para.alignment = Center; break;
    case Action::AlignJustify: s.para.alignment = Justify; break;
    case Action::ParagraphStyle: s.para.style = qBound(0, p, 32767); break;
    case Action::LeftIndent: s.para.leftIndent = qBound(-kMaxTwips, p, kMaxTwips); break;
    case Action::RightIndent: s.para.rightIndent = qBound(-kMaxTwips, p, kMaxTwips); break;
    case Action::FirstIndent: s.para.firstIndent = qBound(-kMaxTwips, p, kMaxTwips); break;
    case Action::SpaceBefore: s.para.spaceBefore = qBound(0, p, kMaxTwips); break;
    case Action::SpaceAfter: s.para.spaceAfter = qBound(0, p, kMaxTwips); break;
    case Action::LineSpacing: s.para.lineSpacing = qBound(-kMaxTwips, p, kMaxTwips); break;
    case Action::LineMultiple: s.para.lineMultiple = p != 0; break;
    case Action::PageBreakBefore: s.para.pageBreakBefore = on; break;
    case Action::TabKind: s.nextTabKind = word.character; break;
    case Action::TabStop:
        if (p > 0)
            s.para.tabs = addTabStop(s.para.tabs, TabStop{qMin(p, kMaxTwips), s.nextTabKind});
        // Reset even when the position was not positive and the stop was dropped; otherwise the
        // kind would pass to the next stop.
        s.nextTabKind = LeftTab;
        break;
    case Action::DefaultFont:
        tablesChanged();
        fonts_.setDefaultFont(p);
        break;
    case Action::AnsiCodepage:
        if (p > 0) {
            fonts_.setDocumentCodepage(p);
            codepageGiven_ = true;
        }
        break;
    case Action::MacCharset:
    case Action::PcCharset:
    case Action::PcaCharset:
        // An explicit code page wins over a charset word in either order: coming later it
        // overwrites the charset's, coming earlier it blocks it here.
        if (!codepageGiven_)
            fonts_.setDocumentCodepage(word.action == Action::MacCharset ? 10000
                                       : word.action == Action::PcCharset ? 437
                                                                          : 850);
        break;
    case Action::PageSetup: page_.set(PageValue(word.character), p); break;
    case Action::Landscape: page_.landscape = true; break;
    default: break;
    }
}

// Gives the number under which the sink knows a character format, adding its definition to the
// batch on first use. Callers must ask for the number before they add the edit that uses it, so
// that the definition stands first.
int Reader::formatOf(const CharState &chars)
{
    // With no formats wanted nothing is defined, and the number just tells glyph text (1) from
    // other text (0).
    if (!formatsWanted_)
        return fonts_.isGlyphFont(chars.font) ? 1 : 0;
    // The cache outlives a batch, so a text edit may use a number defined in a batch the sink took
    // earlier.
    auto it = formats_.constFind(chars);
    if (it != formats_.constEnd())
        return *it;
    // Once the cache is full, numbers start again from 0. A later definition replaces the earlier
    // one of the same number, so the sink must apply edits in order.
    if (nextFormat_ >= kMaxCachedFormats) {
        formats_.clear();
        nextFormat_ = 0;
    }
    const int number = nextFormat_++;
    formats_.insert(chars, number);
    // The index is the size before the push below, which makes it the new element's place.
    addEdit(Edit::DefineFormat, number, qsizetype(batch_.formats.size()));
    batch_.formats.push_back(makeFormat(chars));
    return number;
}

// What `from` means depends on the kind: an index into the batch's formats, paragraphs or lists,
// or, for text, an offset with its length.
void Reader::addEdit(Edit::Kind kind, int value, qsizetype from, qsizetype length)
{
    batch_.edits.push_back(Edit{kind, value, from, length});
}

QTextCharFormat Reader::makeFormat(const CharState &chars) const
{
    // The file's default font and RTF's default size apply where the file
    // has a font table; without one, the base format's.
    QTextCharFormat format = base_;
    const QString family = fonts_.family(chars.font);
    if (!family.isEmpty())
        format.setFontFamilies({family});
    // RTF counts in half points: 23 gives 11.5 points.
    if (chars.halfPoints > 0)
        format.setFontPointSize(chars.halfPoints / 2.0);
    else if (fontTableGiven_)
        format.setFontPointSize(kRtfDefaultHalfPoints / 2.0);
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    static const QTextCharFormat::UnderlineStyle kUnderlines[] = {
        QTextCharFormat::NoUnderline,      QTextCharFormat::SingleUnderline,  QTextCharFormat::SingleUnderline,
        QTextCharFormat::DotLine,          QTextCharFormat::DashUnderline,    QTextCharFormat::DashDotLine,
        QTextCharFormat::DashDotDotLine,   QTextCharFormat::WaveUnderline,    QTextCharFormat::SingleUnderline,
        QTextCharFormat::SingleUnderline,
    };
    // Indexed by the underline value without a check, so a new kind needs its entry in the table
    // above.
    format.setUnderlineStyle(kUnderlines[chars.underline]);
    // These kinds are kept in a property as well, since the underline style alone would not tell
    // them from a single underline.
    if (chars.underline == DoubleUnderline || chars.underline == WordUnderline || chars.underline == ThickUnderline)
        format.setProperty(UnderlineKindProperty, int(chars.underline));
    if (chars.color > 0)
        format.setForeground(colors_.at(chars.color));
    if (chars.background > 0)
        format.setBackground(colors_.at(chars.background));
    if (chars.strike != NoStrike)
        format.setFontStrikeOut(true);
    // Qt has one strike-out flag, so a double strike sets that flag and is told apart by this
    // property.
    if (chars.strike == DoubleStrike_)
        format.setProperty(DoubleStrike, true);
    if (chars.vertical != Baseline)
        format.setVerticalAlignment(chars.vertical == Superscript ? QTextCharFormat::AlignSuperScript
                                                                  : QTextCharFormat::AlignSubScript);
    if (chars.noteNumber)
        format.setProperty(NoteNumber, true);
    return format;
}

// Skips one character of the fallback text after \uN; true when skipped.
bool Reader::skipFallback()
{
    if (fallbackLeft_ <= 0)
        return false;
    --fallbackLeft_;
    return true;
}

void Reader::switchRun(const CharState &chars)
{
    // The run must be flushed before runChars_ changes: flushRun takes the format of the text
    // collected so far from it.
    if (chars != runChars_) {
        flushRun();
        runChars_ = chars;
    }
}

// Emits what earlier breaks left waiting, and starts a run in the current format.
void Reader::beginOutput()
{
    if (!holdTableLevel_)
        enterTableLevel(nesting_.levelFor(state().para.tableDepth));
    const CharState &chars = state().chars;
    if (pendingBreak_ || pendingCell_) {
        // Breaks go into the run's text: the new paragraph takes the format
        // of the one before, and the run's character format for its mark.
        // A paragraph mark and a cell's tab are shown even in hidden text.
        CharState shown = chars;
        shown.hidden = false;
        switchRun(shown);
        // The break goes before the tab. Bytes still held are decoded ahead of each, or their text
        // would land behind it.
        if (pendingBreak_) {
            pendingBreak_ = false;
            // Applied before the newline is added, while the paragraph that has ended is still the
            // last one.
            applyParagraph(pendingPara_);
            flushBytes();
            runText_ += QLatin1Char('\n');
            breaksInserted_ = true;
        }
        if (pendingCell_) {
            pendingCell_ = false;
            flushBytes();
            runText_ += QLatin1Char('\t');
        }
    }
    // Back to the real format after the marks; if the text is hidden, this starts a run of its
    // own.
    switchRun(chars);
    // The first output of a paragraph takes over a page break that \page left waiting, so it
    // applies to this paragraph and no later one.
    if (!paragraphStarted_) {
        paragraphStarted_ = true;
        pageBreakHere_ = pageBreakNext_;
        pageBreakNext_ = false;
    }
    // Kept for extendsStretch, which compares against it, and for finish(), which uses it when no
    // \par ends the last paragraph.
    textPara_ = state().para;
    textPara_.pageBreakBefore |= pageBreakHere_;
    anyOutput_ = true;
}

void Reader::addBytes(QByteArrayView bytes)
{
    // Nothing is pending and no format has changed, so beginOutput would have nothing to do.
    if (extendsStretch()) { // the common case
        appendBytes(bytes);
        return;
    }
    // With 2 fallback characters left, the bytes "?abc" shrink to "bc" and the count drops to 0.
    if (fallbackLeft_ > 0) {
        const qsizetype skipped = qMin<qsizetype>(fallbackLeft_, bytes.size());
        fallbackLeft_ -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
    // Bytes that were all fallback must not reach beginOutput, which would write a waiting break
    // and start the paragraph.
    if (bytes.isEmpty())
        return;
    beginOutput();
    appendBytes(bytes);
}

// Whether bytes now would just continue the stretch being collected.
bool Reader::extendsStretch() const
{
    return stretchOpen_ && fallbackLeft_ == 0 && !pendingBreak_ && !pendingCell_
        && stack_.back().chars == runChars_ && stack_.back().para == textPara_;
}

// Text bytes and hex bytes that follow in a glyph stretch change no state,
// so they are taken from the tokenizer in one go.
void Reader::takeGlyphText()
{
    // Other code pages are left out because their bytes must go through runBytes_ and the decoder.
    if (runCodepage_ == kBytesAsGlyphs && overflowSkipFrom_ == 0 && extendsStretch())
        tokens_.appendBytesAsLatin1(runText_);
}

void Reader::appendBytes(QByteArrayView bytes)
{
    // The code page is looked up once for a stretch and holds until flushBytes closes it.
    if (!stretchOpen_) {
        runCodepage_ = fonts_.codepageOf(runChars_.font);
        stretchOpen_ = true;
    }
    // Collected instead of decoded token by token, so a character whose bytes come as separate
    // \'hh tokens is decoded whole.
    if (runCodepage_ != kBytesAsGlyphs)
        runBytes_.append(bytes.data(), bytes.size());
    else if (bytes.size() == 1) // a \'hh byte, the most common token of glyph text
        runText_ += QChar(uchar(bytes.front()));
    else
        runText_.append(QLatin1String(bytes.data(), bytes.size()));
}

void Reader::addChar(char16_t ch)
{
    // beginOutput comes first, as it may close the old run; then the held bytes are decoded, so
    // that they stay in front of this character.
    beginOutput();
    flushBytes();
    runText_ += QChar(ch);
}

void Reader::addUnicode(int value)
{
    // Set before the value is checked: the fallback is skipped even when the character itself is
    // dropped.
    fallbackLeft_ = state().unicodeSkip;
    // RTF writes codes above 32767 as negative 16-bit numbers: -3913 becomes 61623 (0xF0B7), which
    // in a glyph font then becomes 0xB7.
    if (value < 0)
        value += 65536;
    if (value <= 0 || value > 0x10FFFF)
        return;
    if (value >= 0xF020 && value <= 0xF0FF && fonts_.codepageOf(state().chars.font) == kBytesAsGlyphs)
        value -= 0xF000; // a symbol font's private-use code stands for its byte
    beginOutput();
    flushBytes();
    // A code beyond 16 bits takes two UTF-16 units: 0x1F600 becomes 0xD83D 0xDE00.
    if (value > 0xFFFF) {
        runText_ += QChar(QChar::highSurrogate(char32_t(value)));
        runText_ += QChar(QChar::lowSurrogate(char32_t(value)));
    } else {
        runText_ += QChar(char16_t(value));
    }
}

// Ends the paragraph without writing its break yet; the newline goes out when something follows.
// That is how a final \par leaves no empty paragraph behind.
void Reader::paragraph()
{
    enterTableLevel(nesting_.levelFor(state().para.tableDepth));
    if (state().para.list == 0)
        lists_.paragraphWithoutList();
    // A tab still waiting for a next cell's text is dropped, as the paragraph has ended.
    pendingCell_ = false;
    if (pendingBreak_ || (!paragraphStarted_ && pageBreakNext_))
        beginOutput(); // the previous paragraph was empty, or this one starts a page
    // Taken at the end, so formatting words anywhere in the paragraph count, and after
    // beginOutput, which may just have set pageBreakHere_.
    pendingPara_ = state().para;
    pendingPara_.pageBreakBefore |= pageBreakHere_;
    pendingBreak_ = true;
    paragraphStarted_ = false;
    pageBreakHere_ = false;
}

// \page ends the paragraph it is in, unless that has no text yet, and the
// next one starts a page.
void Reader::pageBreak()
{
    if (paragraphStarted_)
        paragraph();
    // A second \page before any text finds this already set and adds no further page.
    pageBreakNext_ = true;
}

// Returns the number of the list that has `stop` added. Stored lists are never altered, since
// other paragraphs and groups may hold their numbers; a changed copy gets its own number. At
// either limit the stop is dropped and the old number returned.
int Reader::addTabStop(int list, TabStop stop)
{
    std::vector<TabStop> stops = tabLists_[size_t(list)];
    if (int(stops.size()) >= kMaxTabStops)
        return list;
    // Keeps the stops in order of position, with one stop at each; a later stop at the same
    // position replaces the earlier one.
    const auto at = std::find_if(stops.begin(), stops.end(),
                                 [&](const TabStop &t) { return t.position >= stop.position; });
    if (at != stops.end() && at->position == stop.position)
        *at = stop;
    else
        stops.insert(at, stop);
    // The letter carries the kind and also separates the positions: 720 with kind 0 and 1440 with
    // kind 1 give "720a1440b".
    QByteArray key;
    for (const TabStop &t : stops)
        key += QByteArray::number(t.position) + char('a' + t.kind);
    // Equal lists share a number, so paragraphs with the same stops can share a cached format.
    const auto known = tabListNumbers_.constFind(key);
    if (known != tabListNumbers_.constEnd())
        return *known;
    if (int(tabLists_.size()) >= kMaxTableEntries)
        return list;
    const int number = int(tabLists_.size());
    tabLists_.push_back(std::move(stops));
    tabListNumbers_.insert(key, number);
    return number;
}

void Reader::applyParagraph(const ParaState &para)
{
    // A new paragraph starts with the format of the one before, so an unchanged format needs no
    // edit.
    if (para == blockPara_)
        return;
    // Text collected so far may hold the newline that began this paragraph; its edit must come
    // first, or the format would go to the paragraph before.
    flushRun();
    if (formatsWanted_) {
        addEdit(Edit::Paragraph, paragraphFormatOf(para));
        if (para.list != 0) {
            addEdit(Edit::List, 0, qsizetype(batch_.lists.size()));
            batch_.lists.push_back(lists_.itemOf(para.list, para.listLevel));
        }
    }
    blockPara_ = para;
}

int Reader::paragraphFormatOf(const ParaState &para)
{
    const auto it = paragraphFormats_.constFind(para);
    if (it != paragraphFormats_.constEnd())
        return *it;
    if (nextParagraphFormat_ >= kMaxCachedFormats) {
        paragraphFormats_.clear();
        nextParagraphFormat_ = 0;
    }
    const int number = nextParagraphFormat_++;
    paragraphFormats_.insert(para, number);
    addEdit(Edit::DefineParagraph, number, qsizetype(batch_.paragraphs.size()));
    batch_.paragraphs.push_back(makeParagraphFormat(para));
    return number;
}

// Starts from an empty format and leaves zero values unset, so the result carries just what the
// paragraph states.
QTextBlockFormat Reader::makeParagraphFormat(const ParaState &para) const
{
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(para.alignment));
    const auto pixels = [](int twips) { return twips / kTwipsPerPixel; };
    if (para.leftIndent != 0)
        format.setLeftMargin(pixels(para.leftIndent));
    if (para.rightIndent != 0)
        format.setRightMargin(pixels(para.rightIndent));
    if (para.firstIndent != 0)
        format.setTextIndent(pixels(para.firstIndent));
    if (para.spaceBefore != 0)
        format.setTopMargin(pixels(para.spaceBefore));
    if (para.spaceAfter != 0)
        format.setBottomMargin(pixels(para.spaceAfter));
    if (para.lineSpacing != 0) {
        // A multiple counts in 240ths of a line: 360 gives 150 percent.
        if (para.lineMultiple)
            format.setLineHeight(qAbs(para.lineSpacing) * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        else if (para.lineSpacing > 0)
            format.setLineHeight(pixels(para.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            format.setLineHeight(pixels(-para.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (para.pageBreakBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (para.style != 0)
        format.setProperty(ParagraphStyleProperty, para.style);
    if (para.tabs != 0) {
        QList<QTextOption::Tab> tabs;
        for (const TabStop &stop : tabLists_[size_t(para.tabs)]) {
            static const QTextOption::TabType kTypes[] = {QTextOption::LeftTab, QTextOption::RightTab,
                                                          QTextOption::CenterTab, QTextOption::DelimiterTab};
            tabs.append(QTextOption::Tab(pixels(stop.position), kTypes[stop.kind],
                                         stop.kind == DecimalTab ? QChar('.') : QChar()));
        }
        format.setTabPositions(tabs);
    }
    return format;
}

void Reader::flushBytes()
{
    // Closed even when no bytes are held, so the next bytes go through beginOutput and look up
    // their code page again.
    stretchOpen_ = false;
    if (runBytes_.isEmpty())
        return;
    decoder_.decode(runBytes_, runCodepage_, runText_);
    runBytes_.resize(0); // keeps the buffer for the next stretch
}

void Reader::flushRun()
{
    // Must come before the run is measured, as decoding adds to its text.
    flushBytes();
    // A format that changed again before any text came makes no edit and takes no number.
    if (runEmpty())
        return;
    // Kept ahead of the text edit, because it may add the definition which that edit refers to.
    const int format = formatOf(runChars_);
    addEdit(runChars_.hidden ? Edit::Hidden : Edit::Text, format, runStart_, runText_.size() - runStart_);
    runStart_ = runText_.size();
    // Inside a table many short cells can fill a batch with edits while the text stays small, so
    // both are limited there.
    const bool full = nesting_.tables > 0 ? runStart_ >= kTableBatchChars || batch_.edits.size() >= kTableBatchEdits
                                          : runStart_ >= kBatchChars;
    if (full && nesting_.rows == 0) { // a row goes whole: its definition comes at its end
        sink_.take(batch_);
        ++handedOver_;
        // The sink empties the batch it takes, so offsets into the text start from 0 again.
        runStart_ = 0;
    }
}

// The last \par ends the last paragraph and adds no empty one after it.
// At the end of the document it is the document's last paragraph mark and
// gives the last paragraph its format. Inside a document the last paragraph
// read joins the rest of the paragraph the insertion began in, which keeps
// that paragraph's format.
void Reader::finish()
{
    // Rows the file left open are closed from the deepest outwards, before the table level drops
    // to 0.
    while (nesting_.rows > 0)
        endRow(nesting_.rows);
    enterTableLevel(0);
    flushRun();
    if (atDocumentEnd_) {
        // The waiting break gives its format but no newline: "A\par B\par" ends as two paragraphs,
        // not three.
        if (pendingBreak_)
            applyParagraph(pendingPara_);
        else if (anyOutput_ && (breaksInserted_ || textPara_ != ParaState()))
            applyParagraph(textPara_);
    } else if (breaksInserted_ && formatsWanted_) {
        addEdit(Edit::HostFormat, 0);
    }
    if (!batch_.isEmpty())
        sink_.take(batch_);
}

} // namespace rtf::reading
