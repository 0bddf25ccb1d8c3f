/*
 * Shows the current event from the record given at construction: the header labels first, then the
 * logo, fetched once the event loop runs. A usable event code is needed for the folders and the
 * logo address; without one the window still opens, and "Ouvrir" gives the reason. The window and
 * the logo request share closeRequest: once it is cancelled, the request ends and its picture is
 * dropped. A double-click on a user card and the all-users button only write a line to standard
 * output.
 */
#include "screens/HOME_M/HOME.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/imaging/EventImage.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/records/JsonText.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/Sorry.h"
#include "modules/ui/TransparentBackground.h"
#include "modules/ui/WaitCursor.h"
#include "screens/OpenScreens.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

using nlohmann::ordered_json;

namespace
{

// Time-out of the logo request.
constexpr int kLogoTimeoutSeconds = 15;

// Writes UTF-8 whatever the locale, and flushes so that the line appears at once even when the
// output is a buffered pipe.
void writeLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// A readable form of a card record: keys in order, each with its value.
QString recordText(const QVariantMap &record)
{
    QStringList parts;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        // A picture has no useful text, so its size stands for it: a 64 by 48 pixmap under "photo"
        // gives 'photo': '<image 64x48>'.
        const QVariant &value = it.value();
        const QString text = value.userType() == QMetaType::QPixmap
                                 ? QStringLiteral("<image %1x%2>")
                                       .arg(value.value<QPixmap>().width())
                                       .arg(value.value<QPixmap>().height())
                                 : UserCard::valueText(value);
        // Both values go in through one arg() call: with chained calls, a "%2" inside the key
        // would be replaced by the value.
        parts << QStringLiteral("'%1': '%2'").arg(it.key(), text);
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

HOME::HOME(const ordered_json &USERDATA_, const ordered_json &EVENTDATA_, const ordered_json &USER_PARAM_,
           AppContext *context_, QWidget *parent)
    : QMainWindow(parent)
{
    ui->setupUi(this);
    HomeItem::Data_(*this);
    USERDATA = USERDATA_;
    EVENTDATA = EVENTDATA_;
    USER_PARAM = USER_PARAM_;
    context = context_;

    connect(ui->actionQuitter, &QAction::triggered, this, [this] { f_actionQuitter(); });
    connect(ui->actionOuvrir, &QAction::triggered, this, [this] { f_actionOuvrir(); });

    // Without a usable event code no folder is made; a folder that cannot be
    // made is said at "Ouvrir", not here.
    const QString code = usableEventCode();
    if (!code.isEmpty())
        externeRessourcesDefaut = EventPaths::eventFolder(settings.folder_event, code);
    if (!externeRessourcesDefaut.isEmpty() && !QFileInfo(externeRessourcesDefaut).isDir())
        QDir().mkpath(externeRessourcesDefaut);

    connect(ui->users_container, &UsersCardsContainer::user_double_clicked, this,
            &HOME::_on_user_double_clicked);
    connect(ui->btn_all_users, &QPushButton::clicked, this, [this] { _on_voir_tous_les_utilisateurs(); });

    // Done before the window is shown, so its first paint already has the event's texts.
    _load_event_header();
    showMaximized();
    // Once the window is up and its opener holds it: a close or a logout
    // during the request then reaches it.
    QTimer::singleShot(0, this, [this] { _load_event_logo(); });
}

QString HOME::headerText(const ordered_json &record, const char *key)
{
    // The order matters: reading a missing key of a const JSON object is undefined, so contains()
    // has to come before the lookup. {"city": null} gives "---" for "city".
    if (!record.is_object() || !record.contains(key) || record[key].is_null())
        return QStringLiteral("---");
    return QString::fromStdString(records::jsonText(record[key]));
}

QString HOME::usableEventCode(QString *error) const
{
    return EventPaths::usableEventCode(EVENTDATA, error);
}

void HOME::_load_event_header()
{
    ui->lbl_event_code->setText(headerText(EVENTDATA, "event"));
    ui->lbl_event_name->setText(headerText(EVENTDATA, "eventname"));
    ui->lbl_city->setText(headerText(EVENTDATA, "city"));
    ui->lbl_country->setText(headerText(EVENTDATA, "country"));
    ui->lbl_dates->setText(headerText(EVENTDATA, "eventdate"));
}

QString HOME::logoAddress() const
{
    const QString code = usableEventCode();
    const QString logoName = QString::fromStdString(records::jsonText(EVENTDATA, "eventlogo"));
    if (code.isEmpty() || logoName.isEmpty())
        return QString();
    return imaging::serviceFileAddress(settings.apiPath("eventitem"), {code, logoName});
}

void HOME::_load_event_logo()
{
    const QString address = logoAddress();
    // A close can come between the constructor's timer and this call; no request is started then.
    if (!address.isEmpty() && !closeRequest->isCancelled()) {
        QImage logo;
        {
            // The inner block ends the wait cursor as soon as the request is over.
            WaitCursor wait;
            // Fetched on a pool thread: the window keeps painting, and
            // "Quitter", the close box or a logout end the request through
            // closeRequest.
            runWhileBusy(this, [&] {
                // A QImage may be filled off the GUI thread, a QPixmap may not; the label's pixmap
                // is therefore made after the request. A null image means that none came.
                logo = imaging::fetchEventImage(address, kLogoTimeoutSeconds, QSize(), nullptr, closeRequest);
            });
        }
        // Only a decoded picture reaches the label: it keeps the placeholder
        // otherwise, and nothing is said to the user.
        if (!logo.isNull() && !closeRequest->isCancelled())
            ui->event_logo->setPixmap(rendre_fond_blanc_transparent(logo));
    }
    // Reached on every path, cancelled or without an address included, so a listener is not left
    // waiting.
    emit logoSettled();
}

void HOME::f_actionOuvrir()
{
    QString error;
    const QString code = usableEventCode(&error);
    // When the code is unusable, impressionFolder() is not called and error keeps the first
    // reason; otherwise it holds the folder's own. Either way an empty folder leads to a single
    // warning.
    const QString folder = code.isEmpty()
                               ? QString()
                               : EventPaths::impressionFolder(settings.folder_impression, code,
                                                              QStringLiteral("ACCUEIL"), QString(), &error);
    if (folder.isEmpty()) {
        Prompter::warning(this, settings.c_WindowName, sorry::dots(error));
        return;
    }
    openFileFromFolder(this, settings.c_WindowName, folder, QString::fromLatin1(kOpenFileCaption), QString());
}

void HOME::f_actionQuitter()
{
    close();
}

void HOME::_on_user_double_clicked(const QVariantMap &user_data)
{
    writeLine(QStringLiteral("Utilisateur sélectionné : ") + recordText(user_data));
}

void HOME::_on_voir_tous_les_utilisateurs()
{
    writeLine(QStringLiteral("Ouvrir la liste complète des utilisateurs"));
}
