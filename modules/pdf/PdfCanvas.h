#pragma once
// A PDF document laid out in millimetres with cells, wrapped multi-line cells,
// rectangles, lines and images. Pages are recorded first and rendered through
// QPdfWriter by output(), once the page count is known, so that the page-count
// alias ("{nb}") can be replaced in texts drawn before the last page exists.
//
// A canvas may be used on any thread, several canvases on several threads at
// once (lists written in parallel); one canvas is built and written by one
// thread. Fonts are loaded once per thread and file and kept for the
// thread's later documents. A character the chosen font lacks is drawn, glyph
// by glyph, with the first installed font that has it (a symbol, emoji or
// script font), and measured with it.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPainter;
namespace fonts
{
struct Face;
struct Run;
} // namespace fonts

class PdfCanvas
{
public:
    enum class Orientation { Portrait, Landscape };

    explicit PdfCanvas(Orientation orientation = Orientation::Portrait,
                       QPageSize::PageSizeId format = QPageSize::A4);
    virtual ~PdfCanvas();
    PdfCanvas(const PdfCanvas &) = delete;
    PdfCanvas &operator=(const PdfCanvas &) = delete;

    // Fonts: a TrueType file (a Windows file name such as "arialbd.ttf", found
    // through the platform's font lookup) registered under a family and a
    // style ("", "B", "I" or "BI"), then selected by family, style and size.
    bool addFont(const QString &family, const QString &style, const QString &fileName,
                 QString *error = nullptr);
    bool setFont(const QString &family, const QString &style, qreal sizePt);
    QString fontFamily() const { return m_family; }
    QString fontStyle() const { return m_style; }
    qreal fontSizePt() const { return m_sizePt; }
    qreal fontSize() const;                     // current font size in mm
    qreal textWidth(const QString &text) const; // advance width in mm, current font

    // Geometry, all in mm from the page's top-left corner.
    qreal pageWidth() const { return m_pageW; }
    qreal pageHeight() const { return m_pageH; }
    void setMargins(qreal left, qreal top, qreal right = -1);
    void setAutoPageBreak(bool on, qreal bottomMargin = 20);
    qreal leftMargin() const { return m_left; }
    qreal topMargin() const { return m_top; }
    qreal rightMargin() const { return m_right; }
    qreal bottomMargin() const { return m_bottom; }
    qreal cellMargin() const { return m_cellMargin; }
    qreal x() const { return m_x; }
    qreal y() const { return m_y; }
    void setX(qreal x); // negative: from the right edge
    void setY(qreal y); // also returns x to the left margin; negative: from the bottom edge
    void setXY(qreal x, qreal y);
    void ln(qreal h = -1); // to the left margin, down by h (or the last cell's height)

    // Pages. The alias is replaced by the page count in every text at output.
    void addPage();
    int pageNo() const { return m_pages.size(); }
    void setPageCountAlias(const QString &alias) { m_alias = alias; }

    // One line of text in a w x h box at the current position. w 0 reaches the
    // right margin. border: "" none, "1" frame, or any of "LTRB". ln: 0 to the
    // right, 1 to the start of the next line, 2 below. align: 'L', 'C', 'R'.
    void cell(qreal w, qreal h, const QString &text = QString(), const QString &border = QString(),
              int ln = 0, QChar align = QLatin1Char('L'), bool fill = false);
    // Text wrapped at w (1 mm clear on each side), one line per h, explicit
    // "\n" honoured; 'J' justifies every line but the last of a paragraph.
    void multiCell(qreal w, qreal h, const QString &text, const QString &border = QString(),
                   QChar align = QLatin1Char('J'), bool fill = false);
    // The lines multiCell would print, without drawing or moving.
    QStringList multiCellLines(qreal w, const QString &text) const;

    void rect(qreal x, qreal y, qreal w, qreal h, const QString &style = QStringLiteral("D"));
    void line(qreal x1, qreal y1, qreal x2, qreal y2);
    bool image(const QString &file, qreal x, qreal y, qreal w, qreal h, QString *error = nullptr);
    bool image(const QImage &img, qreal x, qreal y, qreal w, qreal h, QString *error = nullptr);

    // Closes the document (footer of the last page) and writes it at once:
    // to a temporary file beside `path`, renamed over it only when complete.
    bool output(const QString &path, QString *error = nullptr);

    // First failure met while drawing (unknown font, text without a font);
    // output() refuses to write a document that has one.
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

protected:
    virtual void header() {}
    virtual void footer() {}

private:
    using Font = fonts::Face;
    using Run = fonts::Run;
    // One recorded drawing operation, in mm.
    struct Op {
        enum Kind { Text, Rect, Line, Image } kind = Text;
        QRectF box; // Rect, Image; Line: from top-left to bottom-right
        QPointF at; // Text: left end of the baseline
        QString text;
        std::shared_ptr<Font> font;
        qreal sizePt = 0, wordSpacing = 0, lineWidth = 0;
        QColor pen, brush; // an invalid colour means "none"
        QImage image;
    };
    struct Line {
        QString text;
        qreal wordSpacing = 0;
    };

    Font *currentFont() const;
    static qreal emWidth(const Font &font, uint ucs4); // advance per em
    // The same for the character at i, in its text.
    static qreal emAdvance(const Font &font, const QString &text, int i);
    static void drawPicture(QPainter &p, const Font &font, const QString &text, const QPointF &baseline,
                            qreal sizeMm, qreal dotsPerMm);

    // Output: closing the document, then painting its pages while the text
    // that the writer's text layer would miss or misname is gathered.
    struct TextLayer;
    bool close(QString *error);
    TextLayer plannedTextLayer() const;
    void paintPage(QPainter &p, int page, TextLayer &layer) const;
    void paintText(QPainter &p, const Op &op, int page, TextLayer &layer) const;
    static void paintShape(QPainter &p, const Op &op);
    // Characters from..from+length of the text, laid from `at` with the
    // font's measures, that go into the text layer.
    static void keepText(TextLayer &layer, int page, const Font &font, const QString &text, int from,
                         int length, QPointF at, qreal sizeMm, qreal wordSpacing);
    QVector<Line> layout(qreal w, const QString &text, QChar align) const;
    void breakPageIfNeeded(qreal h);
    void drawCell(qreal w, qreal h, const QString &text, const QString &border, int ln, QChar align,
                  bool fill, qreal wordSpacing);
    void record(Op op);
    void fail(const QString &message);

    qreal m_pageW = 0, m_pageH = 0;
    QPageSize::PageSizeId m_format;
    Orientation m_orientation;
    qreal m_left = 10, m_top = 10, m_right = 10, m_bottom = 20;
    qreal m_cellMargin = 1;
    bool m_autoBreak = true;
    qreal m_x = 10, m_y = 10, m_lastH = 0;
    bool m_inHeader = false, m_inFooter = false, m_closed = false;

    QHash<QString, std::shared_ptr<Font>> m_fonts; // key: lower-case family + style letters
    QString m_family, m_style, m_fontKey;
    qreal m_sizePt = 12;
    const QColor m_drawColor = Qt::black, m_fillColor = Qt::black, m_textColor = Qt::black;
    const qreal m_lineWidth = 0.2;
    QString m_alias = QStringLiteral("{nb}");

    QVector<QVector<Op>> m_pages;
    QString m_error;
};
