#pragma once
// The about box: the product's name and version on the maker's logo, the
// credits on OK, and a button that starts the system information tool. It
// lives as a child window of the main frame's workspace, beside the documents.

#include "Registry.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

class frmAbout : public QWidget
{
    Q_OBJECT
public:
    explicit frmAbout(Registry &registry = systemRegistry(), QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // product name, glyph font
    QLabel *Label2 = nullptr; // "version", glyph font
    QLabel *Label3 = nullptr; // the version number
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

    // Starts the system's information tool, or says it is unavailable.
    void StartSysInfo();
    // Reads one registry value as text into keyValue. True when a value was
    // read; a value of a type other than string or number leaves keyValue as
    // it was. A missing key or value empties keyValue and gives false.
    bool GetKeyValue(RegistryRoot root, const QString &keyName, const QString &valueName,
                     QString &keyValue);

    // Desktop programs tried, in order, when the registry names no tool.
    static const QStringList &desktopSystemTools();

public slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool startSystemInformationTool();
    bool startDesktopTool();
    void unload();

    Registry &registry_;
    QPixmap logo_;
};
