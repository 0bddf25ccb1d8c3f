#pragma once
// The names of the list files the list screens write into their list folder,
// never over an existing file.
#include <QString>

namespace listing
{

// "E  Liste.csv", then "E Liste-1.csv", "E Liste-2.csv" ...: the first name
// free in `folder`, whatever the letter case (extension "csv" or "xlsx",
// each counted apart).
QString freeListFileName(const QString &folder, const QString &eventCode, const QString &extension);
// "E  Liste Simple.pdf", then "E Liste Simple1.pdf" ...
QString freeSimpleListFileName(const QString &folder, const QString &eventCode);

} // namespace listing
