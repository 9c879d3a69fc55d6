#pragma once
// Recovery copies of the open documents, so that a crash loses no typing:
// the switch, the timing, the folder and the layout of one copy file.

#include <QByteArray>
#include <QString>

#include <optional>

// Off unless the program itself turns it on at start-up, so that frames made
// by tests write nothing and offer nothing.
void setRecoveryCopiesEnabled(bool enabled);
bool recoveryCopiesEnabled();

struct RecoverySettings
{
    QString folder;          // where the copies are kept
    int intervalMs = 60000;  // a change is in a copy at most this long after it was made
    int pauseMs = 2000;      // input pause in which copies are written
};

// Seconds given by TULIVO_AUTOSAVE_SECONDS: a whole number from 1 to 86400;
// anything else gives the default of 60.
int autosaveSeconds(const QByteArray &value);
// The settings in force: those set with setRecoverySettings, else the user's
// recovery folder and the interval from the environment.
RecoverySettings recoverySettings();
void setRecoverySettings(std::optional<RecoverySettings> settings);

// One copy: the window's caption, the path the document was last opened
// from or saved to (may be empty) and the document as RTF. On disk it is a
// few header lines, the values percent-encoded, then the RTF:
//   Tulivo recovery copy 1
//   caption <caption>
//   path <path>
//   rtf <byte count>
//   <the RTF>
struct RecoveryCopy
{
    QString caption;
    QString path;
    QByteArray rtf;
};

QByteArray encodeRecoveryCopy(const RecoveryCopy &copy);
// Nothing when the data is not a whole copy.
std::optional<RecoveryCopy> decodeRecoveryCopy(const QByteArray &data);
