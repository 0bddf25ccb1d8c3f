#pragma once
// A label that shows its picture scaled to its own size without distorting it.
#include <QLabel>
#include <QPixmap>

class AspectRatioLabel : public QLabel
{
    Q_OBJECT
public:
    explicit AspectRatioLabel(QWidget *parent = nullptr);

    // Keeps the picture as given and shows a scaled copy of it. Replaces
    // QLabel::setPixmap for callers that hold the label by this type.
    void setPixmap(const QPixmap &pixmap);
    const QPixmap &originalPixmap() const { return _pixmap_original; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _update_scaled_pixmap();

    QPixmap _pixmap_original;
};
