#pragma once
// The document window: the on-screen keyboard above, the rich-text box T1
// below, the Find panel Frame2 and the Advanced panel Frame1 (both hidden
// at first) lying over the two halves of the keyboard.

#include <QWidget>

class CommonDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RichTextBox;

class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    RichTextBox *T1 = nullptr;
    QGroupBox *Frame2 = nullptr; // Find panel
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;  // always hidden; holds the search word
    QPushButton *Command104 = nullptr; // Find
    QPushButton *Command105 = nullptr; // Cancel
    QFrame *Frame1 = nullptr;    // Advanced panel
    QPushButton *Command59 = nullptr;  // space bar
    QPushButton *Command65 = nullptr;  // Advanced / Close
    CommonDialog *cd1 = nullptr;

    // A control by its object name ("Command9"), or nullptr.
    QPushButton *button(const QString &name) const;

    // Client area when the window is not maximized.
    static QSize restoredClientSize();

signals:
    // The document was read from, or written to, this file.
    void fileLoaded(const QString &path);
    void fileSaved(const QString &path);
    // The save prompt let the window close, whatever the answer.
    void closedThroughPrompt();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFindPanel();
    void load();

    QRect textBoxLayout_; // T1's place and least size
};
