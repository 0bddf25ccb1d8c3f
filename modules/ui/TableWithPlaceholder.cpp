#include "modules/ui/TableWithPlaceholder.h"

#include <QIcon>
#include <QLabel>
#include <QResizeEvent>

TableWithPlaceholder::TableWithPlaceholder(QWidget *parent, const QString &placeholder_text)
    : QTableWidget(parent), _texte_si_vide(placeholder_text),
      _texte_si_aucun_resultat(QStringLiteral("Aucun résultat pour cette recherche."))
{
    _placeholder = new QLabel(viewport());
    _placeholder->setObjectName(QStringLiteral("table_placeholder"));
    _placeholder->setAlignment(Qt::AlignCenter);
    _placeholder->setWordWrap(true);
    _placeholder->setText(_texte_si_vide);
    _placeholder->setGeometry(viewport()->rect());

    connect(model(), &QAbstractItemModel::rowsInserted, this, &TableWithPlaceholder::onRowsInserted);
    connect(model(), &QAbstractItemModel::rowsRemoved, this,
            &TableWithPlaceholder::_update_placeholder_visibility);
    // Items arrive after their row is inserted: a row must be matched again
    // once its cells are filled, or a search would let it through.
    connect(model(), &QAbstractItemModel::dataChanged, this, &TableWithPlaceholder::onDataChanged);
    // With sorting on, a new item can move its row without any dataChanged.
    connect(model(), &QAbstractItemModel::layoutChanged, this, [this] {
        if (!_search.isEmpty())
            filter_rows(_search);
    });

    _update_placeholder_visibility();
}

QTableWidgetItem *TableWithPlaceholder::makePictureItem(const QIcon &icon)
{
    auto *item = new QTableWidgetItem;
    item->setIcon(icon);
    item->setData(PictureRole, true);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

void TableWithPlaceholder::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    _placeholder->setGeometry(viewport()->rect());
}

bool TableWithPlaceholder::rowMatches(int row) const
{
    if (_search.isEmpty())
        return true;
    const int columns = columnCount();
    for (int col = 0; col < columns; ++col) {
        const QTableWidgetItem *cell = item(row, col);
        if (!cell || cell->data(PictureRole).toBool())
            continue;
        // Case-insensitive containment folds both sides the same way, without
        // building a lower-cased copy of every cell at every keystroke.
        if (cell->text().contains(_search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool TableWithPlaceholder::applyMatch(int row, bool matches)
{
    // Touching only the rows whose state changes keeps a 10,000-row search
    // quick: hiding a header section is not free.
    if (isRowHidden(row) == !matches)
        return false;
    setRowHidden(row, !matches);
    return true;
}

void TableWithPlaceholder::filter_rows(const QString &texte_recherche)
{
    _search = texte_recherche.trimmed();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        applyMatch(row, rowMatches(row));
    _update_placeholder_visibility();
}

void TableWithPlaceholder::_update_placeholder_visibility()
{
    const int rows = rowCount();
    if (rows == 0) {
        _placeholder->setText(_texte_si_vide);
        _placeholder->show();
        return;
    }
    for (int row = 0; row < rows; ++row) {
        if (!isRowHidden(row)) {
            _placeholder->hide();
            return;
        }
    }
    _placeholder->setText(_texte_si_aucun_resultat);
    _placeholder->show();
}

void TableWithPlaceholder::onRowsInserted(const QModelIndex &, int first, int last)
{
    if (_search.isEmpty()) {
        _update_placeholder_visibility();
        return;
    }
    bool anyVisible = false;
    for (int row = first; row <= last; ++row) {
        const bool matches = rowMatches(row);
        applyMatch(row, matches);
        anyVisible = anyVisible || matches;
    }
    if (anyVisible) {
        _placeholder->hide();
    } else if (!_placeholder->isHidden()) {
        // Nothing was visible before and nothing new is: say so without a
        // full scan, so that a row-by-row fill under a search stays linear.
        _placeholder->setText(_texte_si_aucun_resultat);
    }
}

void TableWithPlaceholder::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (_search.isEmpty() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    bool becameVisible = false;
    bool becameHidden = false;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const bool matches = rowMatches(row);
        if (applyMatch(row, matches))
            (matches ? becameVisible : becameHidden) = true;
    }
    if (becameVisible)
        _placeholder->hide();
    else if (becameHidden)
        _update_placeholder_visibility();
}
