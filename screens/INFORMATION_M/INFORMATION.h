#pragma once
// The information screen: the event's participants listed page by page and
// reshaped by the table tools, the choice of the recipients and the message
// (a title, a text, an optional PDF document and image) posted to them.
#include "modules/HomeItem/EventScreen.h"
#include "modules/listing/ListPager.h"
#include "modules/listing/ListScreen.h"
#include "screens/INFORMATION_M/InformationMessage.h"
#include "ui/INFORMATION/Ui_INFORMATION.h"

#include <QMainWindow>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <memory>

class AppContext;
class InfoDialog;

class INFORMATION : public QMainWindow, public Ui_INFORMATION, public ListScreen, public EventScreenData
{
    Q_OBJECT
public:
    // The records belong to the main window; the screen reads them only.
    INFORMATION(const nlohmann::ordered_json &USERDATA, const nlohmann::ordered_json &EVENTDATA,
                const QStringList &CUSTTYPE, const nlohmann::ordered_json &USER_PARAM, AppContext *context,
                QWidget *parent = nullptr);
    ~INFORMATION() override;

    void f_table_cellDoubleClicked(int row, int col);
    void f_table_cellClicked(int row, int col);
    void f_EffacerTable();
    void f_UpdateTable();
    void f_titreMessage_textChanged();
    void f_texteMessage_textChanged();
    void f_btn_tutoriel_message();
    void f_pickerFileInfo();
    void f_pickerImageInfo();
    // (customer, message, isCustomer): the recipients, or the refusal.
    information::Recipients f_selectionCustomer() const;
    information::MessageCheck f_verificationMessage() const;
    void f_btn_posterInfo();
    void f_cbbox_table_setting();
    void f_loadCustData();
    void f_actionTableChargerListe();
    void f_actionTableChargerPlus();
    void f_actionTableChargerTout();
    void f_actionQuitter();
    void f_actionOuvrir();

    // ListScreen
    QWidget *listWindow() const override { return const_cast<INFORMATION *>(this); }
    TableWithPlaceholder *listTable() const override { return table; }
    QLabel *listCountLabel() const override { return in_table_now; }

    // The query of the participant-list request for one page, in its order.
    net::FieldList custReadQuery(const listing::PageRequest &request) const;

    // The view's widgets are this window's own members; `ui->x` reads as the
    // view's widget x.
    Ui_INFORMATION *const ui = this;

    QStringList c_tableSettingItem;
    int lenTitreMessage = 80;
    int lenTexteMessage = 500;
    QString fileInfoPath;
    QString imageInfoPath;
    QString externeRessourcesDefaut;
    InfoDialog *info_dialog = nullptr;

public slots:
    void f_cell_changed_function();

private:
    void message(const QString &text);
    // A picker: the question, then the file dialog; No drops the choice.
    void pickFile(const QString &question, const QString &filter, QString *path, QLabel *name);
    // The chosen attachments as file parts, sent from disk with the size
    // they have now, or the refusal naming the file.
    bool readAttachments(std::vector<net::FilePart> *parts, QString *refusal) const;

    std::unique_ptr<listing::ListPager> m_pager;
};
