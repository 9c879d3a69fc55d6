// Pictures: a \pict group's words, its hex or binary data and its end.
#include "RtfReaderState.h"

#include <QBuffer>
#include <QImageReader>

namespace rtf::reading {

void Reader::enterPicture()
{
    state().destination = Destination::Picture;
    picture_ = PictureState();
}

void Reader::pictureControl(const ControlWord &word, const Token &token)
{
    if (word.kind == Kind::Destination) {
        if (word.action == Action::Skip || word.action == Action::Picture)
            skipGroup();
        return;
    }
    const int p = qBound(0, token.parameter, kMaxTwips * 100);
    if (word.action == Action::PictureKind) {
        picture_.kind = word.character;
        return;
    }
    if (!token.hasParameter)
        return;
    switch (word.action) {
    case Action::PictureWidth: picture_.width = p; break;
    case Action::PictureHeight: picture_.height = p; break;
    case Action::PictureGoalWidth: picture_.goalWidth = p; break;
    case Action::PictureGoalHeight: picture_.goalHeight = p; break;
    case Action::PictureScaleX: picture_.scaleX = qMin(p, 10000); break;
    case Action::PictureScaleY: picture_.scaleY = qMin(p, 10000); break;
    default: break;
    }
}

// The picture's data as hex digits; white space and anything else between them is ignored.
void Reader::pictureHex(QByteArrayView text)
{
    if (picture_.bytes.size() >= kMaxPictureBytes)
        return;
    for (const char c : text) {
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            continue;
        if (picture_.highNibble < 0) {
            picture_.highNibble = value;
        } else {
            picture_.bytes += char(picture_.highNibble * 16 + value);
            picture_.highNibble = -1;
        }
    }
}

// PNG and JPEG pictures go into the document at the size the file gives
// them; other kinds, which Qt cannot show, and data Qt cannot read are dropped.
void Reader::finishPicture()
{
    PictureState picture = std::move(picture_);
    picture_ = PictureState();
    if (picture.kind == OtherPicture || picture.bytes.isEmpty() || picture.bytes.size() >= kMaxPictureBytes
        || (destination() != Destination::Text && destination() != Destination::PicturesOnly))
        return;
    QBuffer buffer(&picture.bytes); // this thread's own; only the header is read
    buffer.open(QIODevice::ReadOnly);
    QImageReader check(&buffer);
    const QSize pixels = check.size();
    if (!check.canRead() || pixels.isEmpty())
        return;
    if (skipFallback())
        return;
    Picture shown;
    if (picture.goalWidth > 0 && picture.goalHeight > 0) {
        shown.width = picture.goalWidth / kTwipsPerPixel * picture.scaleX / 100.0;
        shown.height = picture.goalHeight / kTwipsPerPixel * picture.scaleY / 100.0;
    } else if (picture.scaleX != 100 || picture.scaleY != 100) {
        shown.width = pixels.width() * picture.scaleX / 100.0;
        shown.height = pixels.height() * picture.scaleY / 100.0;
    }
    buffer.close();
    shown.bytes = std::move(picture.bytes);
    beginOutput();
    flushRun();
    if (!formatsWanted_) {
        // The text has no place for it, but it ends the run and takes waiting
        // breaks, and the text path is told where it stood.
        addEdit(Edit::Picture, 0, -1);
        return;
    }
    addEdit(Edit::Picture, formatOf(runChars_), qsizetype(batch_.pictures.size()));
    batch_.pictures.push_back(std::move(shown));
}

} // namespace rtf::reading
