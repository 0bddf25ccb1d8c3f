#pragma once
// Joins PDF files into one: the pages of every appended file, in order.
// A join that fails writes nothing, and never leaves a partial file.
#include <QString>

#include <memory>

class PdfJoiner
{
public:
    PdfJoiner();
    ~PdfJoiner();
    PdfJoiner(const PdfJoiner &) = delete;
    PdfJoiner &operator=(const PdfJoiner &) = delete;

    // Reads and checks the file at once, so a missing or damaged input is
    // reported here, naming the file.
    bool append(const QString &path, QString *error = nullptr);
    int pageCount() const;
    // Writes the joined pages to a temporary file beside `path`, renamed over
    // it only once complete.
    bool write(const QString &path, QString *error = nullptr);
    // Drops the inputs; the joiner can be used again.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
