#include "Form1.h"

#include "BackgroundOpen.h"
#include "CommonDialog.h"
#include "DocumentFiles.h"
#include "FindPanel.h"
#include "GlyphFont.h"
#include "OnScreenKeyboard.h"
#include "RichTextBox.h"
#include "Resources.h"
#include "SpellingMarks.h"
#include "TextBoxPlacement.h"
#include "Twips.h"
#include "TextZoom.h"
#include "UnicodeInput.h"
#include "WordCount.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Makes a control as a child of `parent`, which then owns it. The object name is what button()
// later searches by.
template <typename W>
W *placed(QWidget *parent, const char *name, QRect geometry)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}
} // namespace

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    ensureResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" "));
    setWindowIcon(QIcon(QStringLiteral(":/icons/document.png")));
    setFont(layoutFont(QStringLiteral("Times New Roman"), 11.25, true));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    // The controls keep their places; T1 takes the room a larger window has.
    setMinimumSize(restoredClientSize());
    buildLayoutPage();

    textBoxLayout_ = twipsRect(120, 3360, 11655, 4095);
    T1 = placed<RichTextBox>(page_, "T1", textBoxLayout_);
    T1->setToolTip(QStringLiteral("Type Here"));
    T1->setFontSize(15.75);
    unicode::UnicodeInput::attach(T1); // Unicode Malayalam typed or pasted goes in as glyph codes
    SpellingMarks::attach(T1);          // misspelt words underlined, never stored
    TextZoom::attach(*T1);  // each window keeps its own zoom
    WordCount::attach(*T1); // for the status bar

    Command59 = placed<QPushButton>(page_, "Command59", twipsRect(240, 2040, 3855, 495));
    Command59->setText(QStringLiteral("Space "));
    Command59->setFont(layoutFont(QStringLiteral("Times New Roman"), 12, true));

    Command65 = placed<QPushButton>(page_, "Command65", twipsRect(10920, 2640, 975, 495));
    Command65->setText(QStringLiteral("Advanced"));
    Command65->setFont(layoutFont(QStringLiteral("Times New Roman"), 9.75, true));

    Frame1 = placed<QFrame>(page_, "Frame1", twipsRect(5520, 240, 5295, 2895));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setFont(layoutFont(glyphFontName(), 14.25, true));
    Frame1->setAutoFillBackground(true);

    buildFindPanel();

    cd1 = new CommonDialog(this);
    const auto remember = [this](const QString &path) { filePath_ = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); };
    connect(this, &Form1::fileLoaded, this, remember);
    connect(this, &Form1::fileSaved, this, remember);

    load();
}

Form1::~Form1()
{
    // No resize of the page may reach this window once it is half gone.
    page_->removeEventFilter(this);
    scroller_->viewport()->removeEventFilter(this);
}

QSize Form1::restoredClientSize() { return twipsSize(4680, 6090); }

void Form1::buildLayoutPage()
{
    // A window smaller than the layout scrolls it, so every key and the
    // whole text box can be reached; a larger one shows the page whole,
    // with no frame and no scroll bar, as the window itself.
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("layoutScroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidgetResizable(true);
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("layoutPage"));
    page_->setAutoFillBackground(true);
    scroller_->setWidget(page_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroller_);
    page_->installEventFilter(this);
    scroller_->viewport()->installEventFilter(this);
}

void Form1::buildFindPanel()
{
    Frame2 = placed<QGroupBox>(page_, "Frame2", twipsRect(240, 240, 3855, 2295));
    Frame2->setTitle(QStringLiteral("Find"));
    Frame2->setFont(layoutFont(QStringLiteral("Times New Roman"), 12, true));
    Frame2->setAutoFillBackground(true);

    Label1 = placed<QLabel>(Frame2, "Label1", twipsRect(120, 720, 1830, 255));
    Label1->setText(QStringLiteral("Enter Word to find"));
    Label1->setFont(findLabelFont(Label1->text(), Label1->width()));

    Text1 = placed<QLineEdit>(Frame2, "Text1", twipsRect(2040, 600, 1695, 375));
    Text1->setFont(layoutFont(glyphFontName(), 12, true));
    Text1->setText(QStringLiteral(" "));

    Text2 = placed<QLineEdit>(Frame2, "Text2", twipsRect(360, 1440, 975, 615));
    Text2->setText(QStringLiteral(" "));
    Text2->hide();

    Command104 = placed<QPushButton>(Frame2, "Command104", twipsRect(1920, 1320, 855, 495));
    Command104->setText(QStringLiteral("&Find"));
    Command104->setToolTip(QStringLiteral("Find the specified word in the current document"));

    Command105 = placed<QPushButton>(Frame2, "Command105", twipsRect(2880, 1320, 855, 495));
    Command105->setText(QStringLiteral("&Cancel"));
    Command105->setToolTip(QStringLiteral("Cancel operation"));
    connectFindPanel(this);
}

void Form1::load()
{
    T1->setText(QString());
    Frame2->hide();
    Frame1->hide();
    T1->setFontName(glyphFontName());
    // The keys, with their tooltips; the panels must lie above them.
    new OnScreenKeyboard({page_, Frame1, Command65, T1}); // owned by the window
    Frame2->raise();
    Frame1->raise();
    // The layout reaches as far as its farthest control, hidden panels too.
    QRect extent;
    for (QWidget *control : page_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        extent |= control->geometry();
    page_->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
    // Emptying the box and giving it its font are no steps the user took:
    // a new window has nothing to undo.
    T1->document()->clearUndoRedoStacks();
}

QPushButton *Form1::button(const QString &name) const
{
    // Searches the panels' children as well as the window's own, so "Command104" inside Frame2 is
    // found. The name of a control that is not a push button gives nullptr.
    return findChild<QPushButton *>(name);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && T1 && (watched == page_ || watched == scroller_->viewport()))
        placeTextBox();
    return QWidget::eventFilter(watched, event);
}

// The box takes the room the window shows beyond the layout; in a scrolled
// window it keeps its size in the layout.
void Form1::placeTextBox()
{
    T1->setGeometry(textBoxPlacement(textBoxLayout_, scroller_->viewport()->size()));
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing cancels an open still being read; the prompt is about what the window holds.
    if (BackgroundOpen *open = BackgroundOpen::of(*this))
        open->cancel();
    if (confirmClose(this)) {
        event->accept();
        emit closedThroughPrompt();
    } else {
        event->ignore();
    }
}
