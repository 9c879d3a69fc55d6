#pragma once
// At start-up: files whose save in place was cut off last time get their
// earlier content back, and the user is told which.

#include <QList>
#include <QString>

class QWidget;
struct InterruptedWrite;

// The notice for the files put back (and those that could not be); empty
// when there were none.
QString interruptedWritesMessage(const QList<InterruptedWrite> &writes);
// Puts back what cut-off writes left and tells the user, over `parent`.
void restoreInterruptedWritesAndTell(QWidget *parent);
