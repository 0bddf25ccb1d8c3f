/*
 * Limits what can be typed in three row-selection fields, with one validator object shared by the
 * two range fields.
 */
#include "modules/listing/RowFieldValidators.h"

#include <QLineEdit>
#include <QRegExpValidator>

namespace listing
{

RowFieldValidators installRowFieldValidators(QObject *owner, QLineEdit *from, QLineEdit *to, QLineEdit *list)
{
    RowFieldValidators v;
    // An empty text is only intermediate under "+", so the field can still be cleared.
    v.range = new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]+$")), owner);
    from->setValidator(v.range);
    to->setValidator(v.range);
    v.list = new QRegExpValidator(QRegExp(QStringLiteral("^([\\s\\d,]+)$")), owner);
    list->setValidator(v.list);
    return v;
}

} // namespace listing
