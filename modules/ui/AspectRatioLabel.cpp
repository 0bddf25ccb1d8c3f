#include "modules/ui/AspectRatioLabel.h"

#include <QResizeEvent>

AspectRatioLabel::AspectRatioLabel(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void AspectRatioLabel::setPixmap(const QPixmap &pixmap)
{
    _pixmap_original = pixmap;
    _update_scaled_pixmap();
}

void AspectRatioLabel::resizeEvent(QResizeEvent *event)
{
    _update_scaled_pixmap();
    QLabel::resizeEvent(event);
}

void AspectRatioLabel::_update_scaled_pixmap()
{
    // A null picture leaves the one on screen: scaling always starts again
    // from the stored original, never from what is shown.
    if (_pixmap_original.isNull())
        return;
    QLabel::setPixmap(_pixmap_original.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
