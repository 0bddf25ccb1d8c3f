#pragma once
// The table of the list screens: a QTableWidget that lays a centred message
// over its empty area and hides the rows that do not match a search text.
#include <QTableWidget>

class QIcon;
class QLabel;

class TableWithPlaceholder : public QTableWidget
{
    Q_OBJECT
public:
    // Items flagged with this role (true) show a picture: the search never
    // matches them, whatever text or tooltip they may carry.
    static constexpr int PictureRole = Qt::UserRole + 1;

    explicit TableWithPlaceholder(QWidget *parent = nullptr, const QString &placeholder_text = QStringLiteral(
                                                                 "Aucune donnée pour le moment."));

    // A cell item that shows a picture as its icon, with no text.
    static QTableWidgetItem *makePictureItem(const QIcon &icon);

    QLabel *placeholderLabel() const { return _placeholder; }

public slots:
    void filter_rows(const QString &texte_recherche);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void _update_placeholder_visibility();
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

private:
    bool rowMatches(int row) const;
    // Hides or shows a row; true when its state changed.
    bool applyMatch(int row, bool matches);

    QString _texte_si_vide;
    QString _texte_si_aucun_resultat;
    QString _search;
    QLabel *_placeholder = nullptr;
};
