#pragma once
// Every modal or process-level interaction of the program goes through this
// interface, so tests can script the answers and nothing ever blocks on a
// real dialog or ends the test process.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;
class QPageLayout;
class QPrinter;

enum class MsgIcon { None, Information, Exclamation, Critical };
enum class MsgButtons { OK, YesNo, YesNoCancel };
enum class MsgAnswer { OK, Yes, No, Cancel };

class Interaction
{
public:
    virtual ~Interaction();

    // Modal message box; Yes is the default button where there is one.
    virtual MsgAnswer messageBox(QWidget *parent, const QString &text, const QString &title,
                                 MsgIcon icon, MsgButtons buttons) = 0;
    // Modal input box; std::nullopt when cancelled.
    virtual std::optional<QString> inputBox(QWidget *parent, const QString &prompt,
                                            const QString &title, const QString &initial) = 0;
    // File dialogs take a Qt name filter ("Name (*.EXT)"); an empty result means cancelled.
    // They open in the folder `startAt`; a file's path there also offers its name.
    // The save dialog never asks before replacing a file and adds no extension.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                                 const QString &startAt = QString()) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                                 const QString &startAt = QString()) = 0;
    // Modal print dialog on the given printer; false when cancelled.
    virtual bool printDialog(QWidget *parent, QPrinter &printer, const QString &title,
                             bool selectionPreselected) = 0;
    // Modal page set-up dialog: paper, orientation and margins, shown from
    // and written back to `page`; false when cancelled.
    virtual bool pageSetupDialog(QWidget *parent, QPageLayout &page) = 0;
    // Modal print preview of the pages `paint` draws on the printer it is
    // given (as often as the view needs them); true when the user chose to
    // print from it, which the caller then does on its usual path.
    virtual bool printPreview(QWidget *parent, QPrinter &printer,
                              const std::function<void(QPrinter *)> &paint) = 0;
    // Modal colour dialog; std::nullopt when cancelled.
    virtual std::optional<QColor> colorDialog(QWidget *parent, const QColor &initial) = 0;
    // Hands a page to the system's browser; does not wait for it.
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program detached; does not wait for it.
    virtual bool startProgram(const QString &path, const QStringList &arguments) = 0;
    // Ends the program at once, running no close handler. The scripted
    // version only records the call, so callers must return right after it.
    virtual void endProgram(int exitCode) = 0;
};

// The interaction in force. Defaults to the real Qt implementation.
Interaction &interaction();
// Installs another implementation (tests); returns the previous one. Not owned.
Interaction *setInteraction(Interaction *replacement);

// Title every message box gets when the caller has none of its own.
inline const QString &programTitle()
{
    static const QString title = QStringLiteral("Tulivo");
    return title;
}
