#pragma once
// The sheet of a workbook to import: one exclusive radio button per sheet,
// "Importer" enabled by the first click on one. Escape leaves no choice.
#include <QDialog>
#include <QStringList>

#include <optional>

class QButtonGroup;
class QPushButton;

class DialogChoixFeuilleExcel : public QDialog
{
    Q_OBJECT
public:
    explicit DialogChoixFeuilleExcel(const QStringList &sheet_names, QWidget *parent = nullptr);

    void enable_valider();
    void accept() override;

    QStringList sheet_names;
    std::optional<QString> selected_sheet;
    QButtonGroup *radio_group = nullptr;
    QPushButton *btn_valider = nullptr;
};
