#pragma once
// The help page's box on the toolbar: the page's icon, opened by a double-click.

#include <QLabel>

class HelpPageBox : public QLabel
{
    Q_OBJECT
public:
    explicit HelpPageBox(QWidget *parent = nullptr);

signals:
    void activated();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
