#pragma once
// Edit > Replace: a modeless dialog over the frame that finds and replaces
// text in the active document. What is typed in its two fields goes in as
// glyph codes, as in a document; with a glyph map, Unicode Malayalam typed
// or pasted there becomes glyph codes too. Its own line says what happened;
// it shows no message box.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RichTextBox;

class ReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    // `target` gives the box to act on (the active document's), or nullptr.
    explicit ReplaceDialog(std::function<RichTextBox *()> target, QWidget *parent = nullptr);

    // Shows the dialog (or brings it back) with the focus in "Find what".
    void present();

    QLineEdit *findWhat() const { return findWhat_; }
    QLineEdit *replaceWith() const { return replaceWith_; }
    QCheckBox *matchCase() const { return matchCase_; }
    QCheckBox *wholeWord() const { return wholeWord_; }
    QPushButton *findNextButton() const { return findNext_; }
    QPushButton *replaceButton() const { return replace_; }
    QPushButton *replaceAllButton() const { return replaceAll_; }
    QPushButton *closeButton() const { return close_; }
    // The dialog's own line.
    QString statusText() const;

    void findNext();
    void replaceOne();
    void replaceAll();

private:
    void showStatus(const QString &text);
    void typedIntoField(QLineEdit *field);

    std::function<RichTextBox *()> target_;
    QLineEdit *findWhat_;
    QLineEdit *replaceWith_;
    QCheckBox *matchCase_;
    QCheckBox *wholeWord_;
    QPushButton *findNext_;
    QPushButton *replace_;
    QPushButton *replaceAll_;
    QPushButton *close_;
    QLabel *status_;
};

// "Replaced 1 occurrence", "Replaced 3 occurrences".
QString replacedText(qsizetype count);
// What the line says when the word does not occur.
QString nothingFoundText();
