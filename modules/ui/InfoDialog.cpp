/*
 * Shows one record in a non-modal dialog: a title, a text and a strip of thumbnails that open on a
 * double-click. The constructor builds the widgets once; set_data fills them and may be called
 * again, replacing the earlier content. Each image entry is read by loadEntry, from disk or
 * through the fetcher, and its full-size picture stays on its label so that eventFilter can scale
 * it again when the strip is resized. The current record's entries are kept in _entries, which
 * limits what a double-click may open.
 */
#include "modules/ui/InfoDialog.h"

#include "modules/platform/gui/Prompter.h"
#include "modules/ui/ClickableLabel.h"
#include "modules/ui/WaitCursor.h"

#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// The QTextEdit rule also styles the QTextBrowser, which derives from it.
const char *const kDialogStyle =
    "QDialog {"
    " background-color: rgb(18,22,30);"
    " border: 2px solid rgb(70,90,120);"
    " border-radius: 14px; }"
    "QLabel { color: rgb(230,230,230); font-size: 10pt; }"
    "QLabel#title_label {"
    " font-size: 18pt; font-weight: bold; color: rgb(120,190,255); padding: 10px; }"
    "QTextEdit {"
    " background-color: rgb(28,32,42);"
    " color: rgb(220,220,220);"
    " border: 1px solid rgb(60,80,100);"
    " border-radius: 12px;"
    " padding: 12px;"
    " font-size: 10pt;"
    " selection-background-color: rgb(80,120,180); }"
    "QPushButton {"
    " background-color: rgb(45,90,140);"
    " color: white;"
    " padding: 10px;"
    " border-radius: 10px;"
    " font-size: 10pt;"
    " font-weight: bold;"
    " min-height: 35px; }"
    "QPushButton:hover { background-color: rgb(65,120,180); }"
    "QPushButton:pressed { background-color: rgb(35,70,110); }"
    "QScrollBar:vertical { background: rgb(30,30,40); width: 12px; border-radius: 6px; }"
    "QScrollBar::handle:vertical {"
    " background: rgb(80,100,130); border-radius: 6px; min-height: 20px; }"
    "QScrollBar::handle:vertical:hover { background: rgb(100,130,170); }";

const char *const kIconStyle = "QLabel { background-color: rgb(45,90,140); border-radius: 20px; color: white;"
                               " font-size: 16pt; font-weight: bold; }";
// Labels and scroll areas are QFrames too, so this rule reaches the widgets inside the frame; the
// scroll area and the thumbnails carry their own sheets to override it.
const char *const kFrameStyle =
    "QFrame { background-color: rgb(12,15,22); border: 1px solid rgb(45,55,75); border-radius: 12px; }";
const char *const kScrollStyle = "QScrollArea { background: transparent; border: none; }";
const char *const kThumbnailStyle =
    "QLabel { background-color: transparent; border: 1px solid rgb(60,80,100); border-radius: 10px; }";

// Only web addresses are fetched or opened as such.
QUrl webAddress(const QString &entry)
{
    const QUrl url(entry, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

// The parent's geometry if there is one, otherwise the primary screen, otherwise a fixed size when
// no screen is known.
QRect referenceGeometry(QWidget *parent)
{
    if (parent)
        return parent->geometry();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

// Name of the dynamic property that holds a thumbnail's unscaled picture, written by addThumbnail
// and read by eventFilter.
const char *const kSourcePixmap = "zyvSourcePixmap";

} // namespace

InfoDialog::InfoDialog(QWidget *parent) : QDialog(parent)
{
    const QRect ref = referenceGeometry(parent);
    // 70% of the reference width and 90% of its height, capped at 900 x 950: 1024 x 768 gives 716
    // x 691. With a parent, showEvent sizes the dialog again.
    resize(qMin(900, int(ref.width() * 0.7)), qMin(950, int(ref.height() * 0.9)));
    setMinimumSize(500, 400);
    setSizeGripEnabled(true);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    auto *shadow = new QGraphicsDropShadowEffect;
    shadow->setBlurRadius(35);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 180));
    setGraphicsEffect(shadow);

    setStyleSheet(QString::fromLatin1(kDialogStyle));

    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(15, 15, 15, 15);
    main_layout->setSpacing(12);

    header_widget = new QWidget;
    header_layout = new QHBoxLayout(header_widget);
    header_layout->setContentsMargins(0, 0, 0, 0);
    header_layout->setSpacing(10);

    icon_label = new QLabel;
    icon_label->setFixedSize(40, 40);
    icon_label->setAlignment(Qt::AlignCenter);
    icon_label->setStyleSheet(QString::fromLatin1(kIconStyle));
    icon_label->setText(QStringLiteral("i"));
    header_layout->addWidget(icon_label);

    title_label = new QLabel;
    title_label->setObjectName(QStringLiteral("title_label"));
    title_label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // A name from the service is shown as written, never as markup.
    title_label->setTextFormat(Qt::PlainText);
    header_layout->addWidget(title_label, 1);

    close_btn = new QPushButton(QStringLiteral("Close"));
    close_btn->setCursor(Qt::PointingHandCursor);
    connect(close_btn, &QPushButton::clicked, this, &QDialog::close);
    header_layout->addWidget(close_btn);

    main_layout->addWidget(header_widget);

    image_frame = new QFrame;
    image_frame->setStyleSheet(QString::fromLatin1(kFrameStyle));
    image_layout = new QVBoxLayout(image_frame);
    image_layout->setContentsMargins(10, 10, 10, 10);

    image_scroll = new QScrollArea;
    // thumbnailHeight uses this minimum as its floor while the strip has no real height yet.
    image_scroll->setMinimumHeight(150);
    image_scroll->setStyleSheet(QString::fromLatin1(kScrollStyle));
    image_scroll->setWidgetResizable(true);
    image_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    image_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    image_scroll->setFrameShape(QFrame::NoFrame);

    image_container = new QWidget;
    image_container->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    image_container_layout = new QHBoxLayout(image_container);
    image_container_layout->setContentsMargins(5, 5, 5, 5);
    image_container_layout->setSpacing(10);
    image_container_layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    image_scroll->setWidget(image_container);
    // The scroll area makes its widget paint the window colour: the strip
    // keeps the frame's dark background instead.
    image_container->setAutoFillBackground(false);
    // Installed once image_container exists, because the filter searches it for labels on each
    // resize.
    image_scroll->installEventFilter(this);

    image_layout->addWidget(image_scroll);
    main_layout->addWidget(image_frame, 5);

    text_edit = new QTextBrowser;
    text_edit->setOpenExternalLinks(true);
    text_edit->setReadOnly(true);
    main_layout->addWidget(text_edit, 5);
}

QString InfoDialog::textToHtml(const QString &text)
{
    // Values come from the service and from Excel lists: escaped first, so
    // that "<b>" or "&" read as typed, then line feeds become line breaks.
    QString html = text.toHtmlEscaped();
    // Escaping after this point would show the inserted tags as text. As written, "a<b", a line
    // feed and "c" become "a&lt;b<br>c".
    html.replace(QStringLiteral("\n\n"), QStringLiteral("<br><br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

void InfoDialog::set_data(const QVariantMap &data)
{
    title_label->setText(data.value(QStringLiteral("title")).toString());

    const QString body = QStringLiteral("\n        <div style=\"\n            line-height: 160%;\n"
                                        "            font-size: 12pt;\n        \">\n            ") +
                         textToHtml(data.value(QStringLiteral("text")).toString()) +
                         QStringLiteral("\n        </div>\n        ");
    text_edit->setContentsMargins(5, 5, 5, 5);
    text_edit->setHtml(body);

    // takeAt hands over the layout item but leaves its widget a child of the container. The label
    // is hidden at once because deleteLater waits for the event loop, and the old pictures would
    // otherwise show until then; the item itself has to be deleted here.
    while (QLayoutItem *item = image_container_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    QStringList entries;
    const QVariant images = data.value(QStringLiteral("images"));
    if (images.canConvert<QStringList>())
        entries = images.toStringList();
    // "image" is read when "images" is absent or yields no entry, and may hold a list or a single
    // text.
    if (entries.isEmpty()) {
        const QVariant image = data.value(QStringLiteral("image"));
        if (image.type() == QVariant::StringList || image.type() == QVariant::List)
            entries = image.toStringList();
        else if (!image.toString().isEmpty())
            entries << image.toString();
    }
    // Stored before the thumbnails are made, since on_image_doubleClicked accepts nothing outside
    // this list.
    _entries = entries;

    // Without pictures the whole frame goes, which leaves its share of the height to the text.
    if (entries.isEmpty()) {
        image_frame->hide();
        return;
    }
    image_frame->show();
    for (const QString &entry : qAsConst(entries))
        addThumbnail(entry);
}

// An entry starting with "http" goes to the fetcher and any other is loaded as a file path. False
// means there is no picture to show, whether the address, the transfer or the decoding failed.
bool InfoDialog::loadEntry(const QString &entry, QPixmap *pixmap)
{
    if (!entry.startsWith(QLatin1String("http")))
        return pixmap->load(entry);

    // Lives until the function returns, so it spans both the fetch and the decoding.
    const WaitCursor wait;
    const QUrl url = webAddress(entry);
    // With no fetcher set, web entries simply fail to load.
    if (!url.isValid() || !_fetch)
        return false;
    QByteArray body;
    QString error;
    // The fetcher receives the limits, but the size is checked here too, so an oversized body is
    // not decoded whatever the fetcher did.
    if (!_fetch(url, _limits, &body, &error) || body.size() > _limits.maxBytes)
        return false;
    return pixmap->loadFromData(body);
}

// An entry that cannot be loaded is skipped without a message, and the remaining ones are still
// shown.
void InfoDialog::addThumbnail(const QString &entry)
{
    QPixmap pixmap;
    if (!loadEntry(entry, &pixmap) || pixmap.isNull())
        return;

    auto *label = new ClickableLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setStyleSheet(QString::fromLatin1(kThumbnailStyle));
    // The entry is captured by value, as the reference may not outlive set_data.
    connect(label, &ClickableLabel::doubleClicked, this, [this, entry] { on_image_doubleClicked(entry); });

    // The unscaled picture is kept because scaling a thumbnail up again from its reduced copy
    // would blur it.
    label->setProperty(kSourcePixmap, pixmap);
    // If the dialog is not laid out yet this height is provisional; the strip's next resize
    // corrects it.
    label->setPixmap(pixmap.scaledToHeight(thumbnailHeight(), Qt::SmoothTransformation));
    image_container_layout->addWidget(label);
}

int InfoDialog::thumbnailHeight() const
{
    // Room is kept for the strip's scroll bar, so that a row of thumbnails
    // wider than the dialog is never cut at the bottom.
    const int scrollBar = image_scroll->horizontalScrollBar()->sizeHint().height();
    // With a scroll bar 17 high, a strip of 300 gives 300 - 17 - 20 = 263; a strip not laid out
    // yet counts as at least 150 and gives 113.
    return qMax(image_scroll->contentsRect().height(), image_scroll->minimumHeight()) - scrollBar - 20;
}

bool InfoDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The strip gets its real height only once the dialog is laid out and
    // shown: the thumbnails follow it from their source pictures.
    if (watched == image_scroll && event->type() == QEvent::Resize) {
        const int height = thumbnailHeight();
        for (auto *label : image_container->findChildren<ClickableLabel *>()) {
            const QPixmap source = label->property(kSourcePixmap).value<QPixmap>();
            // A resize that changes the width alone leaves the height equal, so the smooth scaling
            // is not repeated for nothing.
            if (!source.isNull() && label->pixmap(Qt::ReturnByValue).height() != height)
                label->setPixmap(source.scaledToHeight(height, Qt::SmoothTransformation));
        }
    }
    // The resize is not consumed here: the base class decides, so the scroll area can still handle
    // it.
    return QDialog::eventFilter(watched, event);
}

void InfoDialog::on_image_doubleClicked(const QString &image_path)
{
    // Only what this record showed, and only web addresses or real files:
    // an entry is never handed to the desktop as an arbitrary scheme.
    if (!_entries.contains(image_path))
        return;
    if (image_path.startsWith(QLatin1String("http"))) {
        // The address is checked again because _entries holds the texts as received, those that
        // failed to load included.
        const QUrl url = webAddress(image_path);
        if (url.isValid())
            Prompter::instance().openUrl(url);
        return;
    }
    const QFileInfo file(image_path);
    // Folders and missing files are ignored. The path is made absolute because fromLocalFile would
    // turn a relative one into a relative URL.
    if (file.isFile())
        Prompter::instance().openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

// With a parent, each show event sizes and centres the dialog again, so a size set by hand lasts
// until the next one.
void InfoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const QRect geo = owner->geometry();
    resize(int(geo.width() * 0.7), int(geo.height() * 0.9));
    // geometry() is in screen coordinates for a window but relative to its parent for a child
    // widget, whose centre therefore has to be mapped.
    const QPoint centre = owner->isWindow() ? geo.center() : owner->mapToGlobal(owner->rect().center());
    // width() and height() are read after the resize because the minimum size may have enlarged
    // the dialog: an owner 600 wide asks for about 420 and gets 500.
    move(centre.x() - width() / 2, centre.y() - height() / 2);
}
