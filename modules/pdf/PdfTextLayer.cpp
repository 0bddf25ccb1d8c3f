// Only the std::shared_ptr interfaces of qpdf are used.
#define POINTERHOLDER_TRANSITION 4

#include "modules/pdf/PdfTextLayer.h"
#include "modules/pdf/SaveFilePipeline.h"

#include <QFile>
#include <QMap>
#include <QSaveFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace pdf
{

namespace
{

constexpr double kPointsPerMm = 72.0 / 25.4;
// One byte per glyph: codes 1 to 255 of a font, one code per text.
constexpr int kCodesPerFont = 255;

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string hexByte(int code)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "<%02X>", unsigned(code) & 0xFFu);
    return buf;
}

std::string utf16Hex(const QString &text)
{
    std::string out = "<";
    for (const QChar c : text) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X", unsigned(c.unicode()));
        out += buf;
    }
    return out + ">";
}

// A font of empty glyphs whose codes stand for the given texts: each glyph
// is as wide as its text is drawn (in thousandths of the size it is set at).
QPDFObjectHandle hiddenFont(QPDF &pdf, const QVector<const HiddenText *> &texts)
{
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    for (int from = 0; from < texts.size(); from += 100) {
        const int n = std::min<int>(100, texts.size() - from);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (int i = from; i < from + n; ++i)
            cmap += hexByte(i + 1) + " " + utf16Hex(texts[i]->text) + "\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

    std::string widths, differences;
    for (const HiddenText *t : texts) {
        widths += number(t->size > 0 ? t->width / t->size * 1000.0 : 0) + " ";
        differences += "/g ";
    }
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /Resources << >> /FirstChar 1 /LastChar " +
        std::to_string(texts.size()) + " /Widths [" + widths +
        "] /Encoding << /Type /Encoding /Differences [1 " + differences + "] >> >>");
    QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
    procs.replaceKey("/g",
                     pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, std::string("0 0 d0\n"))));
    font.replaceKey("/CharProcs", procs);
    font.replaceKey("/ToUnicode", pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, cmap)));
    return pdf.makeIndirectObject(font);
}

} // namespace

bool addHiddenText(const QString &from, const QString &to, const QVector<HiddenText> &texts, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QMap<int, QVector<const HiddenText *>> byPage;
    for (const HiddenText &t : texts)
        byPage[t.page] << &t;

    QSaveFile file(to);
    try {
        QPDF pdf;
#ifdef Q_OS_WIN
        const QByteArray name = from.toUtf8(); // qpdf widens UTF-8 names itself
#else
        const QByteArray name = QFile::encodeName(from);
#endif
        pdf.processFile(name.constData());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        for (auto it = byPage.constBegin(); it != byPage.constEnd(); ++it) {
            if (it.key() < 0 || std::size_t(it.key()) >= pages.size())
                continue;
            QPDFPageObjectHelper &page = pages[std::size_t(it.key())];
            const double height = page.getMediaBox().getArrayItem(3).getNumericValue();
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            if (!resources.getKey("/Font").isDictionary())
                resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
            QPDFObjectHandle fonts = resources.getKey("/Font");
            // Invisible (render mode 3), in the page's own space: the
            // writer's drawing is closed in q ... Q first.
            std::string content = "Q\n";
            const QVector<const HiddenText *> &onPage = it.value();
            for (int first = 0; first < onPage.size(); first += kCodesPerFont) {
                const QVector<const HiddenText *> group = onPage.mid(first, kCodesPerFont);
                const std::string fontName = "/ZyvHidden" + std::to_string(first / kCodesPerFont + 1);
                fonts.replaceKey(fontName, hiddenFont(pdf, group));
                for (int i = 0; i < group.size(); ++i) {
                    const HiddenText &t = *group[i];
                    content += "BT 3 Tr " + fontName + " " + number(t.size * kPointsPerMm) + " Tf 1 0 0 1 " +
                               number(t.baseline.x() * kPointsPerMm) + " " +
                               number(height - t.baseline.y() * kPointsPerMm) + " Tm " + hexByte(i + 1) +
                               " Tj ET\n";
                }
            }
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, std::string("q\n")), true);
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, content), false);
        }
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(to, file.errorString()));
        SaveFilePipeline pipeline(file, "text layer");
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&pipeline);
        writer.setStaticID(false);
        writer.write();
    } catch (const std::exception &e) {
        file.cancelWriting();
        return fail(QStringLiteral("Impossible de compléter le texte du document PDF %1 : %2")
                        .arg(to, QString::fromLocal8Bit(e.what())));
    }
    if (!file.commit())
        return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(to, file.errorString()));
    return true;
}

} // namespace pdf
