#include "frmAbout.h"

#include "GlyphFont.h"
#include "InfoLook.h"
#include "Interaction.h"
#include "Resources.h"
#include "Twips.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>

namespace {
// Largest value read; a larger one counts as missing.
constexpr std::size_t valueCapacity = 1024;

const char *const msinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char *const toolsLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

// The glyph-font captions, spelt with the letters of the on-screen keyboard:
// "tulivo" (the product), "pati" (short for edition), "sari" (OK), "vivaram"
// (information).
const char *const productCaption = "tulivo";
const char *const editionCaption = "pati";
const char *const okCaption = "sari";
const char *const sysInfoCaption = "vivaram";

QPushButton *glyphButton(QWidget *parent, const char *name, const char *caption, const QString &tip, QRect twips)
{
    auto *button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(layoutFont(glyphFontName(), 12, true));
    button->setToolTip(tip);
    button->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return button;
}

std::string local8Bit(const QString &text) { return text.toLocal8Bit().toStdString(); }
} // namespace

frmAbout::frmAbout(Registry &registry, QWidget *parent) : QWidget(parent), registry_(registry)
{
    ensureResources();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Moravel"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tulivo.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    paintBlack(this);
    setFixedSize(twipsSize(4785, 1965));
    logo_ = QPixmap(QStringLiteral(":/pictures/logo.png"));

    const QString glyphFont = glyphFontName();
    Label1 = orangeLabel(this, "Label1", QString::fromLatin1(productCaption), layoutFont(glyphFont, 20.25, true),
                   QPoint(840, 720));
    Label2 = orangeLabel(this, "Label2", QString::fromLatin1(editionCaption), layoutFont(glyphFont, 15.75, true),
                   QPoint(3000, 840));
    Label3 = orangeLabel(this, "Label3", QStringLiteral("3"), layoutFont(QStringLiteral("Times New Roman"), 72, true),
                   QPoint(3720, 0));

    cmdOK = glyphButton(this, "cmdOK", okCaption, QStringLiteral("Return To Program"), QRect(1005, 1395, 1260, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = glyphButton(this, "cmdSysInfo", sysInfoCaption, QStringLiteral("System Information"),
                        QRect(2460, 1395, 1245, 345));
    // Enter on the focused System Info button presses that button, as in
    // any dialog; everywhere else Enter and Esc press OK.
    cmdSysInfo->setAutoDefault(true);
    setFocusProxy(cmdOK);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::paintEvent(QPaintEvent *)
{
    // The logo is drawn at its own pixel size, never scaled to the box.
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), logo_);
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        cmdOK->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void frmAbout::cmdOK_Click()
{
    interaction().messageBox(this, QStringLiteral("Programming By Ombrita and Testing By Quillon"),
                             QStringLiteral("Moravel"), MsgIcon::Exclamation, MsgButtons::OK);
    unload();
}

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::unload()
{
    // In the workspace the box is the inside of a child window: close that.
    if (auto *child = qobject_cast<QMdiSubWindow *>(parentWidget()))
        child->close();
    else
        close();
}

void frmAbout::StartSysInfo()
{
    bool started = false;
    try {
        started = startSystemInformationTool();
    } catch (...) {
        // any failure on the way means the same to the user
    }
    if (!started)
        interaction().messageBox(this, QStringLiteral("System Information Is Unavailable At This Time"),
                                 programTitle(), MsgIcon::None, MsgButtons::OK);
}

bool frmAbout::startSystemInformationTool()
{
    QString path;
    // A tool whose path is read but that does not start is unavailable;
    // the other places are not tried then.
    if (GetKeyValue(RegistryRoot::LocalMachine, QLatin1String(msinfoKey), QStringLiteral("PATH"), path))
        return !path.isEmpty() && interaction().startProgram(path, {});
    if (GetKeyValue(RegistryRoot::LocalMachine, QLatin1String(toolsLocationKey), QStringLiteral("MSINFO"), path)) {
        const QString file = QDir::toNativeSeparators(QDir(path).filePath(QStringLiteral("MSINFO32.EXE")));
        if (!path.isEmpty() && QFileInfo(file).isFile())
            return interaction().startProgram(file, {});
    }
    return startDesktopTool();
}

const QStringList &frmAbout::desktopSystemTools()
{
#ifdef _WIN32
    static const QStringList tools; // the registry names the system's own tool
#else
    static const QStringList tools = {
        QStringLiteral("kinfocenter"),
        QStringLiteral("hardinfo"),
        QStringLiteral("gnome-system-monitor"),
        QStringLiteral("xfce4-taskmanager"),
    };
#endif
    return tools;
}

bool frmAbout::startDesktopTool()
{
    for (const QString &tool : desktopSystemTools()) {
        const QString path = QStandardPaths::findExecutable(tool);
        if (!path.isEmpty())
            return interaction().startProgram(path, {});
    }
    return false;
}

bool frmAbout::GetKeyValue(RegistryRoot root, const QString &keyName, const QString &valueName, QString &keyValue)
{
    Registry::Key key = registry_.openKey(root, local8Bit(keyName));
    if (!key) {
        keyValue.clear();
        return false;
    }
    const std::optional<RegistryValue> value = registry_.queryValue(key, local8Bit(valueName), valueCapacity);
    if (!value) {
        registry_.closeKey(key); // an open key would stay open for the whole run
        keyValue.clear();
        return false;
    }

    std::vector<unsigned char> bytes = value->bytes;
    if (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    switch (value->type) {
    case registryString:
        keyValue = QString::fromLocal8Bit(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        break;
    case registryNumber: {
        // Little-endian; the terminator rule above may have taken a high zero byte.
        quint32 number = 0;
        for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
            number |= quint32(bytes[i]) << (8 * i);
        keyValue = QString::number(number);
        break;
    }
    default:
        break; // the caller's text stays
    }
    registry_.closeKey(key);
    return true;
}
