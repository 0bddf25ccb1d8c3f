#include "modules/ui/ScreenView.h"

#include "modules/ui/Icons.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include <vector>

namespace view
{

QFont screenWindowFont()
{
    // The fixed positions of the screens were measured with the 8-point
    // Windows dialog font; elsewhere the wider desktop default would cut
    // their texts, so its metric twin stands in.
    QFont font;
#ifndef Q_OS_WIN
    font.setFamily(QStringLiteral("Liberation Sans"));
#endif
    font.setPointSize(8);
    return font;
}

QColor defaultPlaceholderColour()
{
    static const QColor grey(110, 110, 110);
    return grey;
}

TopBar makeTopBar(QWidget *parent)
{
    TopBar bar;
    bar.top_bar_widget = new QWidget(parent);
    bar.top_bar_widget->setObjectName(QStringLiteral("top_bar_widget"));
    bar.top_bar_widget->setFixedHeight(60);
    bar.top_bar_layout = new QHBoxLayout(bar.top_bar_widget);
    bar.top_bar_layout->setObjectName(QStringLiteral("top_bar_layout"));
    bar.top_bar_layout->setContentsMargins(15, 10, 15, 10);
    bar.top_bar_layout->setSpacing(12);
    return bar;
}

SearchBar makeSearchBar(QWidget *topBar)
{
    SearchBar s;
    s.search_bar_frame = new QFrame(topBar);
    s.search_bar_frame->setObjectName(QStringLiteral("search_bar_frame"));
    s.search_bar_frame->setFixedHeight(40);
    s.search_bar_frame->setMinimumWidth(420);
    s.search_bar_layout = new QHBoxLayout(s.search_bar_frame);
    s.search_bar_layout->setObjectName(QStringLiteral("search_bar_layout"));
    s.search_bar_layout->setContentsMargins(0, 0, 0, 0);
    s.search_bar_layout->setSpacing(0);

    s.search_table = new QLineEdit(s.search_bar_frame);
    s.search_table->setObjectName(QStringLiteral("search_table"));
    s.search_table->setPlaceholderText(QStringLiteral("Recherche rapide..."));
    s.search_bar_layout->addWidget(s.search_table);

    s.btn_search_table = new QPushButton(s.search_bar_frame);
    s.btn_search_table->setObjectName(QStringLiteral("btn_search_table"));
    s.btn_search_table->setIcon(Icons::require(QStringLiteral("search"), QColor(Qt::white)));
    s.btn_search_table->setFixedHeight(30);
    s.search_bar_layout->addWidget(s.btn_search_table);
    return s;
}

void addSearchBarAtEnd(const TopBar &bar, const SearchBar &search)
{
    bar.top_bar_layout->addStretch(1);
    bar.top_bar_layout->addWidget(search.search_bar_frame);
}

void connectSearchBar(const SearchBar &search, TableWithPlaceholder *table)
{
    QObject::connect(search.search_table, &QLineEdit::textChanged, table, &TableWithPlaceholder::filter_rows);
    QLineEdit *field = search.search_table;
    QObject::connect(search.btn_search_table, &QPushButton::clicked, table,
                     [field, table] { table->filter_rows(field->text()); });
}

void styleTableHeader(QTableWidget *table)
{
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("::section{Background-color:rgb(50,50,250); Color:rgb(255,255,255);}"));
}

QStatusBar *makeStatusBar(QMainWindow *window)
{
    auto *statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);
    return statusbar;
}

void appliquer_icones_menu(const std::vector<QAction *> &actions, const MenuIcons &icones_par_action)
{
    for (const auto &[actionName, iconName] : icones_par_action) {
        QAction *target = nullptr;
        for (QAction *a : actions)
            if (a && a->objectName() == QLatin1String(actionName))
                target = a;
        if (!target)
            throw UnknownIconError(std::string("no action named ") + actionName);
        target->setIcon(Icons::require(QString::fromLatin1(iconName)));
    }
}

} // namespace view

void appliquer_police(QWidget *window, const QFont &police)
{
    // A window with a style sheet does not pass its font on to its
    // children, so each widget gets it. What a widget set itself stays: its
    // weight and slant, and a size it was given, in points or in pixels (a
    // style sheet gives pixels). Every font is read before any is changed,
    // so the window's new size never passes for a child's own.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    std::vector<QFont> own;
    own.reserve(std::size_t(widgets.size()));
    for (const QWidget *w : qAsConst(widgets))
        own.push_back(w->font());
    for (int i = 0; i < widgets.size(); ++i) {
        const QFont &mine = own[std::size_t(i)];
        QFont font = police;
        font.setWeight(mine.weight());
        font.setItalic(mine.italic());
        if (mine.resolve() & QFont::SizeResolved) {
            if (mine.pixelSize() > 0)
                font.setPixelSize(mine.pixelSize());
            else if (mine.pointSizeF() > 0)
                font.setPointSizeF(mine.pointSizeF());
        }
        widgets[i]->setFont(font);
    }
}

void appliquer_couleur_placeholder(QLineEdit *champ, const QColor &couleur)
{
    QPalette palette = champ->palette();
    palette.setColor(QPalette::All, QPalette::PlaceholderText, couleur);
    champ->setPalette(palette);
}
