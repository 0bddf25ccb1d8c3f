/*
 * Reduces a name to a short ASCII file-name part in two passes: the first maps characters to a
 * small alphabet, the second joins separator runs. "Éric D'Arc" becomes "Eric-D_Arc", then
 * "Eric-D-Arc".
 */
#include "modules/ItemAttestation/FileNames.h"

namespace attestation
{

QString sanitize_filename(const QString &name, int max_length, bool replace_space_with_dash)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString mapped;
    for (const QChar c : decomposed) {
        // Decomposition has split "é" into "e" and a combining accent, so skipping non-ASCII drops
        // the accent and keeps the letter.
        if (c.unicode() > 0x7f)
            continue;
        if (c == QLatin1Char(' '))
            mapped += replace_space_with_dash ? QLatin1Char('-') : QLatin1Char('_');
        else if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                 (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                 (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                 c == QLatin1Char('-'))
            mapped += c;
        else
            mapped += QLatin1Char('_');
    }
    QString out;
    bool inRun = false;
    for (const QChar c : mapped) {
        const bool sep = c == QLatin1Char('-') || c == QLatin1Char('_');
        if (sep) {
            if (!inRun)
                out += QLatin1Char('-');
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    while (out.startsWith(QLatin1Char('-')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('-')))
        out.chop(1);
    // QString::left returns the whole text for a negative length, hence the floor at 0.
    return out.left(qMax(0, max_length));
}

} // namespace attestation
