#pragma once
// The activity screen: the scans recorded at the event's gates, read fifty at
// a time and filtered by gate and option-1 value, with record details, the
// map link of a recorded position, the table tools and the list exports.
#include "modules/HomeItem/EventScreen.h"
#include "modules/listing/ListPager.h"
#include "modules/listing/ListScreen.h"
#include "ui/ACTIVITE/Ui_ACTIVITE.h"

#include <QMainWindow>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <memory>

class AppContext;
class InfoDialog;
class QRegExpValidator;

class ACTIVITE : public QMainWindow, public Ui_ACTIVITE, public ListScreen, public EventScreenData
{
    Q_OBJECT
public:
    // The records belong to the main window; the screen reads them only.
    ACTIVITE(const nlohmann::ordered_json &USERDATA, const nlohmann::ordered_json &EVENTDATA,
             const QStringList &CUSTTYPE, const QStringList &GATE, const QStringList &OPTION1,
             const nlohmann::ordered_json &USER_PARAM, AppContext *context, QWidget *parent = nullptr);
    ~ACTIVITE() override;

    void f_actionOuvrir();
    void f_actionQuitter();
    void f_loadTableData();
    void f_actionTableChargerListe();
    void f_actionTableChargerPlus();
    void f_actionTableChargerTout();
    void f_EffacerTable();
    void f_UpdateTable();
    void f_select_gate();
    void f_select_option1();
    void f_table_cellClicked(int row, int col);
    void f_table_cellDoubleClicked(int row, int col);
    void open_location(const nlohmann::ordered_json &location_json);
    void f_cbbox_table_setting();
    void f_actionTableImprimerPDF();
    void f_actionTableImprimerEXCEL();
    void f_actionTableImprimerCSV();

    // ListScreen
    QWidget *listWindow() const override { return const_cast<ACTIVITE *>(this); }
    TableWithPlaceholder *listTable() const override { return table; }
    QLabel *listCountLabel() const override { return in_table_now; }

    // The query of the activity request for one page, in its order.
    net::FieldList activityReadQuery(const listing::PageRequest &request) const;

    // The view's widgets are this window's own members.
    Ui_ACTIVITE *const ui = this;

    QStringList c_tableSettingItem;
    QString gate_selected;
    QString option1_selected;
    // Base address of the public map service.
    QString c_MapBase;
    InfoDialog *info_dialog = nullptr;

public slots:
    void f_cell_changed_function();

private:
    QString filterValue(const QComboBox *combo, const QStringList &entries) const;

    std::unique_ptr<listing::ListPager> m_pager;
    QRegExpValidator *m_rangeValidator = nullptr;
    QRegExpValidator *m_listValidator = nullptr;
};
