// Only the std::shared_ptr interfaces of qpdf are used.
#define POINTERHOLDER_TRANSITION 4

#include "modules/pdf/PdfJoiner.h"
#include "modules/pdf/SaveFilePipeline.h"

#include <QFile>
#include <QSaveFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <stdexcept>
#include <vector>

// Keeps the qpdf types out of the header. The page handles point into their document, so each
// Input holds both together.
struct PdfJoiner::Impl {
    struct Input {
        QString path;
        std::shared_ptr<QPDF> pdf; // reads its file as the pages are copied
        std::vector<QPDFPageObjectHelper> pages;
    };
    std::vector<std::unique_ptr<Input>> inputs;
};

PdfJoiner::PdfJoiner() : d(new Impl) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
PdfJoiner::~PdfJoiner() = default;

bool PdfJoiner::append(const QString &path, QString *error)
{
    auto input = std::make_unique<Impl::Input>();
    input->path = path;
    // Only a probe, closed at once: it gives a missing or unreadable file its own message, apart
    // from the one for damage. processFile() opens the path again itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Fichier PDF introuvable ou illisible : %1").arg(path);
        return false;
    }
    file.close();
    try {
        input->pdf = std::make_shared<QPDF>();
        // A damaged file is refused rather than joined with pages missing.
        input->pdf->setSuppressWarnings(true);
        // With recovery off, a broken cross-reference table throws instead of being rebuilt.
        input->pdf->setAttemptRecovery(false);
#ifdef Q_OS_WIN
        const QByteArray name = path.toUtf8(); // qpdf widens UTF-8 names itself
#else
        const QByteArray name = QFile::encodeName(path);
#endif
        input->pdf->processFile(name.constData());
        input->pages = QPDFPageDocumentHelper(*input->pdf).getAllPages();
        // Suppressed warnings are not printed but still counted. The test follows getAllPages() so
        // that warnings met while walking the page tree count too; the throw lands in the catch
        // below.
        if (input->pdf->anyWarnings())
            throw std::runtime_error("damaged file");
    } catch (const std::exception &e) {
        if (error)
            *error =
                QStringLiteral("Fichier PDF endommagé : %1 (%2)").arg(path, QString::fromLocal8Bit(e.what()));
        return false;
    }
    // Reached only after every check, so a failed append leaves the earlier inputs and pageCount()
    // unchanged.
    d->inputs.push_back(std::move(input));
    return true;
}

int PdfJoiner::pageCount() const
{
    int n = 0;
    for (const auto &input : d->inputs)
        n += int(input->pages.size());
    return n;
}

bool PdfJoiner::write(const QString &path, QString *error)
{
    // Also covers inputs that were appended but hold no pages; the target is not touched.
    if (pageCount() == 0) {
        if (error)
            *error = QStringLiteral("Aucune page PDF à joindre.");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString());
        return false;
    }
    try {
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper pages(out);
        for (const auto &input : d->inputs)
            for (const QPDFPageObjectHelper &page : input->pages)
                pages.addPage(page, false); // copies the foreign page with what it uses
        pdf::SaveFilePipeline pipeline(file, "joined file");
        QPDFWriter writer(out);
        writer.setOutputPipeline(&pipeline);
        writer.setStaticID(false);
        // Compressed streams go over as they are, not decoded and compressed
        // again.
        writer.setDecodeLevel(qpdf_dl_none);
        // Stream data of the copied pages is pulled from the input documents during this call, so
        // d->inputs must stay alive until it returns. The inputs are kept afterwards.
        writer.write();
    } catch (const std::exception &e) {
        // Discards what was written so far; the target keeps its old content.
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("Impossible de joindre les fichiers PDF : %1")
                         .arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void PdfJoiner::close()
{
    // Source files stay open from append() until their documents are released here or with the
    // joiner.
    d->inputs.clear();
}
