#pragma once
// Where the usage counter file lives.

#include <QString>

// The counter file "021rtlv.olx" in the executable's folder.
QString usageCounterFilePath();
