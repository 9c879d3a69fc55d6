/*
 * Answers the program's dialogs from lists a test has filled, without showing a window. A dialog
 * call first appends a ShownDialog to `shown`, then takes the front entry of the list for its
 * kind, so answers are used up in the order the calls come. An empty list gives a fixed fallback
 * and raises `unscripted`. Opening a URL, starting a program and ending the program are recorded
 * in lists of their own and leave `shown` and `unscripted` alone.
 */
#include "ScriptedInteraction.h"

#include <QPrinter>
#include <QTemporaryDir>

// The interaction replaced here is kept for the destructor, so nested objects must go in the
// reverse order of their making.
ScriptedInteraction::ScriptedInteraction() { previous_ = setInteraction(this); }

ScriptedInteraction::~ScriptedInteraction() { setInteraction(previous_); }

QList<ShownDialog> ScriptedInteraction::messages() const
{
    QList<ShownDialog> result;
    for (const ShownDialog &d : shown)
        if (d.kind == QLatin1String("message"))
            result.append(d);
    return result;
}

MsgAnswer ScriptedInteraction::messageBox(QWidget *parent, const QString &text, const QString &title,
                                          MsgIcon icon, MsgButtons buttons)
{
    ShownDialog d;
    d.kind = QStringLiteral("message");
    d.text = text;
    // An empty title is recorded as the program's title, so a test compares with that and not with
    // an empty string.
    d.title = title.isEmpty() ? programTitle() : title;
    d.icon = icon;
    d.buttons = buttons;
    d.parent = parent;
    shown.append(d);
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    ++unscripted;
    // The fallback has to be an answer these buttons offer: a YesNo box gets No, since it has no
    // Cancel.
    switch (buttons) {
    case MsgButtons::OK: return MsgAnswer::OK;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::OK;
}

// The unnamed last argument, the initial text, is neither recorded nor given back: an unscripted
// prompt yields nullopt, not the offered text.
std::optional<QString> ScriptedInteraction::inputBox(QWidget *parent, const QString &prompt,
                                                     const QString &title, const QString &)
{
    ShownDialog d;
    d.kind = QStringLiteral("input");
    d.text = prompt;
    d.title = title;
    d.parent = parent;
    shown.append(d);
    if (!inputAnswers.isEmpty())
        return inputAnswers.takeFirst();
    ++unscripted;
    return std::nullopt;
}

// Open and save dialogs share `fileAnswers`, so a test that opens and then saves queues both paths
// in that order.
QString ScriptedInteraction::nextFile(QWidget *parent, const QString &kind, const QString &title,
                                      const QString &filter, const QString &startAt)
{
    ShownDialog d;
    d.kind = kind;
    d.title = title;
    d.filter = filter;
    d.startAt = startAt;
    d.parent = parent;
    shown.append(d);
    if (!fileAnswers.isEmpty())
        return fileAnswers.takeFirst();
    ++unscripted;
    return QString();
}

QString ScriptedInteraction::openFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                                          const QString &startAt)
{
    return nextFile(parent, QStringLiteral("open"), title, nameFilter, startAt);
}

QString ScriptedInteraction::saveFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                                          const QString &startAt)
{
    return nextFile(parent, QStringLiteral("save"), title, nameFilter, startAt);
}

bool ScriptedInteraction::pageSetupDialog(QWidget *parent, QPageLayout &page)
{
    ShownDialog d;
    d.kind = QStringLiteral("page");
    d.page = page;
    d.parent = parent;
    shown.append(d);
    // `page` changes only when a layout was queued. A queued nullopt and an empty list both return
    // false, but only the empty list counts as unscripted.
    if (pageSetupAnswers.isEmpty()) {
        ++unscripted;
        return false;
    }
    const std::optional<QPageLayout> answer = pageSetupAnswers.takeFirst();
    if (!answer)
        return false;
    page = *answer;
    return true;
}

bool ScriptedInteraction::printPreview(QWidget *parent, QPrinter &printer,
                                       const std::function<void(QPrinter *)> &paint)
{
    ShownDialog d;
    d.kind = QStringLiteral("preview");
    d.parent = parent;
    shown.append(d);
    // Never a real printer: without a place of the test's own the pages go
    // to a PDF file that is thrown away.
    QTemporaryDir scratch;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch.filePath(QStringLiteral("preview.pdf")));
    // Runs after the scratch file is set, so the hook can point the printer elsewhere, and before
    // the pages are drawn.
    if (onPreview)
        onPreview(printer);
    // Drawn before the answer is looked at, so `paint` runs even when the preview ends in false.
    // `scratch` must live until this is done.
    paint(&printer);
    if (previewAnswers.isEmpty()) {
        ++unscripted;
        return false;
    }
    return previewAnswers.takeFirst();
}

bool ScriptedInteraction::printDialog(QWidget *parent, QPrinter &printer, const QString &title,
                                      bool selectionPreselected)
{
    ShownDialog d;
    d.kind = QStringLiteral("print");
    d.title = title;
    d.selectionPreselected = selectionPreselected;
    d.parent = parent;
    shown.append(d);
    bool accept = false;
    if (!printAnswers.isEmpty())
        accept = printAnswers.takeFirst();
    else
        ++unscripted;
    // A refused dialog leaves the printer as it came, because the hook runs only on acceptance.
    if (accept && onPrint)
        onPrint(printer);
    return accept;
}

std::optional<QColor> ScriptedInteraction::colorDialog(QWidget *parent, const QColor &initial)
{
    ShownDialog d;
    d.kind = QStringLiteral("color");
    d.initialColor = initial;
    d.parent = parent;
    shown.append(d);
    if (!colorAnswers.isEmpty())
        return colorAnswers.takeFirst();
    ++unscripted;
    return std::nullopt;
}

bool ScriptedInteraction::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return openUrlResult;
}

bool ScriptedInteraction::startProgram(const QString &path, const QStringList &arguments)
{
    startedPrograms.append({path, arguments});
    return startProgramResult;
}

// Returns to its caller, unlike a real exit, so the code after the call still runs in a test.
void ScriptedInteraction::endProgram(int exitCode) { endedWith.append(exitCode); }
