/*
 * Chooses file names that clash neither with a folder's content nor with names already given out.
 * Names are compared by nameKey, which levels case and accents, and TakenNames keeps one set of
 * keys per folder, filled from disk at the first question. takeFreeNames calls takeFirstFree,
 * which tests candidates with isFree and reserves the winner with take. Nothing here locks, so
 * calls on one TakenNames object must not overlap.
 */
#include "modules/platform/FreeNames.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

#include <algorithm>
#include <iterator>

namespace platform
{

namespace
{

// The characters whose full case folding is more than one character and
// that have no canonical decomposition (the others fold piece by piece once
// decomposed). Qt's own folding is the simple one and leaves them as they are.
struct Fold {
    uint from;
    // Unused places are zero, and nameKey skips them: a two-character folding leaves to[2] at 0.
    uint to[3];
};
// Must stay sorted by `from`, since nameKey finds entries by binary search.
const Fold kFullFolds[] = {
    {0x00DF, {0x0073, 0x0073}},         // ß
    {0x0149, {0x02BC, 0x006E}},         // ŉ
    {0x0587, {0x0565, 0x0582}},         // և
    {0x1E9A, {0x0061, 0x02BE}},         // ẚ
    {0x1E9E, {0x0073, 0x0073}},         // ẞ
    {0xFB00, {0x0066, 0x0066}},         // ﬀ
    {0xFB01, {0x0066, 0x0069}},         // ﬁ
    {0xFB02, {0x0066, 0x006C}},         // ﬂ
    {0xFB03, {0x0066, 0x0066, 0x0069}}, // ﬃ
    {0xFB04, {0x0066, 0x0066, 0x006C}}, // ﬄ
    {0xFB05, {0x0073, 0x0074}},         // ﬅ
    {0xFB06, {0x0073, 0x0074}},         // ﬆ
    {0xFB13, {0x0574, 0x0576}},         // ﬓ
    {0xFB14, {0x0574, 0x0565}},         // ﬔ
    {0xFB15, {0x0574, 0x056B}},         // ﬕ
    {0xFB16, {0x057E, 0x0576}},         // ﬖ
    {0xFB17, {0x0574, 0x056D}},         // ﬗ
};

// Relative, absolute and untidy spellings of one folder, such as "out" and "./out/", give the same
// key and so share one set of names.
QString folderKey(const QString &folder)
{
    return nameKey(QDir::cleanPath(QDir(folder).absolutePath()));
}

} // namespace

QString nameKey(const QString &name)
{
    const QVector<uint> points = name.normalized(QString::NormalizationForm_D).toUcs4();
    QString folded;
    folded.reserve(points.size());
    auto append = [&folded](uint c) {
        if (QChar::requiresSurrogates(c))
            folded.append(QChar(QChar::highSurrogate(c))).append(QChar(QChar::lowSurrogate(c)));
        else
            folded.append(QChar(c));
    };
    for (uint c : points) {
        // Upper-casing first merges letters that folding alone keeps apart: ı becomes I, then i. ß
        // has no single upper-case character here, stays as it is and is found in the table, so
        // "Straße" ends as "strasse".
        c = QChar::toUpper(c);
        const auto it = std::lower_bound(std::begin(kFullFolds), std::end(kFullFolds), c,
                                         [](const Fold &f, uint v) { return f.from < v; });
        if (it != std::end(kFullFolds) && it->from == c) {
            for (const uint t : it->to)
                if (t)
                    append(t);
        } else {
            append(QChar::toCaseFolded(c));
        }
    }
    return folded.normalized(QString::NormalizationForm_D);
}

QString cutToUtf8Bytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const uint c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        // A lone surrogate is written as a replacement character: 3 bytes.
        const int size = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // With "aé€" and a limit of 4, the sizes are 1, 2 and 3: "aé" takes 3 bytes, € would make
        // 6, so the result is "aé".
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// The reference points into folders_, so use it before another folder is added.
QSet<QString> &TakenNames::keysIn(const QString &folder)
{
    const QString key = folderKey(folder);
    auto it = folders_.find(key);
    if (it == folders_.end()) {
        QSet<QString> keys;
        // Hidden and system entries and subfolders are listed too, because they occupy names as
        // well.
        const QStringList entries = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString &entry : entries)
            keys.insert(nameKey(entry));
        it = folders_.insert(key, keys);
    }
    return *it;
}

bool TakenNames::isFree(const QString &folder, const QString &name)
{
    // The second test catches an entry created since the folder was listed.
    return !keysIn(folder).contains(nameKey(name)) && !QFileInfo::exists(QDir(folder).filePath(name));
}

void TakenNames::take(const QString &folder, const QString &name)
{
    keysIn(folder).insert(nameKey(name));
}

QString TakenNames::takeFirstFree(const QString &folder, const std::function<QString(qint64)> &nameFor,
                                  qint64 from, qint64 *used)
{
    qint64 n = from;
    QString name = nameFor(n);
    // Ends only when nameFor yields a free name, so its result must change with the number.
    while (!isFree(folder, name))
        name = nameFor(++n);
    take(folder, name);
    if (used)
        *used = n;
    return name;
}

QStringList TakenNames::takeFreeNames(const QString &folder, const std::function<QString(qint64)> &nameFor,
                                      int count, qint64 from)
{
    QStringList out;
    // The search writes the number it used back into n, so the next one starts just after. With 0
    // and 2 taken, two names from 0 get numbers 1 and 3.
    for (qint64 n = from; out.size() < count; ++n)
        out << takeFirstFree(folder, nameFor, n, &n);
    return out;
}

} // namespace platform
