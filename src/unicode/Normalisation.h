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
class Normaliser
{
public:
    Normaliser();
    void push(char16_t c, QString &out);
    void push(QStringView text, QString &out)
    {
        for (const QChar c : text)
            push(c.unicode(), out);
    }
    void finish(QString &out);

private:
    void rewriteTail();

    QString held_;
    int holdBack_ = 0;
};

// `text` normalised as a whole.
QString normalise(QStringView text);

} // namespace unicode
