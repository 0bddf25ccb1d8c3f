/*
 * Changes case and cuts or counts text by code points.
 */
#include "modules/imaging/TextRules.h"

#include <QVector>

namespace imaging
{

QString upperCased(const QString &text)
{
    return text.toUpper();
}

QString firstCharacters(const QString &text, int n)
{
    int i = 0;
    // Only a complete surrogate pair advances by two units; a lone half counts as one character.
    for (int count = 0; i < text.size() && count < n; ++count)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

int characterCount(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace imaging
