/*
 * Declares the interaction that shows real dialogs and starts real programs. It has no data
 * members: what a call needs comes in as arguments, and results go back by return value or through
 * the printer and page references.
 */
#pragma once
#include "Interaction.h"

// The real interaction: Qt's dialogs, QDesktopServices and QProcess.
class QtInteraction final : public Interaction
{
public:
    MsgAnswer messageBox(QWidget *parent, const QString &text, const QString &title,
                         MsgIcon icon, MsgButtons buttons) override;
    std::optional<QString> inputBox(QWidget *parent, const QString &prompt,
                                    const QString &title, const QString &initial) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                         const QString &startAt = QString()) override;
    // Default arguments follow the type a call is made through, not the object, so they are
    // repeated here and must stay equal to those in Interaction.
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
};
