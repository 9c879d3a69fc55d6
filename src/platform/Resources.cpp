/*
 * Registers the built-in tulivo resources on the first call; later calls do nothing.
 */
#include "Resources.h"

#include <QtGlobal>

static void registerTulivoResources() { Q_INIT_RESOURCE(tulivo); }

void ensureResources()
{
    static const bool registered = (registerTulivoResources(), true);
    Q_UNUSED(registered);
}
