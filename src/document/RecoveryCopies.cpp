#include "RecoveryCopies.h"

namespace {
bool enabledFlag = false;
}

void setRecoveryCopiesEnabled(bool enabled) { enabledFlag = enabled; }
bool recoveryCopiesEnabled() { return enabledFlag; }
