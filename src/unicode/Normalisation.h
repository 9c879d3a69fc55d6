#pragma once
// The normalisation table (resources/unicode/normalisation.txt) and the
// rewriting it drives: text converted from the glyph font is put in the form
// Unicode text uses.

#include <QList>
#include <QString>
#include <QStringView>

namespace unicode {

struct NormalisationRule
{
    QString typed;   // as the conversion gives it
    QString written; // as Unicode text writes it
};

// The shipped table; empty only if the program's resources are broken.
const QList<NormalisationRule> &normalisationRules();

// Rewrites text as it arrives: each character is appended, and while the
// output ends in the typed side of a rule it is replaced by the written
// side. The last few characters, which a later character could still
// change, are held back until more text or finish() comes.
//
// Each character may carry where it came from (a position in the caller's
// input); a rewritten sequence keeps the position of its first character,
// and `positions`, when given, receives one per character released.
class Normaliser
{
public:
    Normaliser();
    void push(char16_t c, QString &out, qint64 from = 0, QList<qint64> *positions = nullptr)
    {
        // Most characters take part in no rule: straight out.
        if (count_ == 0 && passesStraight(c)) {
            out.append(QChar(c));
            if (positions)
                positions->append(from);
            return;
        }
        pushHeld(c, out, from, positions);
    }
    void push(QStringView text, QString &out, qint64 from = 0, QList<qint64> *positions = nullptr)
    {
        for (const QChar c : text)
            push(c.unicode(), out, from, positions);
    }
    void finish(QString &out, QList<qint64> *positions = nullptr);

    // Whether push(c) would append `c` straight away, now and whenever
    // nothing is held.
    bool holdsNothing() const { return count_ == 0; }
    bool passesUnheld(char16_t c) const { return passesStraight(c); }

private:
    bool passesStraight(char16_t c) const
    {
        if (c >= 0x0D00 && c <= 0x0D7F)
            return straight_[c - 0x0D00];
        return c != 0x200C && c != 0x200D;
    }
    void pushHeld(char16_t c, QString &out, qint64 from, QList<qint64> *positions);
    void rewriteTail();
    void release(int count, QString &out, QList<qint64> *positions);

    // Only characters that a later one could still make part of a rule are
    // held; a rule's typed side is short, so a few places are enough.
    static constexpr int capacity = 16;
    char16_t held_[capacity];
    qint64 heldFrom_[capacity];
    int count_ = 0;
    int holdBack_ = 0;
    const bool *straight_; // Malayalam characters no rule begins, goes on or ends with
};

// `text` normalised as a whole.
QString normalise(QStringView text);

} // namespace unicode
