// Only the std::shared_ptr interfaces of qpdf are used.
#define POINTERHOLDER_TRANSITION 4

#include "modules/pdf/PdfJoiner.h"

#include <QFile>
#include <QSaveFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <vector>

struct PdfJoiner::Impl {
    struct Input {
        QString path;
        QByteArray bytes; // qpdf reads from this buffer; it must outlive the pages
        std::shared_ptr<QPDF> pdf;
        std::vector<QPDFPageObjectHelper> pages;
    };
    std::vector<std::unique_ptr<Input>> inputs;
};

PdfJoiner::PdfJoiner() : d(new Impl) {}

PdfJoiner::~PdfJoiner() = default;

bool PdfJoiner::append(const QString &path, QString *error)
{
    auto input = std::make_unique<Impl::Input>();
    input->path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Fichier PDF introuvable ou illisible : %1").arg(path);
        return false;
    }
    input->bytes = file.readAll();
    try {
        input->pdf = std::make_shared<QPDF>();
        // A damaged file is refused rather than joined with pages missing.
        input->pdf->setSuppressWarnings(true);
        input->pdf->setAttemptRecovery(false);
        const QByteArray name = path.toUtf8();
        input->pdf->processMemoryFile(name.constData(), input->bytes.constData(),
                                      size_t(input->bytes.size()));
        input->pages = QPDFPageDocumentHelper(*input->pdf).getAllPages();
        if (input->pdf->anyWarnings())
            throw std::runtime_error("damaged file");
    } catch (const std::exception &e) {
        if (error)
            *error =
                QStringLiteral("Fichier PDF endommagé : %1 (%2)").arg(path, QString::fromLocal8Bit(e.what()));
        return false;
    }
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
    if (pageCount() == 0) {
        if (error)
            *error = QStringLiteral("Aucune page PDF à joindre.");
        return false;
    }
    std::shared_ptr<Buffer> joined;
    try {
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper pages(out);
        for (const auto &input : d->inputs)
            for (const QPDFPageObjectHelper &page : input->pages)
                pages.addPage(page, false); // copies the foreign page with what it uses
        QPDFWriter writer(out);
        writer.setOutputMemory();
        writer.setStaticID(false);
        writer.write();
        joined = writer.getBufferSharedPointer();
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("Impossible de joindre les fichiers PDF : %1")
                         .arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(joined->getBuffer()), qint64(joined->getSize())) !=
            qint64(joined->getSize()) ||
        !file.commit()) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void PdfJoiner::close()
{
    d->inputs.clear();
}
