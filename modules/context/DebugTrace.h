#pragma once
// The console trace of the program's development runs, one line per message:
//     [09:05:03.042] DEBUG : abc
// The callers decide whether to trace (never in production).
#include <QString>
#include <QTime>

// The trace line, without its line feed.
QString debugTraceLine(const QTime &time, const QString &message);

// Writes the line for the current time and a line feed to the standard
// output, and flushes it.
void writeDebugTrace(const QString &message);
