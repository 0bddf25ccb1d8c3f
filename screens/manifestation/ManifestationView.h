#pragma once
// The submissions screen's view: title and sizes, the menus, the header
// with the action buttons and the quick search, the left panel, the table
// and the status label, and the window's style sheet. It holds no data and
// knows nothing of the window built on it.
#include <QMainWindow>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

class ManifestationView : public QMainWindow
{
    Q_OBJECT
public:
    explicit ManifestationView(QWidget *parent = nullptr);

    QWidget *centralWidget = nullptr;
    QMenu *menuHome = nullptr;
    QAction *actionOpen = nullptr;
    QAction *actionQuit = nullptr;
    QMenu *menuElement = nullptr;
    QFrame *headerFrame = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnDownload = nullptr;
    QPushButton *btnOrganize = nullptr;
    QFrame *searchFrame = nullptr;
    QLineEdit *headerSearch = nullptr;
    QPushButton *btnHeaderSearch = nullptr;
    QFrame *leftPanel = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblTotal = nullptr;
    QLabel *lblDownloaded = nullptr;
    QLabel *lblCountry = nullptr;
    QLabel *lblAxis = nullptr;
    QTableWidget *table = nullptr;
    QLabel *lblStatus = nullptr;

    // The window's style sheet, rule by rule in order.
    static QString styleSheetText();

private:
    void initUi();
    void initStyle();
};
