#pragma once
// Details of one record: a title, a strip of image thumbnails and the
// record's text. Not modal; each list screen keeps one and refills it.
#include <QDialog>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QUrl;
class QVBoxLayout;

struct ImageFetchLimits {
    int timeoutMs = 15000;
    qint64 maxBytes = 10 * 1024 * 1024;
};

// Reads one image address into body; false with a reason on any failure.
// Images are public files: the fetch sends no token header.
using ImageFetcher =
    std::function<bool(const QUrl &url, const ImageFetchLimits &limits, QByteArray *body, QString *error)>;

class InfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InfoDialog(QWidget *parent = nullptr);

    // Replaces title, text and thumbnails with those of data ("title",
    // "text", "images" or "image"); neither shows nor hides the dialog.
    void set_data(const QVariantMap &data);

    // Without a fetcher, addresses are skipped like unreachable ones.
    void setImageFetcher(ImageFetcher fetch) { _fetch = std::move(fetch); }

    // The text as it goes into text_edit: escaped, line feeds as <br>.
    static QString textToHtml(const QString &text);

    QVBoxLayout *main_layout = nullptr;
    QWidget *header_widget = nullptr;
    QHBoxLayout *header_layout = nullptr;
    QLabel *icon_label = nullptr;
    QLabel *title_label = nullptr;
    QPushButton *close_btn = nullptr;
    QFrame *image_frame = nullptr;
    QVBoxLayout *image_layout = nullptr;
    QScrollArea *image_scroll = nullptr;
    QWidget *image_container = nullptr;
    QHBoxLayout *image_container_layout = nullptr;
    QTextBrowser *text_edit = nullptr;

public slots:
    // Opens an image of the current record with the desktop's default
    // program: an http(s) address, or a local file that exists.
    void on_image_doubleClicked(const QString &image_path);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addThumbnail(const QString &entry);
    bool loadEntry(const QString &entry, QPixmap *pixmap);
    int thumbnailHeight() const;

    ImageFetcher _fetch;
    const ImageFetchLimits _limits;
    QStringList _entries;
};
