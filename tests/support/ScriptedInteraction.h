#pragma once
// A scripted stand-in for every modal interaction: it records what the
// program asked and answers from queues the test fills beforehand. An
// unscripted question gets the least harmful answer (Cancel, No, OK, empty)
// and is counted in `unscripted`.

#include "Interaction.h"

#include <QList>
#include <QPair>
#include <functional>

class QPrinter;

struct ShownDialog
{
    QString kind; // "message", "input", "open", "save", "print", "color"
    QString text; // message text or input prompt
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    QString filter; // file dialogs
    bool selectionPreselected = false; // print dialog
    QColor initialColor; // colour dialog
    QWidget *parent = nullptr;
};

class ScriptedInteraction final : public Interaction
{
public:
    ScriptedInteraction();  // installs itself
    ~ScriptedInteraction() override; // puts the previous interaction back

    QList<ShownDialog> shown;
    int unscripted = 0;

    QList<MsgAnswer> messageAnswers;
    QList<std::optional<QString>> inputAnswers;
    QStringList fileAnswers; // an empty string answers as a cancel
    QList<bool> printAnswers;
    std::function<void(QPrinter &)> onPrint; // e.g. point the printer at a PDF file
    QList<std::optional<QColor>> colorAnswers;

    bool openUrlResult = true;
    QList<QUrl> openedUrls;
    bool startProgramResult = true;
    QList<QPair<QString, QStringList>> startedPrograms;
    QList<int> endedWith;

    // Messages only, for the common case of checking texts and titles.
    QList<ShownDialog> messages() const;

    MsgAnswer messageBox(QWidget *parent, const QString &text, const QString &title,
                         MsgIcon icon, MsgButtons buttons) override;
    std::optional<QString> inputBox(QWidget *parent, const QString &prompt,
                                    const QString &title, const QString &initial) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &nameFilter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &nameFilter) override;
    bool printDialog(QWidget *parent, QPrinter &printer, const QString &title,
                     bool selectionPreselected) override;
    std::optional<QColor> colorDialog(QWidget *parent, const QColor &initial) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &path, const QStringList &arguments) override;
    void endProgram(int exitCode) override;

private:
    QString nextFile(QWidget *parent, const QString &kind, const QString &title, const QString &filter);
    Interaction *previous_ = nullptr;
};
