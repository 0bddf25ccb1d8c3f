#include "modules/ItemAttestation/TextWrap.h"

#include <QRegularExpression>

#include <limits>

namespace attestation
{

QStringList compute_lines(const QString &text, const RasterFont &font, qreal max_width)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    QStringList lines;
    QString current;
    for (const QString &word : words) {
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        const qreal width = font.textLength(candidate).value_or(std::numeric_limits<qreal>::infinity());
        if (width <= max_width) {
            current = candidate;
        } else {
            if (!current.isEmpty())
                lines << current;
            current = word;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

bool wrap_text_by_pixel_width(const QString &text, const RasterFont &font, qreal max_width,
                              std::optional<int> nombre_max_ligne, bool reduction_minimale, WrappedText *out,
                              QString *error)
{
    const int start = font.pixelSize();
    RasterFont current = font;
    QStringList lines = compute_lines(text, current, max_width);
    auto relayout = [&](int size) {
        RasterFont next = current.withSize(size, error);
        if (!next.isValid())
            return false;
        current = next;
        lines = compute_lines(text, current, max_width);
        return true;
    };
    if (nombre_max_ligne) {
        while (lines.size() > *nombre_max_ligne && current.pixelSize() > 10)
            if (!relayout(current.pixelSize() - 2))
                return false;
    }
    if (reduction_minimale) {
        if (lines.size() == 3 && current.pixelSize() > start - 10) {
            if (!relayout(start - 12))
                return false;
        } else if (lines.size() == 2 && current.pixelSize() > start - 8) {
            if (!relayout(start - 10))
                return false;
        }
    }
    out->lines = lines;
    out->font = current;
    return true;
}

} // namespace attestation
