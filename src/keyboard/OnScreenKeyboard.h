#pragma once
// Placeholder until the on-screen keyboard lands.
#include <QObject>

class Form1;

class OnScreenKeyboard : public QObject
{
    Q_OBJECT
public:
    explicit OnScreenKeyboard(Form1 *form);
};
