#pragma once
// What the start after an abnormal end shows and does with the copies left.

#include <QString>
#include <QStringList>

#include <functional>

class Form1;
struct RecoveryCopy;

// The question naming how many documents can be restored: `cutOff` of
// programs that did not end normally, `unsavedAtExit` of programs the user
// ended with Exit Program; with a word on copies that could not be read,
// only the word when there is nothing to restore.
QString recoveryMessage(int cutOff, int unsavedAtExit, const QStringList &damaged);
// Reads the copy's content, formats included, into the window, a large one
// in the background as a large file is opened (BackgroundOpen.h), and calls
// `done` once it is over: true when the content is in the window. A copy
// that cannot be read is reported as a file that cannot be.
// `beforeSwap` runs just before the content read takes the box's place.
void restoreRecoveredCopy(Form1 *form, const RecoveryCopy &copy, std::function<void(bool restored)> done,
                          std::function<void()> beforeSwap = {});
