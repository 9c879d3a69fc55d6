#pragma once
// The count window: how many times the program has been started, over two
// fixed lines in the glyph font.

#include <QDialog>

class QPlainTextEdit;

class Form2 : public QDialog
{
    Q_OBJECT
public:
    // The caption is built from the count text as given, untrimmed. Opens
    // modal to the whole program and is deleted when closed.
    explicit Form2(const QString &countText, QWidget *parent = nullptr);

    QPlainTextEdit *Text1 = nullptr;
};
