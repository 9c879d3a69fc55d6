#pragma once
// The help page carried inside the program, handed to the system's browser.

#include <QString>

// Writes the page afresh into the user's own cache folder (created for the
// user alone) and returns its path; an empty path on failure, with *error
// telling why.
QString writeHelpPage(QString *error = nullptr);

// Writes the page and asks the system to open it, without waiting for the
// browser. False when either step fails.
bool showHelpPage();
