#pragma once
// Registers the program's built-in resources (icons, pictures). The program
// code is a static library, whose resource object the linker would drop
// unless something refers to it; every window that uses resources calls this.
void ensureResources();
