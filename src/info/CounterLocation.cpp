#include "CounterLocation.h"

#include <QCoreApplication>

QString usageCounterFilePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/021rtlv.olx");
}
