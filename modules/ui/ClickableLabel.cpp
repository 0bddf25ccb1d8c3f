/*
 * Announces a double-click by signal, then runs QLabel's own handling.
 */
#include "modules/ui/ClickableLabel.h"

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}
