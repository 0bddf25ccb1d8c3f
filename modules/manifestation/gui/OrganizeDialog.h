#pragma once
// Asks for the ordered columns that name the levels of the organised tree,
// and for the lists wanted in each folder.
#include <QDialog>
#include <QStringList>
#include <QVariantMap>

#include <utility>
#include <vector>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class OrganizeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OrganizeDialog(const QStringList &columns, QWidget *parent = nullptr,
                            const QStringList &default_arrangements = QStringList());

    const QStringList columns;
    const QStringList default_arrangements;

    QListWidget *listAvailable = nullptr;
    QListWidget *listSelected = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnValidate = nullptr;
    QCheckBox *chkCopy = nullptr;
    QCheckBox *chkPdf = nullptr;
    QCheckBox *chkExcel = nullptr;
    QCheckBox *chkCsv = nullptr;

    QStringList getArrangements() const;
    // "copy", "pdf", "excel", "csv", in that order.
    std::vector<std::pair<QString, bool>> getOptions() const;
    bool option(const QString &key) const;

public Q_SLOTS:
    void f_addColumn(QListWidgetItem *item = nullptr);
    void f_removeColumn(QListWidgetItem *item = nullptr);
    void f_moveUp();
    void f_moveDown();
    void f_validate();

private:
    void initUi();
    void initSignal();
};
