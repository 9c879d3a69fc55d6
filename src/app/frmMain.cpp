/*
 * Builds the main window around a workspace of child windows and routes its commands. The menus
 * and the toolbar are made from two tables, and a click in either ends in runCommand, which hands
 * the work to a member or a helper; a toolbar key is first translated into its command. Actions
 * are kept by name while the menus are built, and later set-up and the timers find them there, so
 * the menus have to exist first. Construction leaves the frame hidden and its timers stopped;
 * loadAndShow has to follow to start them, load the starting state and show the window.
 */
#include "frmMain.h"

#include "CaretStyleMarks.h"
#include "CommonDialog.h"
#include "DocumentFiles.h"
#include "Form1.h"
#include "GlyphFont.h"
#include "HelpPageBox.h"
#include "Interaction.h"
#include "LargePaste.h"
#include "MenuTable.h"
#include "PageSetupCommand.h"
#include "RecoveryScheduler.h"
#include "RichTextBox.h"
#include "Resources.h"
#include "ScreenPlacement.h"
#include "SpellingCommands.h"
#include "StatusBar.h"
#include "ToolbarTable.h"
#include "UnicodeCommands.h"
#include "UnicodePreview.h"
#include "Twips.h"
#include "UsageCounter.h"
#include "WindowNumber.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

namespace {
const char *const loadErrorText =
    "Unable to load the program registry information. Please mail to us about the problem. "
    "Sorry for your inconvenience.";
}

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    // Has to come before the first ":/icons/" path below: Qt finds such files only in resources
    // that are already registered.
    ensureResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Moravel : Tulivo"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tulivo.png")));
    // An accepted close deletes the frame, so it must live on the heap; a close that closeEvent
    // ignores leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(mdiArea_);

    // Menus come before setUpWindowCommands further down, which looks up its items by name and
    // finds the Window menu among the menu bar's children.
    buildMenus();
    buildToolbar();
    new CaretStyleMarks(*this); // owned by the frame

    sbStatusBar = new StatusBar(this);
    sbStatusBar->setMinimumHeight(twipsToPixels(270));
    setStatusBar(sbStatusBar);
    setUpSpellingCommands(*this);

    cd1 = new CommonDialog(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Ten ticks a second once loadAndShow starts it, so the enabled state of the document commands
    // can lag behind a window change by about a tenth of a second.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    setUpWindowCommands();
    setUpFileCommands();
    setUpEditCommands();
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(2000);
    connect(Timer3, &QTimer::timeout, this, &frmMain::Timer3_Timer);
    // Only registers the step; load() runs it later, and skips it when none was set.
    if (usageCounterEnabled())
        setCounterStep([](frmMain &frame) { usageCounterStep(*frame.Times); });

    // Restored, the frame's client area is 5400 x 4395 twips, centred.
    resize(twipsSize(5400, 4395));
    centreOnScreen(this);
    startRecovery();
}

frmMain::~frmMain()
{
    // The workspace goes after this frame is only a QWidget; its last
    // activation signals, as its windows go, must reach no helper that asks
    // the frame for its active document.
    disconnect(mdiArea_, &QMdiArea::subWindowActivated, nullptr, nullptr);
}

// Turns the flat table into nested menus in one pass. A row's depth says which open menu it
// belongs to: depth 0 goes on the menu bar, depth d into menus[d - 1]. A parent row must therefore
// come before its children, and depth may rise by only one from row to row.
void frmMain::buildMenus()
{
    const QList<MenuEntry> &table = menuTable();
    // Deeper slots keep old menus when the depth falls again; they are not read before a new
    // parent row at that depth replaces them. Three slots allow submenus down to depth 2 and plain
    // items down to depth 3.
    QMenu *menus[3] = {nullptr, nullptr, nullptr}; // the open menu at each depth
    for (int row = 0; row < table.size(); ++row) {
        const MenuEntry &entry = table.at(row);
        // With depths 0, 1, 2, 1, the first two rows open menus because the next row is one
        // deeper; the third does not, as 1 is not 3, and the last has no row after it.
        const bool hasChildren = row + 1 < table.size() && table.at(row + 1).depth == entry.depth + 1;
        const QString name = QLatin1String(entry.name);
        QAction *action = nullptr;
        // A separator reads menus[depth - 1] without the depth 0 case the other rows have, so it
        // must stand at depth 1 or more.
        if (qstrcmp(entry.caption, "-") == 0) {
            action = menus[entry.depth - 1]->addSeparator();
        } else if (hasChildren) {
            QMenu *menu = entry.depth == 0 ? menuBar()->addMenu(QString::fromUtf8(entry.caption))
                                           : menus[entry.depth - 1]->addMenu(QString::fromUtf8(entry.caption));
            menu->setObjectName(name);
            menus[entry.depth] = menu;
            // Keeping the submenu's own action lets menuItem() find it like a plain item;
            // disabling that action greys out the whole submenu.
            action = menu->menuAction();
        } else {
            QWidget *owner = entry.depth == 0 ? static_cast<QWidget *>(menuBar()) : menus[entry.depth - 1];
            action = new QAction(QString::fromUtf8(entry.caption), owner);
            if (entry.depth == 0)
                menuBar()->addAction(action);
            else
                menus[entry.depth - 1]->addAction(action);
            // The shortcut must be a string, never null; an empty one means no key, and one string
            // may list several.
            if (*entry.shortcut)
                action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(entry.shortcut)));
            if (entry.mark != MenuMark::None) {
                action->setCheckable(true);
                action->setChecked(entry.mark == MenuMark::Fixed);
            }
            // Qt flips a checkable item before it emits triggered, so the mark is put back here.
            // Connected first, this runs before the command does.
            if (entry.mark == MenuMark::Fixed) // its check mark never changes
                connect(action, &QAction::triggered, action, [action] { action->setChecked(true); });
            const Command command = entry.command;
            const double value = entry.value;
            connect(action, &QAction::triggered, this, [this, command, value] { runCommand(command, value); });
        }
        action->setObjectName(name);
        // Separators are entered too. A name used twice would leave only the later row to be
        // found.
        menuItems_.insert(name, action);
    }

    // Ctrl+F4 closes the active document window, as in other multiple-document
    // programs; the workspace has no working key for a maximized child.
    auto *closeChild = new QAction(this);
    closeChild->setObjectName(QStringLiteral("closeDocument"));
    closeChild->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(closeChild, &QAction::triggered, this, [this] { mdiArea_->closeActiveSubWindow(); });
    addAction(closeChild);
}

void frmMain::buildToolbar()
{
    tbToolBar = addToolBar(QStringLiteral("Tool Bar"));
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    tbToolBar->setIconSize(QSize(16, 16));
    tbToolBar->setMinimumHeight(twipsToPixels(420));
    // Qt's own popup for hiding toolbars would bypass the "tbr" item, whose check mark toggleBar
    // reads, and leave that mark out of step with the bar.
    tbToolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    auto *alignGroup = new QActionGroup(this);
    alignGroup->setExclusive(true);
    for (const ToolEntry &entry : toolbarTable()) {
        if (entry.kind == ToolKind::Separator) {
            tbToolBar->addSeparator();
            continue;
        }
        const QString key = QLatin1String(entry.key);
        const QIcon fallback(QStringLiteral(":/icons/%1.png").arg(QLatin1String(entry.image)));
        QAction *action = tbToolBar->addAction(QIcon::fromTheme(QLatin1String(entry.themeIcon), fallback), key);
        // Spaces are dropped from a copy, so a key "A B" names the action "tbAB" while the key
        // itself stays whole for the lookup and the command.
        action->setObjectName(QStringLiteral("tb") + QString(key).remove(QLatin1Char(' ')));
        action->setToolTip(key);
        action->setData(key);
        if (entry.kind == ToolKind::Group) {
            action->setCheckable(true);
            alignGroup->addAction(action);
        }
        // Uses triggered rather than toggled: code that merely sets a button's checked state does
        // not run its command.
        connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        toolButtons_.insert(key, action);
    }

    Combo1 = new QComboBox(tbToolBar);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItem(glyphFontName());
    Combo1->setToolTip(QStringLiteral("Font Name"));
    Combo1->setEditable(false);
    Combo1->setFixedWidth(twipsToPixels(1815));
    // Adding the first item selects it by itself; the selection is cleared here until load() picks
    // index 0.
    Combo1->setCurrentIndex(-1);
    tbToolBar->addWidget(Combo1);

    // Holds the usage count for the whole run; never shown.
    Times = new RichTextBox(tbToolBar);
    Times->setObjectName(QStringLiteral("Times"));
    Times->hide();

    // Placed by hand, outside the toolbar's own layout; hides with the toolbar.
    OLE1 = new HelpPageBox(tbToolBar);
    OLE1->setGeometry(twipsRect(9360, 120, 375, 255));
    connect(OLE1, &HelpPageBox::activated, this, &frmMain::openHelpPage);
}

// Gives null for an unknown name. load() and toggleBar use the result unchecked, so the names they
// pass must be in the menu table.
QAction *frmMain::menuItem(const QString &name) const { return menuItems_.value(name); }

QAction *frmMain::toolButton(const QString &key) const { return toolButtons_.value(key); }

// Gives null when there is no child window and also when the current one holds something other
// than a Form1, so callers must cope with null.
Form1 *frmMain::activeDocument() const
{
    // The current child stays current while the frame itself is not the
    // active window (a message box over it, for instance).
    if (QMdiSubWindow *child = mdiArea_->currentSubWindow())
        return qobject_cast<Form1 *>(child->widget());
    return nullptr;
}

// Returns true once the frame is shown, false when load() threw. Only load() is guarded; an
// exception from the steps after it goes on to the caller.
bool frmMain::loadAndShow()
{
    Timer1->start();
    Timer3->start();
    try {
        load();
    } catch (...) {
        // Stopped before the message box, since a modal box runs an event loop in which the timers
        // would go on ticking over a half-loaded frame.
        Timer1->stop();
        Timer3->stop();
        interaction().messageBox(nullptr, QLatin1String(loadErrorText), QStringLiteral("Error"),
                                 MsgIcon::Critical, MsgButtons::OK);
        if (recovery_)
            recovery_->endRun(); // its lock file goes
        interaction().endProgram(1);
        return false;
    }
    // From here on the frame is visible, so the steps below have a window to report in; recovery
    // is offered before the startup files are opened.
    showMaximized();
    emit frameShown();
    reportGlyphMapProblem(*sbStatusBar);
    offerRecovery();
    openStartupFiles();
    return true;
}

// Has no result to check: a failure in any step, the counter step included, reaches loadAndShow as
// an exception.
void frmMain::load()
{
    Times->setVisible(false);
    // Ticking an item in code does not emit triggered, so no bar is toggled. The marks must match
    // the visible bars, because the next click flips the mark and toggleBar then applies it.
    menuItem(QStringLiteral("status"))->setChecked(true);
    menuItem(QStringLiteral("tbr"))->setChecked(true);
    Combo1->setCurrentIndex(0);
    // Stays only until the first Timer1 tick, which writes its own text over it.
    sbStatusBar->setSimpleText(QStringLiteral("Loading all supporting files"));
    if (counterStep_)
        counterStep_(*this);
}

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
    runCommand(commandForToolKey(key));
}

// The value matters only to CharacterSize and RecentFile, the latter cutting it to a whole number.
// There is no default case, so compilers can warn when a new Command is not handled here.
void frmMain::runCommand(Command command, double value)
{
    switch (command) {
    case Command::None: break;
    // The three ways to a new window count separately, so windows opened by different commands can
    // bear the same number.
    case Command::NewDocument: newDocumentWindow(newDocumentCounter_); break;
    case Command::NewWindow: newDocumentWindow(newWindowCounter_); break;
    case Command::ToolbarNew: newDocumentWindow(toolbarNewCounter_); break;
    case Command::OpenDocument: openDocument(activeDocument()); break;
    case Command::SaveDocument: saveDocument(activeDocument()); break;
    // The menu prints through the document's own dialog, which needs a document to read it from;
    // the toolbar uses the frame's dialog and passes a possibly null document on.
    case Command::PrintFromMenu:
        if (Form1 *doc = activeDocument())
            printDocument(doc, doc->cd1);
        break;
    case Command::PrintFromToolbar: printDocument(activeDocument(), cd1); break;
    case Command::ExitProgram: exitProgram(); break;
    case Command::Cut: cut(); break;
    case Command::Copy: copy(); break;
    case Command::Paste: paste(); break;
    case Command::Find: showFind(); break;
    case Command::CharacterSize: setCharacterSize(value); break;
    case Command::CustomSize: customSize(); break;
    case Command::AlignLeft: setAlignment(0); break;
    case Command::AlignRight: setAlignment(1); break;
    case Command::Center: setAlignment(2); break;
    case Command::BackgroundColor: chooseBackgroundColor(); break;
    case Command::TextColor: chooseTextColor(); break;
    case Command::Bold: toggleBold(); break;
    case Command::Italic: toggleItalic(); break;
    case Command::Underline: toggleUnderline(); break;
    case Command::Cascade: mdiArea_->cascadeSubWindows(); break;
    case Command::TileHorizontal: tileHorizontal(); break;
    case Command::TileVertical: tileVertical(); break;
    case Command::ArrangeIcons: arrangeIcons(); break;
    case Command::ToggleStatusBar: toggleBar(sbStatusBar, "status"); break;
    case Command::ToggleToolBar: toggleBar(tbToolBar, "tbr"); break;
    case Command::CountWindow: showCountWindow(); break;
    case Command::Readme: openHelpPage(); break;
    case Command::About: showAbout(); break;
    case Command::ExportUnicode: exportAsUnicode(*this); break;
    case Command::ImportUnicode: importUnicode(*this); break;
    case Command::ChooseGlyphMap: chooseGlyphMap(*this); break;
    case Command::UnicodePreview: toggleUnicodePreview(*this); break;
    case Command::CheckSpelling: toggleSpellChecking(*this); break;
    case Command::NextMisspelling: goToNextMisspelling(*this); break;
    case Command::PageSetup: pageSetUpDocument(activeDocument()); break;
    case Command::PrintPreview: previewDocument(activeDocument()); break;
    case Command::RecentFile: openRecentFile(int(value)); break;
    case Command::Undo: undo(); break;
    case Command::Redo: redo(); break;
    case Command::SelectAll: selectAll(); break;
    case Command::Replace: showReplace(); break;
    case Command::ZoomIn: zoom(+1); break;
    case Command::ZoomOut: zoom(-1); break;
    case Command::ActualSize: zoom(0); break;
    case Command::KeysAtCaret: toggleKeysAtCaret(); break;
    case Command::CopyAsUnicode: copyAsUnicode(*this); break;
    }
}

// Puts a form, the given one or a new one, into a maximized, active child window. The caller's
// counter is advanced: one standing at 4 becomes 5 and the title ends in 5.
Form1 *frmMain::newDocumentWindow(int &counter, Form1 *ready)
{
    const int number = nextWindowNumber(counter);
    Form1 *form = ready ? ready : new Form1;
    LargePaste::attach(*form->T1); // a large paste is built off this thread and undone at once
    form->setWindowTitle(QStringLiteral("Tulivo Document ") + QString::number(number));
    QMdiSubWindow *child = mdiArea_->addSubWindow(form);
    form->show(); // one read while hidden would stay hidden inside its child window
    // Closing the child deletes it together with the form inside, so a returned pointer must not
    // be used after that.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowIcon(form->windowIcon());
    // The child's own menu carries the same key; two owners would cancel each other out.
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
    // An item that carries Ctrl+F4 loses all its keys, not just that one; the frame's
    // closeDocument action then answers the key alone.
    for (QAction *item : child->systemMenu()->actions()) {
        if (item->shortcuts().contains(closeKey))
            item->setShortcuts({});
    }
    child->showMaximized();
    mdiArea_->setActiveSubWindow(child);
    // Sent last, so receivers find the form titled, inside its child window and activated.
    emit documentWindowCreated(form);
    return form;
}

