#include "OnScreenKeyboard.h"

#include "Form1.h"

OnScreenKeyboard::OnScreenKeyboard(Form1 *form) : QObject(form) {}
