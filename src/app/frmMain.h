#pragma once
// The main frame: menus, toolbar and status bar around the workspace that
// holds the document windows.

#include "Command.h"
#include "FrameContext.h"
#include "LoadError.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class CommonDialog;
class Form1;
class Form2;
class HelpPageBox;
class QComboBox;
class ReplaceDialog;
class QMdiArea;
class QTimer;
class QToolBar;
class RecentFilesMenu;
class RecoveryScheduler;
struct LeftoverCopy;
class QSessionManager;
class RichTextBox;
class StatusBar;
class WindowMenu;

class frmMain : public QMainWindow, public FrameContext
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    // Edit > Replace's dialog once it was opened, else nullptr.
    ReplaceDialog *replaceDialog() const;
    ~frmMain() override;

    // Runs the load sequence, then shows the frame maximized. When a step
    // fails, shows the error message and ends the program; returns false.
    bool loadAndShow();
    // The usage counter's step of the load sequence; it throws on failure.
    void setCounterStep(std::function<void(frmMain &)> step) { counterStep_ = std::move(step); }

    QMainWindow *frameWindow() override { return this; }
    QAction *menuItem(const QString &name) const override;
    QAction *toolButton(const QString &key) const override;
    Form1 *activeDocument() const override;
    QMdiArea *workspace() const override { return mdiArea_; }
    void runCommand(Command command, double value = 0) override;
    void tbToolBar_ButtonClick(const QString &key);

    QToolBar *tbToolBar = nullptr;
    QComboBox *Combo1 = nullptr;
    RichTextBox *Times = nullptr;
    HelpPageBox *OLE1 = nullptr; // the help page's box on the toolbar
    StatusBar *sbStatusBar = nullptr;
    CommonDialog *cd1 = nullptr;
    QTimer *Timer1 = nullptr; // menu state, every 100 ms
    QTimer *Timer3 = nullptr; // milestone check, every 2000 ms

signals:
    // A new document window is in the workspace.
    void documentWindowCreated(Form1 *document);
    // The frame is shown after a successful load; what follows (the
    // recovery question, files from the command line) comes after this.
    void frameShown();
    // Exit Program was confirmed: the program ends right after, unsaved.
    void exitConfirmed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void load();

    // Puts `ready` (or a new, empty window) into the workspace under the next number.
    Form1 *newDocumentWindow(int &counter, Form1 *ready = nullptr);

    // -- formatting, clipboard and find (FormatCommands.cpp) --
    void cut();
    void copy();
    void paste();
    void showFind();
    void setCharacterSize(double points);
    void customSize();
    void setAlignment(int alignment);
    void chooseBackgroundColor();
    void chooseTextColor();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();

    // -- window arrangement, bars, menu state and exit (WindowCommands.cpp) --
    void setUpWindowCommands(); // in the constructor, after the menus
    void exitProgram();
    void tileHorizontal();
    void tileVertical();
    void arrangeIcons();
    void toggleBar(QWidget *bar, const char *itemName);
    void Timer1_Timer();
    // Closes the child windows one by one, each through its own closing;
    // false, at once, when one stays open.
    bool closeChildWindows();
    void commitSession(QSessionManager &manager);
    WindowMenu *windowMenu_ = nullptr;
    QList<QAction *> documentCommands_; // enabled only while a child is active

    // -- undo, select all, replace, zoom, keys at the caret, the document's
    //    status panels and dropped files (EditCommands.cpp) --
    void setUpEditCommands(); // in the constructor, after the menus
    void undo();
    void redo();
    void selectAll();
    void showReplace();
    void zoom(int direction); // +1 in, -1 out, 0 actual size
    void toggleKeysAtCaret();
    void refreshEditItems(); // at every tick of Timer1
    QPointer<ReplaceDialog> replaceDialog_;

    // -- usage counter, count window and help page (InfoCommands.cpp) --
    void showCountWindow();
    void openHelpPage();
    void Timer3_Timer();
    QPointer<Form2> countWindow_;

    // -- about box (AboutCommand.cpp) --
    void showAbout();

    // -- files given at start-up (StartupFiles.cpp) --
public:
    // The command line's files, opened in new windows once the frame is shown.
    void setStartupFiles(const QStringList &paths);
    // Files a later start handed over: opened in new windows (after the
    // start-up files, if the frame is not shown yet); the frame comes to the front.
    void openHandedOverFiles(const QStringList &paths);
    // The desktop's "New Document": a new document window, after the files
    // (at once when the frame is shown, else once it is).
    void requestNewDocumentWindow();
private:
    void openStartupFiles();
    void comeToFront();
    void openInNewWindows(const QStringList &paths);
    void openNextInNewWindow();
    QStringList startupFiles_;
    QStringList waitingToOpen_; // in new windows, one after the other
    bool openingInNewWindow_ = false;
    bool newDocumentAfterFiles_ = false; // asked for with the start-up files, opened after them
    bool startupFilesOpened_ = false;
    bool newDocumentRequested_ = false;

    // -- page set-up, preview and recent files (FileCommands.cpp) --
    void setUpFileCommands(); // in the constructor, after the menus
    void followDocumentFile(Form1 *document);
    void openRecentFile(int number);
    RecentFilesMenu *recentFiles_ = nullptr;

    // -- recovery copies (RecoveryHooks.cpp) --
    void startRecovery(); // at the end of the constructor
    void offerRecovery(); // once the frame is shown
    void restoreLeftovers(std::shared_ptr<QList<LeftoverCopy>> waiting);
    RecoveryScheduler *recovery_ = nullptr; // none while copies are off

    QMdiArea *mdiArea_ = nullptr;
    QHash<QString, QAction *> menuItems_;
    QHash<QString, QAction *> toolButtons_;
    std::function<void(frmMain &)> counterStep_;
    int newDocumentCounter_ = 0;
    int newWindowCounter_ = 0;
    int toolbarNewCounter_ = 0;
};
