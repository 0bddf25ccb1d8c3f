#pragma once
// Pieces that every screen view (Ui_BADGE, Ui_ATTESTATION, ...) builds alike:
// the top bar with the quick search at its right end, the status bar, the
// menu icons, the window font and the placeholder colour. A view keeps the
// widgets it is given as its own members, under the same object names.
#include <QColor>
#include <QFont>

#include <utility>
#include <vector>

class QAction;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QWidget;
class TableWithPlaceholder;

namespace view
{

// Font of the screen windows, whose fixed geometries assume 8-point text.
QFont screenWindowFont();

// Grey (110, 110, 110) of the placeholder texts.
QColor defaultPlaceholderColour();

// `top_bar_widget` (fixed height 60) under `parent` with its
// `top_bar_layout` (margins 15, 10, 15, 10, spacing 12), still empty: the
// view adds its own buttons, then the stretch and the search bar.
struct TopBar {
    QWidget *top_bar_widget = nullptr;
    QHBoxLayout *top_bar_layout = nullptr;
};
TopBar makeTopBar(QWidget *parent);

// `search_bar_frame` (fixed height 40, at least 420 wide) under `topBar`,
// holding `search_table` ("Recherche rapide...") and `btn_search_table`
// (white "search" icon, no text, fixed height 30).
struct SearchBar {
    QFrame *search_bar_frame = nullptr;
    QHBoxLayout *search_bar_layout = nullptr;
    QLineEdit *search_table = nullptr;
    QPushButton *btn_search_table = nullptr;
};
SearchBar makeSearchBar(QWidget *topBar);

// Adds a stretch, then the search bar: the search sits at the bar's right end.
void addSearchBarAtEnd(const TopBar &bar, const SearchBar &search);

// Typing in the search field, and the button, filter the table's rows.
void connectSearchBar(const SearchBar &search, TableWithPlaceholder *table);

// The column headers of a list screen's table: white on blue.
void styleTableHeader(QTableWidget *table);

// `statusbar`, empty, set on the window.
QStatusBar *makeStatusBar(QMainWindow *window);

// Action object name -> icon name of the icon font, in the order of the menus.
using MenuIcons = std::vector<std::pair<const char *, const char *>>;

// Gives each action named in `icones_par_action` its icon in the icon font's
// default colour. A name that no action of `actions` carries, or an unknown
// icon, throws UnknownIconError: the view must not come up half made.
void appliquer_icones_menu(const std::vector<QAction *> &actions, const MenuIcons &icones_par_action);

} // namespace view

// Gives the window and every widget under it `police`, except for the
// attributes a widget sets itself (a bold field stays bold).
void appliquer_police(QWidget *window, const QFont &police = view::screenWindowFont());

// Style sheets cannot colour a placeholder text; the palette can.
void appliquer_couleur_placeholder(QLineEdit *champ,
                                   const QColor &couleur = view::defaultPlaceholderColour());
