#pragma once
// Writing a PDF file whole or not at all: the document goes to a temporary
// file that is renamed over the target once complete.
#include <QString>

#include <functional>

class QPainter;
class QPdfWriter;

// `setUp` gives the writer its page size, margins and resolution; `paint`
// draws every page with a painter already begun on the writer. False with
// what failed in *error (neutral words: the caller adds its "Désolé ...")
// when the file cannot be written or the document cannot be made.
bool writePdfFile(const QString &path, const std::function<void(QPdfWriter &)> &setUp,
                  const std::function<void(QPainter &, QPdfWriter &)> &paint, QString *error = nullptr);
