/*
 * Loads a count from a file into a text box, adds one and saves it back through the same box.
 * countStart drives the step: it relies on countValue to read the text, countText to write it and
 * a caller's function to open the help page. A failed load, save or page opening leaves it as a
 * LoadError, as does a count that is not finite. milestoneFor stands apart and compares a count as
 * text, never as a number.
 */
#include "UsageCounter.h"

#include "CounterLocation.h"
#include "HelpPage.h"
#include "Interaction.h"
#include "LoadError.h"
#include "RichTextBox.h"

#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

bool usageCounterOn = false;

// Spaces only: tabs and line breaks count as text.
QString trimSpaces(const QString &text)
{
    // An all-blank text ends with begin equal to end and gives an empty string. For "  25 " begin
    // stops at 2 and end at 4, so "25" is returned.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// QChar::isDigit would also accept digits of other scripts, which the Latin-1 conversion in
// countValue would lose.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

const std::array<Milestone, 5> milestones = {{
    {"25", "Going On...",
     "You have used this program for 25 times. Thanks for your cooperation. Please mail to us for future free updates."},
    {"50", "Going On...",
     "You have used this program for 50 times. Thanks for your cooperation. Please mail to us for future free updates."},
    {"100", "Wow Century...",
     "You have used this program for 100 times. Thanks for your cooperation. Please mail to us for future free updates."},
    {"150", "Going On...",
     "You have used this program for 150 times. Thanks for your cooperation. Please mail to us for future free updates."},
    {"200", "Double Century !...",
     "You have used this program for 200 times. Thanks for your cooperation. Please mail to us for future free updates."},
}};

} // namespace

double countValue(const QString &text)
{
    QString s;
    s.reserve(text.size());
    // Blanks go before the scan, so "1 2 5" reads as 125. A carriage return is kept and ends the
    // number.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s.append(c);

    // The longest start of s that is a number: [sign] digits [. digits] [e [sign] digits].
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        ++i;
    // Digits on both sides of the point are counted together: ".5" and "5." are numbers, while "-"
    // or "." alone leaves 0 and returns early.
    qsizetype digits = 0;
    while (i < s.size() && isDigit(s.at(i)))
        ++i, ++digits;
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && isDigit(s.at(i)))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    qsizetype end = i;
    // The exponent counts only if a digit follows it. "12e+" keeps end at 2 and reads as 12;
    // "3e2x" moves end to 3 and reads as 300.
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            ++j;
        if (j < s.size() && isDigit(s.at(j))) {
            while (j < s.size() && isDigit(s.at(j)))
                ++j;
            end = j;
        }
    }
    // The scan took ASCII only, so the C reader sees exactly that number.
    const QByteArray number = s.left(end).toLatin1();
    // A number too large for a double, such as 1e999, comes back as infinity, which countStart
    // refuses.
    return std::strtod(number.constData(), nullptr);
}

QString countText(double value)
{
    // The 'f' format keeps exponents out, and the shortest precision adds no zeros, so 25.0
    // becomes "25", the exact text milestoneFor needs.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

void countStart(RichTextBox &times, const QString &counterFile, const std::function<bool()> &openHelpPage)
{
    QString error;
    if (!times.LoadFile(counterFile, &error))
        throw LoadError(error.toStdString());

    // Only a blank text marks a first run. It also reads as 0, so the first count saved is 1; a
    // file holding "0" gets no greeting.
    const bool firstRun = trimSpaces(times.Text()).isEmpty();
    if (firstRun)
        interaction().messageBox(nullptr,
                                 QStringLiteral("You are using this program for first time. So please "
                                                "read the help file for better performance"),
                                 QStringLiteral("Welcome"), MsgIcon::Information, MsgButtons::OK);

    const double next = countValue(times.Text()) + 1;
    // A count beyond what a double holds cannot be stored as a number.
    if (!std::isfinite(next))
        throw LoadError("the usage count is out of range");
    // Gone since it was read: saving now would create it.
    if (!QFileInfo::exists(counterFile))
        throw LoadError("the usage counter file is gone");
    const QString nextText = countText(next);
    // The box is what gets saved, so it must hold the new count before SaveFile.
    times.setText(nextText);
    if (!times.SaveFile(counterFile, &error))
        throw LoadError(error.toStdString());

    // The count is stored first, so a page that fails leaves an ordinary next start.
    if (firstRun && !openHelpPage())
        throw LoadError("the help page cannot be opened");
}

void usageCounterStep(RichTextBox &times)
{
    countStart(times, usageCounterFilePath(), [] { return showHelpPage(); });
}

void setUsageCounterEnabled(bool enabled) { usageCounterOn = enabled; }

bool usageCounterEnabled() { return usageCounterOn; }

const Milestone *milestoneFor(const QString &countText)
{
    // The match is on the exact text: " 25 " finds a row, "25.0" and "025" do not. The result
    // points into the static table, so the caller must not free it.
    const QString count = trimSpaces(countText);
    for (const Milestone &m : milestones)
        if (count == QLatin1String(m.count))
            return &m;
    return nullptr;
}
