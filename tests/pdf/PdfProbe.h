#pragma once
// Runs the independent PDF tools (poppler, qpdf) on files the tests write.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace probe
{

inline QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString text(const QString &pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return run("pdftotext", args << "-layout" << pdf << "-");
}

inline QString info(const QString &pdf, const QString &key)
{
    const QString out = run("pdfinfo", {pdf});
    const QRegularExpression re("^" + QRegularExpression::escape(key) + ":\\s*(.*)$",
                                QRegularExpression::MultilineOption);
    return re.match(out).captured(1).trimmed();
}

// The page count of a file qpdf reads without a warning, -1 otherwise.
inline int pages(const QString &pdf)
{
    bool ok = false;
    int code = -1;
    const int n = run("qpdf", {"--show-npages", pdf}, &code).trimmed().toInt(&ok);
    return ok && code == 0 ? n : -1;
}

// A fonts folder with Windows file names, as the program looks them up.
inline void installTestFonts(const QTemporaryDir &dir)
{
    const QString src = "/usr/share/fonts/truetype/liberation2/";
    QFile::copy(src + "LiberationSans-Regular.ttf", dir.filePath("arial.ttf"));
    QFile::copy(src + "LiberationSans-Bold.ttf", dir.filePath("arialbd.ttf"));
    QFile::copy(src + "LiberationSans-Italic.ttf", dir.filePath("ariali.ttf"));
    qputenv("ZYV_FONTS_DIR", QDir::toNativeSeparators(dir.path()).toUtf8());
}

} // namespace probe
