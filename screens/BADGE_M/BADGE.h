#pragma once
// The badge screen: the event's participants listed page by page, filtered,
// reshaped by the table tools, exported, and the badge settings that the
// badge print run reads.
#include "modules/HomeItem/EventScreen.h"
#include "modules/listing/ListPager.h"
#include "modules/listing/ListScreen.h"
#include "modules/net/CancelFlag.h"
#include "ui/BADGE/Ui_BADGE.h"

#include <QMainWindow>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

class AppContext;
class InfoDialog;
class QRegExpValidator;

class BADGE : public QMainWindow, public Ui_BADGE, public ListScreen, public EventScreenData
{
    Q_OBJECT
public:
    // The records belong to the main window; the screen reads them only.
    BADGE(const nlohmann::ordered_json &USERDATA, const nlohmann::ordered_json &EVENTDATA,
          const QStringList &CUSTTYPE, const nlohmann::ordered_json &USER_PARAM, AppContext *context,
          QWidget *parent = nullptr);
    ~BADGE() override;

    void f_stateChanged_checkboxBadgeLibre();
    void f_BadgeFormat4P(int state);
    void f_BadgeFormat10P(int state);
    void f_actionTableImprimerPDF();
    void f_actionTableImprimerCSV();
    void f_actionTableImprimerEXCEL();
    void f_btn_imageFooterBadge();
    void f_btn_imageHeaderBadge();
    void f_table_cellDoubleClicked(int row, int col);
    void f_table_cellClicked(int row, int col);
    void f_EffacerTable();
    void f_UpdateTable();
    void f_actionUploadEventRessourcesBadge();
    void f_upload_qrcode();
    void f_create_qrcode();
    void f_actionTableChargerListe();
    void f_actionTableChargerPlus();
    void f_actionTableChargerTout();
    void f_cbbox_table_setting();
    void f_select_custtype();
    void f_select_statut();
    void f_loadCustData();
    void f_actionImprimer_Badge();
    void f_actionQuitter();
    void f_actionOuvrir();

    // ListScreen
    QWidget *listWindow() const override { return const_cast<BADGE *>(this); }
    TableWithPlaceholder *listTable() const override { return table; }
    QLabel *listCountLabel() const override { return in_table_now; }

    // The query of the participant-list request for one page, in its order.
    net::FieldList custReadQuery(const listing::PageRequest &request) const;

    // The view's widgets are this window's own members; `ui->x` reads as the
    // view's widget x, as in the main window.
    Ui_BADGE *const ui = this;

    QStringList c_tableSettingItem;
    QString externeRessourcesDefaut;
    // Each pair: the local file, then its address on the service.
    QStringList imageFooterBadgePath;
    QStringList imageFooterBadgePath2;
    QStringList imageHeaderBadgePath;
    QStringList imageHeaderBadgePath2;
    QString c_PhotoIDDefault;
    // Row and column of the last clicked cell, as text; both empty before.
    QStringList tableCurrentCell;
    int cust_isvalidated = 1;
    int cust_isdeleted = 0;
    QString cust_custtype;
    InfoDialog *info_dialog = nullptr;

public slots:
    void f_cell_changed_function();

private:
    void message(const QString &text);
    void formatBoxChanged(QCheckBox *box, QCheckBox *other, const QStringList &templates);
    QStringList eventImagePair(const QString &suffix) const;

    std::unique_ptr<listing::ListPager> m_pager;
    QRegExpValidator *m_rangeValidator = nullptr;
    QRegExpValidator *m_listValidator = nullptr;
};
