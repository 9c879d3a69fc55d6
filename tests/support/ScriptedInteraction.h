#pragma once
// A scripted stand-in for every modal interaction: it records what the
// program asked and answers from queues the test fills beforehand. An
// unscripted question gets the least harmful answer (Cancel, No, OK, empty)
// and is counted in `unscripted`.

#include "Interaction.h"

#include <QList>
#include <QPageLayout>
#include <QPair>
#include <functional>

class QPrinter;

struct ShownDialog
{
    QString kind; // "message", "input", "open", "save", "print", "color", "page", "preview"
    QString text; // message text or input prompt
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    QString filter; // file dialogs
    QString startAt; // file dialogs: the folder, or the offered file's path
    QPageLayout page; // page set-up: the layout shown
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
    // Page set-up: each answer is the layout the user leaves the dialog
    // with; std::nullopt cancels.
    QList<std::optional<QPageLayout>> pageSetupAnswers;
    // Print preview: true chooses Print in it. The pages are drawn once,
    // into a PDF file that is thrown away, or where `onPreview` points the
    // printer.
    QList<bool> previewAnswers;
    std::function<void(QPrinter &)> onPreview;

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
    QString openFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                         const QString &startAt = QString()) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                         const QString &startAt = QString()) override;
    bool pageSetupDialog(QWidget *parent, QPageLayout &page) override;
    bool printPreview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter *)> &paint) override;
    bool printDialog(QWidget *parent, QPrinter &printer, const QString &title,
                     bool selectionPreselected) override;
    std::optional<QColor> colorDialog(QWidget *parent, const QColor &initial) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &path, const QStringList &arguments) override;
    void endProgram(int exitCode) override;

private:
    QString nextFile(QWidget *parent, const QString &kind, const QString &title, const QString &filter,
                     const QString &startAt);
    Interaction *previous_ = nullptr;
};
