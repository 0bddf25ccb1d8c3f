/*
 * Builds the participant list as a landscape A4 PDF and writes it to a folder. ListeSimple first
 * checks the table columns, the user's name and the event code, then draws the header, one row per
 * participant and the closing lines, and only then touches the disk. Each failure is thrown as an
 * exception and turned into a Failed outcome in one place, so the steps in between need no
 * clean-up of their own. The header and the rows share the column widths and depend on each
 * other's vertical positions.
 */
#include "modules/HomeItem/HomeItem.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/imaging/EventImage.h"
#include "modules/pdf/PdfCanvas.h"
#include "modules/records/JsonText.h"
#include "modules/records/ListFileNames.h"
#include "modules/records/RecordTable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <stdexcept>

namespace
{

// In millimetres, the line height of the participant rows; the title row uses its own height of
// 12.
const qreal kLineHeight = 8;
// In millimetres, adding up to 275, which fits the 277 left on a 297 wide page between two margins
// of 10. Entry i belongs to title i and to cell i of each row, so the three must change together.
const QVector<qreal> kWidths{15, 65, 70, 50, 50, 25};
const QStringList kTitles{QStringLiteral("NUM"),     QStringLiteral("NOM & PRÉNOM"),
                          QStringLiteral("CONTACT"), QStringLiteral("RESIDENCE"),
                          QStringLiteral("TYPE"),    QStringLiteral("CUSTID")};
// Seven columns feed six cells: the last and first names share one, country and city share
// another, and the row number comes from the loop.
const char *const kRowColumns[] = {"lastname", "firstname", "email", "country", "city", "custtype", "custid"};

// Gives the text of a required key, or throws with `what` naming the record in the message. A
// value that is not an object is reported in the same way as a missing key.
QString field(const nlohmann::ordered_json &record, const char *key, const char *what)
{
    if (!record.is_object() || !record.contains(key))
        throw std::runtime_error(std::string("clé manquante dans ") + what + " : '" + key + "'");
    return QString::fromStdString(records::jsonText(record[key]));
}

// Reads the event fields before drawing anything, so a missing one ends the export before the logo
// is requested. The logo name is the exception: without it the text stays empty and the export
// goes on.
void header(PdfCanvas &pdf, const ZyvWindowBase &self, std::size_t count)
{
    const auto &event = self.EVENTDATA;
    const QString place =
        field(event, "city", "l'événement") + QStringLiteral(", ") + field(event, "country", "l'événement");
    const QString code = field(event, "event", "l'événement");
    const QString address = field(event, "address", "l'événement");
    const QString phone = field(event, "phone", "l'événement");
    const QString email = field(event, "email", "l'événement");
    const QString name = field(event, "eventname", "l'événement");
    const QString logo = event.contains("eventlogo")
                             ? QString::fromStdString(records::jsonText(event["eventlogo"]))
                             : QString();

    pdf.setFont(QStringLiteral("Arial"), QStringLiteral("B"), 10);
    pdf.cell(0, 5, place, QString(), 0, QLatin1Char('R'));
    // The window's close ends the request.
    const QImage image = imaging::fetchEventImage(
        imaging::serviceFileAddress(self.settings.apiPath("eventitem"), {code, logo}), 15, QSize(), nullptr,
        self.closeRequest);
    // The logo covers 20 to 50 across and 10 to 40 down, which is why the lines beside it start at
    // 50. A null image leaves the space blank and moves nothing.
    if (!image.isNull())
        pdf.image(image, 20, 10, 30, 30);
    pdf.ln(5);
    pdf.setX(50);
    pdf.setFont(QStringLiteral("Arial"), QStringLiteral("B"), 15);
    pdf.cell(100, 5, code, QString(), 0, QLatin1Char('L'));
    pdf.ln(8);
    pdf.setFont(QStringLiteral("Arial"), QString(), 10);
    pdf.setX(50);
    pdf.cell(150, 3, address, QString(), 0, QLatin1Char('L'));
    pdf.ln(6);
    pdf.setX(50);
    pdf.cell(150, 3, phone, QString(), 0, QLatin1Char('L'));
    pdf.ln(6);
    pdf.setX(50);
    pdf.cell(150, 3, email, QString(), 0, QLatin1Char('L'));
    // Brings the position to 43, just under the bottom of the logo at 40, before the centred event
    // name is drawn across the page.
    pdf.ln(8);
    pdf.setFont(QStringLiteral("Arial"), QStringLiteral("B"), 12);
    pdf.cell(0, 5, name, QString(), 0, QLatin1Char('C'));
    pdf.ln(8);
    pdf.setFont(QStringLiteral("Arial"), QStringLiteral("B"), 10);
    pdf.cell(0, 5, QStringLiteral(" Liste "), QString(), 0, QLatin1Char('C'));
    pdf.ln(8);
    pdf.setFont(QStringLiteral("Arial"), QStringLiteral("B"), 8);
    pdf.cell(50, 5, QStringLiteral("Effectif : ") + QString::number(count), QStringLiteral("B"), 0,
             QLatin1Char('C'));
    pdf.ln(10);
    pdf.setFont(QStringLiteral("Arial"), QStringLiteral("B"), 12);
    // Draws the title cells side by side, taking the width at the same index; kWidths must
    // therefore have at least as many entries as kTitles.
    for (int i = 0; i < kTitles.size(); ++i)
        pdf.cell(kWidths[i], 12, kTitles[i], QStringLiteral("1"), 0, QLatin1Char('C'));
}

} // namespace

listing::ExportOutcome HomeItem::ListeSimple(const ZyvWindowBase &self, const RecordTable &table,
                                             const QString &FolderImpression)
{
    listing::ExportOutcome out;
    try {
        // Checked once for the whole table, so a missing column is reported even when there are no
        // rows.
        for (const char *column : kRowColumns)
            if (!table.hasColumn(column))
                throw std::runtime_error(std::string("colonne manquante dans la liste : '") + column + "'");
        // Printed last but read here, so an incomplete user record fails before any drawing or
        // network request.
        const QString userName = field(self.USERDATA, "firstname", "l'utilisateur") + QLatin1Char(' ') +
                                 field(self.USERDATA, "lastname", "l'utilisateur");
        const QString eventCode = field(self.EVENTDATA, "event", "l'événement");
        QString codeError;
        // The code goes into the logo address and the file name, so it is checked before either is
        // built.
        if (!EventPaths::checkEventCode(eventCode, &codeError))
            throw std::runtime_error(codeError.toStdString());

        PdfCanvas pdf(PdfCanvas::Orientation::Landscape, QPageSize::A4);
        pdf.setMargins(10, 10, 10);
        pdf.setAutoPageBreak(true, 20);
        QString fontError;
        // Both styles are loaded before the first setFont, since the header uses bold and the rows
        // use regular.
        if (!pdf.addFont(QStringLiteral("Arial"), QString(), QStringLiteral("arial.ttf"), &fontError) ||
            !pdf.addFont(QStringLiteral("Arial"), QStringLiteral("B"), QStringLiteral("arialbd.ttf"),
                         &fontError))
            throw std::runtime_error(fontError.toStdString());
        pdf.addPage();

        header(pdf, self, table.rowCount());

        // The position right under the title row: the top margin of 10, plus the header's line
        // feeds of 5, 8, 6, 6, 8, 8, 8 and 10, makes 69, and the titles are 12 high. Changing a
        // line feed in the header means changing 81 as well, or the rows will overlap the titles
        // or leave a gap.
        pdf.setXY(10, 81);
        pdf.setFont(QStringLiteral("Arial"), QString(), 11);
        QVariantList cells;
        for (std::size_t row = 0; row < table.rowCount(); ++row) {
            auto text = [&](const char *column) { return QString::fromStdString(table.text(row, column)); };
            // The order must follow kTitles and kWidths. Numbering starts at 1, so row 0 prints as
            // 1.
            cells = {QString::number(row + 1),
                     text("lastname") + QLatin1Char(' ') + text("firstname"),
                     text("email"),
                     text("country") + QStringLiteral(", ") + text("city"),
                     text("custtype"),
                     text("custid")};
            draw_row(pdf, cells, kWidths, kLineHeight);
        }

        // The printed time is UTC, so it can differ from the clock of the user's machine. In the
        // format, MM is the month and mm the minutes.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        pdf.ln(10);
        pdf.setFont(QStringLiteral("Arial"), QString(), 10);
        pdf.cell(100, 5,
                 QStringLiteral("Liste imprimé le : ") + now.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                 QString(), 0, QLatin1Char('C'));
        pdf.ln(20);
        pdf.setFont(QStringLiteral("Arial"), QStringLiteral("B"), 12);
        pdf.cell(150, 6, userName, QString(), 0, QLatin1Char('R'));
        // Drawing errors are collected by the canvas and tested once here, before the folder is
        // made, so a failed drawing leaves nothing on disk.
        if (!pdf.ok())
            throw std::runtime_error(pdf.error().toStdString());

        if (!QFileInfo(FolderImpression).isDir() && !QDir().mkpath(FolderImpression))
            throw std::runtime_error("impossible de créer le dossier " +
                                     QDir::toNativeSeparators(FolderImpression).toStdString());
        // Looked up after the folder exists and just before writing, because the name depends on
        // which files are already there.
        const QString path = listing::freeSimpleListFileName(FolderImpression, eventCode);
        QString writeError;
        if (!pdf.output(path, &writeError))
            throw std::runtime_error(writeError.toStdString());

        // Set only after the file is written, so a Written outcome always comes with the path of
        // the new file.
        out.kind = listing::ExportOutcome::Kind::Written;
        out.title = QStringLiteral("ZYVSCHOOLing");
        out.message = QStringLiteral("Félicitations ... Liste imprimée avec succes");
        out.path = path;
    } catch (const std::exception &e) {
        // Title and path keep their defaults here. The exception texts are built as UTF-8, so they
        // are read back as such to keep the accents.
        out.kind = listing::ExportOutcome::Kind::Failed;
        out.message =
            QStringLiteral("la liste PDF n'a pas pu être écrite.\n\n") + QString::fromUtf8(e.what());
    }
    return out;
}
