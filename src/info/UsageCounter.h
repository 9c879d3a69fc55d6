#pragma once
// The count of the program's starts, kept as the plain text of an RTF file
// beside the program and held for the run in the frame's hidden box `Times`.

#include <QString>
#include <functional>

class RichTextBox;

// The numeric value of a count text: spaces, tabs and line feeds are ignored
// wherever they stand, then a number (sign, digits, fraction, exponent) is
// read from the start up to the first character that cannot continue it.
// A text that does not begin with a number is 0.
double countValue(const QString &text);
// The shortest decimal text of a value, in plain digits ("1", "25", "3.5").
QString countText(double value);

// Counts this start: loads the counter file into `times`, greets a first
// run, saves the next count, and on a first run opens the help page with
// `openHelpPage`. Throws LoadError when the file is missing or cannot be
// read or written, or the first run's page does not open. Never creates the
// file.
void countStart(RichTextBox &times, const QString &counterFile,
                const std::function<bool()> &openHelpPage);

// The frame's counter step: countStart on the frame's `Times` with the
// program's own counter file and help page.
void usageCounterStep(RichTextBox &times);

// Frames made while this is on run the usage counter when they load; the
// program's start-up turns it on, so tests never count on a shared file.
void setUsageCounterEnabled(bool enabled);
bool usageCounterEnabled();

// A count that earns a thank-you, looked up by the count text with spaces
// trimmed from both ends; nullptr for every other count.
struct Milestone
{
    const char *count;
    const char *title;
    const char *message;
};
const Milestone *milestoneFor(const QString &countText);
