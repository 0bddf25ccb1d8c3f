#pragma once
// A label that reports a double-click (the thumbnails of InfoDialog).
#include <QLabel>

class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
