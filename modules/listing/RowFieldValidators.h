#pragma once
// Validators of a list screen's row-selection fields: the two range fields
// take digits only, the list field digits, white space and commas. Both
// validators belong to `owner`.
class QLineEdit;
class QObject;
class QRegExpValidator;

namespace listing
{

struct RowFieldValidators {
    QRegExpValidator *range = nullptr; // "^[0-9]+$", on both range fields
    QRegExpValidator *list = nullptr;  // "^([\s\d,]+)$", on the list field
};

RowFieldValidators installRowFieldValidators(QObject *owner, QLineEdit *from, QLineEdit *to, QLineEdit *list);

} // namespace listing
