/*
 * Turns a recovery copy into bytes and back, and holds the process-wide switch and settings.
 * Encoder and decoder rely on the same fixed order of header lines, so a change to one needs the
 * same change in the other. Decoding gives a copy only when the header, the byte count and the RTF
 * check all hold.
 */
#include "RecoveryCopies.h"

#include "Rtf.h"

#include <QStandardPaths>
#include <QUrl>

namespace {
bool enabledFlag = false;
std::optional<RecoverySettings> settingsOverride;

const QByteArray kMagic = QByteArrayLiteral("Tulivo recovery copy 1");

// One "name value" header line; false when the line is something else.
bool takeLine(const QByteArray &data, qsizetype &at, const QByteArray &name, QByteArray *value)
{
    const qsizetype end = data.indexOf('\n', at);
    if (end < 0)
        return false;
    const QByteArray line = data.mid(at, end - at);
    // Moves on even when the line turns out not to match, so a failed call cannot be repeated with
    // another name.
    at = end + 1;
    // An empty name asks for the magic line, which carries no value; only then may value be null.
    if (name.isEmpty())
        return line == kMagic;
    if (!line.startsWith(name + ' '))
        return false;
    *value = line.mid(name.size() + 1);
    return true;
}
} // namespace

void setRecoveryCopiesEnabled(bool enabled) { enabledFlag = enabled; }
bool recoveryCopiesEnabled() { return enabledFlag; }

int autosaveSeconds(const QByteArray &value)
{
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    // An unset variable, 0 and 86401 all give 60. The upper limit also keeps the milliseconds, at
    // most 86400000, within an int.
    return ok && seconds >= 1 && seconds <= 86400 ? seconds : 60;
}

RecoverySettings recoverySettings()
{
    if (settingsOverride)
        return *settingsOverride;
    RecoverySettings settings;
    settings.folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
    settings.intervalMs = autosaveSeconds(qgetenv("TULIVO_AUTOSAVE_SECONDS")) * 1000;
    return settings;
}

void setRecoverySettings(std::optional<RecoverySettings> settings) { settingsOverride = std::move(settings); }

QByteArray encodeRecoveryCopy(const RecoveryCopy &copy)
{
    QByteArray data;
    data.reserve(copy.rtf.size() + 256);
    data += kMagic + '\n';
    // Encoding turns a line break in the caption into %0A, so the value cannot end its header line
    // early.
    data += "caption " + QUrl::toPercentEncoding(copy.caption) + '\n';
    data += "path " + QUrl::toPercentEncoding(copy.path) + '\n';
    data += "rtf " + QByteArray::number(copy.rtf.size()) + '\n';
    data += copy.rtf;
    return data;
}

std::optional<RecoveryCopy> decodeRecoveryCopy(const QByteArray &data)
{
    qsizetype at = 0;
    QByteArray caption, path, length;
    if (!takeLine(data, at, QByteArray(), nullptr) || !takeLine(data, at, "caption", &caption)
        || !takeLine(data, at, "path", &path) || !takeLine(data, at, "rtf", &length))
        return std::nullopt;
    bool ok = false;
    const qsizetype size = length.toLongLong(&ok);
    // After "rtf 500" exactly 500 bytes must follow; 499 or 501 are refused, which catches a file
    // cut short.
    if (!ok || size < 0 || data.size() - at != size)
        return std::nullopt;
    RecoveryCopy copy{QUrl::fromPercentEncoding(caption), QUrl::fromPercentEncoding(path), data.mid(at)};
    if (!rtf::isRtf(copy.rtf))
        return std::nullopt;
    return copy;
}
