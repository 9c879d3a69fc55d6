#pragma once
// What the start after an abnormal end shows and does with the copies left.

#include <QString>
#include <QStringList>

class Form1;
struct RecoveryCopy;

// The question naming how many documents can be restored: `cutOff` of
// programs that did not end normally, `unsavedAtExit` of programs the user
// ended with Exit Program; with a word on copies that could not be read,
// only the word when there is nothing to restore.
QString recoveryMessage(int cutOff, int unsavedAtExit, const QStringList &damaged);
// Gives the window the copy's caption and content, formats included.
void showRecoveredCopy(Form1 *form, const RecoveryCopy &copy);
