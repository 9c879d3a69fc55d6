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
class QScrollArea;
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

    // The widget the controls lie on, at their places in the layout. It is
    // scrolled when the window is smaller than the layout, and is the
    // whole window otherwise.
    QWidget *layoutPage() const { return page_; }
    QScrollArea *layoutScroller() const { return scroller_; }

    // A control by its object name ("Command9"), or nullptr.
    QPushButton *button(const QString &name) const;

    // The file this window was last opened from or saved to; empty for a
    // document that has none yet.
    QString filePath() const { return filePath_; }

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayoutPage();
    void buildFindPanel();
    void load();
    void placeTextBox();

    QRect textBoxLayout_; // T1's place and least size
    QString filePath_;
    QScrollArea *scroller_ = nullptr;
    QWidget *page_ = nullptr;
};
