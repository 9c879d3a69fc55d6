// Placeholder until the headless converter lands.
#include "ConvertCommand.h"

bool isConvertInvocation(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--convert-to")) || arguments.contains(QStringLiteral("--help"));
}

int runConvertCommand(const QStringList &) { return 2; }
