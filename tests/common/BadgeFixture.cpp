/*
 * Prepares a small world for badge tests inside one temporary folder: event and participant
 * records as JSON, optional photos, QR pictures and event images, and a StandinProcess started on
 * that data. Call start() first and go on only if it returns true; otherwise the reason is in
 * m_error. It also fills m_participants, from which inputs() later builds the table, with
 * addresses taken from the running process. Output paths lie under the same folder, so runs do not
 * write to the user's own Desktop.
 */
#include "common/BadgeFixture.h"
#include "common/testsupport.h"

#include "modules/imaging/QrImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>

using Json = nlohmann::ordered_json;

using testsupport::writeJson;

namespace
{

QImage photoPicture(int n)
{
    QImage img(300, 375, QImage::Format_RGB32);
    // The hue moves 37 degrees per participant and wraps at 360: n = 10 gives 370 % 360 = 10. As
    // 37 and 360 share no factor, 360 participants pass before a hue repeats.
    img.fill(QColor::fromHsv((n * 37) % 360, 120, 200));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 60));
    p.drawEllipse(QPointF(150, 150), 78, 88);
    // The shoulders run to 255 + 160 = 415, past the 375 pixels of height, so the picture edge
    // cuts them off.
    p.drawRoundedRect(QRectF(40, 255, 220, 160), 70, 70);
    return img;
}

} // namespace

BadgeFixture::BadgeFixture() = default;
BadgeFixture::~BadgeFixture() = default;

QImage BadgeFixture::qrPicture(int custid)
{
    // A blocky picture of the id's bits: distinct per participant, and
    // plain black and white like a QR code.
    QImage img(290, 290, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // 29 cells of 10 pixels fill the 290 exactly. The sum is unsigned, so it wraps without
    // undefined behaviour, and one bit of it decides whether a cell is black. The same id thus
    // gives the same picture on each run.
    for (int r = 0; r < 29; ++r)
        for (int c = 0; c < 29; ++c)
            if (((r * 29 + c) * 2654435761u + unsigned(custid) * 40503u) & 0x10000u)
                p.fillRect(c * 10, r * 10, 10, 10, Qt::black);
    // Drawn after the cells, because it must cover the first 7 rows and columns whatever the id
    // put there.
    p.fillRect(0, 0, 70, 70, Qt::black); // a finder-like corner
    return img;
}

Json BadgeFixture::event() const
{
    return Json{{"eventid", 1},
                {"event", kEvent},
                {"eventname", "Congrès international de la santé"},
                {"eventlogo", "EVT2025-logo.png"},
                {"eventdate", "12-06-2025"},
                {"city", "Abidjan"},
                {"country", "Côte d'Ivoire"},
                {"address", "Plateau"},
                {"phone", "+225 01 02 03 04"},
                {"email", "contact@evt2025.ci"},
                {"ekey", 7},
                {"ispublic", 1}};
}

bool BadgeFixture::start(const Options &options)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir data(m_dir.filePath(QStringLiteral("data")));
    Json events = Json::object();
    events["events"] = Json::array({event()});
    // Made an array from the start, so that with both options off the file holds an empty list and
    // not null.
    Json items = Json::array();
    if (options.logo)
        items.push_back("EVT2025-logo.png");
    if (options.eventImages)
        for (const char *e :
             {"-badgeheader.png", "-badgeheader2.png", "-badgefooter.png", "-badgefooter2.png"})
            items.push_back(std::string(kEvent) + e);
    // The double braces make an object with the event code as its key and the list as its value.
    events["eventitems"] = Json{{kEvent, items}};

    static const char *types[] = {"PARTICIPANT", "ORGANISATEUR", "INTERVENANT", "PRESSE"};
    static const char *first[] = {"Aïcha",  "Jean-Baptiste", "Marie-Madeleine Bernadette Joséphine",
                                  "Straße", "Kouadio",       "Éloïse"};
    static const char *last[] = {"Kouassi", "N'Guessan", "Dupont-Delacroix", "Traoré", "Yao", "Zoungrana"};
    Json people = Json::array();
    // Emptied first, so that a second start() does not add to the participants of the first.
    m_participants.clear();
    for (int i = 0; i < options.participants; ++i) {
        const int custid = 1001 + i;
        Json p = Json::object();
        p["event"] = kEvent;
        p["custid"] = custid;
        p["custtype"] = types[i % 4];
        p["firstname"] = first[i % 6];
        // The last name moves on only after the six first names are used up: i = 7 gives first[1]
        // and last[1]. Full names repeat after 36 participants.
        p["lastname"] = last[(i / 6) % 6];
        p["matricule"] = "MLE-" + std::to_string(100000 + i);
        p["domaine"] = "Sciences et techniques de la communication";
        p["titre"] = "Dr";
        p["city"] = "Abidjan";
        p["country"] = "République centrafricaine du Nord";
        p["phone"] = "+225 07 " + std::to_string(100000 + i);
        p["email"] = "p" + std::to_string(custid) + "@exemple.ci";
        // The photo name is recorded even when photoFiles is off, which gives tests a participant
        // whose photo cannot be found.
        p["custphoto"] = "photo-" + std::to_string(custid) + ".jpg";
        p["isvalidated"] = 1;
        p["isdeleted"] = 0;
        people.push_back(p);
        m_participants.push_back(p);
        if (options.photoFiles) {
            const QString path =
                data.filePath(QStringLiteral("ressources/useritem/%1/photo-%2.jpg").arg(kEvent).arg(custid));
            // QImage::save does not create folders, so the path must exist before the picture is
            // written.
            QDir().mkpath(QFileInfo(path).absolutePath());
            photoPicture(i).save(path, "JPG", 85);
        }
        // Testing for more than 0 first avoids a division by zero and makes 0 mean no QR files.
        // With 3, participants 0, 3, 6 and so on get one, and the others go without.
        if (options.qrEvery > 0 && i % options.qrEvery == 0) {
            const QString path =
                data.filePath(QStringLiteral("ressources/qrimage/%1/%1-Cust-%2.png").arg(kEvent).arg(custid));
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (options.readableQr) {
                imaging::QrImage code;
                // Encodes the event code, a dash and the id, so a test can read the picture back
                // and tell whose it is. The other branch is only a pattern and holds no readable
                // content.
                imaging::QrImage::encode(QByteArray(kEvent) + '-' + QByteArray::number(custid), &code);
                code.savePng(path, 20, 4);
            } else {
                qrPicture(custid).save(path, "PNG");
            }
        }
    }
    if (!writeJson(data.filePath(QStringLiteral("events.json")), events) ||
        !writeJson(data.filePath(QStringLiteral("participants.json")), people)) {
        m_error = QStringLiteral("cannot write the data folder");
        return false;
    }
    // Started last, once the data files are in place.
    StandinProcess::Options o;
    o.dataDir = data.absolutePath();
    m_standin = std::make_unique<StandinProcess>(o);
    if (!m_standin->start()) {
        m_error = m_standin->errorString();
        return false;
    }
    return true;
}

QString BadgeFixture::badgeFolder() const
{
    return QDir(m_dir.filePath(QStringLiteral("Desktop/ZYV-File/%1/BADGE/CARTE-ID").arg(kEvent)))
        .absolutePath();
}

badge::RunInputs BadgeFixture::inputs() const
{
    badge::RunInputs in;
    // Before start() there is no process to ask, so a fixed local address takes its place and the
    // settings can still be built.
    const QString base = m_standin ? m_standin->baseUrl() : QStringLiteral("http://127.0.0.1:9");
    in.settings.apipath = Json::object();
    in.settings.apipath["api"] = (base + "/php-rest-api/api/").toStdString();
    in.settings.apipath["useritem"] = (base + "/ressources/useritem/").toStdString();
    in.settings.apipath["eventitem"] = (base + "/ressources/eventitem/").toStdString();
    in.settings.apipath["qrimage"] = (base + "/ressources/qrimage/").toStdString();
    in.settings.folder_impression =
        QDir(m_dir.path()).filePath(QStringLiteral("Desktop/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM"));
    in.settings.folder_event =
        QDir(m_dir.path()).filePath(QStringLiteral("Desktop/ZYV-File/ZYVEVENT/RESSOURCES"));
    in.settings.c_WindowName = QStringLiteral("Tamvero Zyv");
    in.event = event();
    in.table = RecordTable::fromRecords(m_participants);
    // Must follow the apipath lines above, since the image sources are worked out from these
    // settings.
    badge::eventImageSources(in.settings, QString::fromLatin1(kEvent), &in.imageSources);
    in.photoDefault = QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("ressources/images/PhotoID.png"));
    // Selects the whole table by position, counting from 0: three participants give 0, 1, 2. A
    // test that wants fewer can replace the list afterwards.
    for (int i = 0; i < int(m_participants.size()); ++i)
        in.PrintTrancheList.push_back(i);
    in.timeout = 5;
    return in;
}
