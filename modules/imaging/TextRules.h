#pragma once
// Text rules of the drawn pages: full Unicode capitals and cuts counted in
// characters (code points), never in UTF-16 units or bytes.
#include <QString>

namespace imaging
{

// Every letter to its capital form, accents kept; a letter whose capital has
// two letters becomes two (ß -> SS).
QString upperCased(const QString &text);
// The first n characters; a shorter text whole. A character outside the
// basic plane counts as one and is never split.
QString firstCharacters(const QString &text, int n);
int characterCount(const QString &text);

} // namespace imaging
