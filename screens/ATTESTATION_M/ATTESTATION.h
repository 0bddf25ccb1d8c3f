#pragma once
// The attestation screen: an attestation type chosen (its certificate
// settings read in the background), participants listed from the service or
// from an Excel sheet, rows chosen, and their attestations printed.
#include "modules/HomeItem/EventScreen.h"
#include "modules/ItemAttestation/AttestationRun.h"
#include "modules/ItemAttestation/FileNames.h"
#include "modules/listing/ListPager.h"
#include "modules/listing/ListScreen.h"
#include "modules/net/CancelFlag.h"
#include "screens/ATTESTATION_M/AttestationPrint.h"
#include "ui/ATTESTATION/Ui_ATTESTATION.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class AppContext;
class InfoDialog;
class QThreadPool;

class ATTESTATION : public QMainWindow, public Ui_ATTESTATION, public ListScreen, public EventScreenData
{
    Q_OBJECT
public:
    // The records belong to the main window; the screen keeps copies.
    ATTESTATION(const nlohmann::ordered_json &USERDATA, const nlohmann::ordered_json &EVENTDATA,
                const QStringList &CUSTTYPE, const QStringList &GATE, const QStringList &OPTION1,
                const nlohmann::ordered_json &USER_PARAM, AppContext *context, QWidget *parent = nullptr);
    // Aborts a settings read still running and waits for its thread.
    ~ATTESTATION() override;

    // The settings read. The body takes every input by value and touches
    // nothing of the screen; it always answers {ok, data, message}.
    struct SettingsReadInputs {
        QString url; // api address + certificat_setting_manager.php
        QString eventid;
        QString type;
        net::HeaderList headers;
        int timeout = 15;
        net::CancelToken cancel;
    };
    static nlohmann::ordered_json f_read_data_certificat_sentting(const SettingsReadInputs &in);

    // The screen's file-name cleaner, the one the attestation files use.
    static QString sanitize_filename(const QString &name, int max_length = 45,
                                     bool replace_space_with_dash = true)
    {
        return attestation::sanitize_filename(name, max_length, replace_space_with_dash);
    }

    void log_debug(const QString &message) const;
    void worker_read_data_certificat_sentting();
    void f_read_data_certificat_sentting_err(const QString &err);
    void f_read_data_certificat_sentting_res(const nlohmann::ordered_json &payload, const QString &type);
    void f_ouvrir_modele_excel();
    // Opens the Excel model at `path` with the desktop's program, or says in
    // a critical box that it is missing or cannot be opened.
    static void ouvrir_modele_excel(QWidget *parent, const QString &path);
    void f_select_attestation_type();
    void f_table_cellDoubleClicked(int row, int col);
    void f_table_cellClicked(int row, int col);
    void f_EffacerTable();
    void f_btn_picker_template() {}
    void f_btn_loadTableDataLocal();
    // The sheet to import, chosen among the workbook's sheets; none on Escape.
    std::optional<QString> choisir_feuille_excel(const QStringList &sheet_names);
    void f_loadTableDataOnline();
    void f_actionImprimer();
    void f_ouvrir_table();
    void f_select_custtype();
    void f_select_gate();
    void f_select_option1();
    void f_btn_charger_plus();
    void f_actionQuitter();
    void f_actionOuvrir();

    // ListScreen
    QWidget *listWindow() const override { return const_cast<ATTESTATION *>(this); }
    TableWithPlaceholder *listTable() const override { return table; }
    QLabel *listCountLabel() const override { return in_table_now; }

    // The query of one page of the open list, in its order; empty for no list.
    net::FieldList listQuery(const listing::PageRequest &request) const;
    // A resource pair of an event file: local path, then service address.
    QStringList resourcePair(const QString &fileName) const;

    Ui_ATTESTATION *const ui = this;

    QString certificatType;
    QStringList file_template;
    QImage certificatTemplateImageObj;
    QString file_data;
    // (list kind, filter value) of the open service list.
    QStringList DATA_IN_TABLE{QString(), QString()};
    QString externeRessourcesDefaut;
    QStringList qrcodeDefautPath;
    QStringList eSignePath1, eSignePath2, eSignePath3;
    QThreadPool *threadpool = nullptr;
    std::optional<nlohmann::ordered_json> CertificatSettingsRead;
    bool is_loading_certificat_settings = false;
    InfoDialog *info_dialog = nullptr;

    // Written by "Imprimer" before each run.
    QStringList attestationNom, attestationCustid, attestationTexte, attestationTexte2;
    QStringList attestationCusttype, attestationComment, attestationTitreCommunication;
    bool isAttestationTexte = false, isAttestationTexte2 = false, isAttestationCustid = false;
    bool isUniqueTexte = false, isUniqueTexte2 = false;
    // Left by the run.
    QString all_caractere_secure;
    int bonus_pixel = 0;

public slots:
    void f_cell_changed_function();

private:
    void message(const QString &text);
    void openFilteredList(QComboBox *combo, const QStringList &options, const char *kind);
    void resetPrintLists();
    // The pieces of "Imprimer" that read or fill the screen.
    attestation_screen::SelectionInputs selectionInputs() const;
    void keepPrintLists(const attestation_screen::PrintLists &lists);
    attestation::RunInputs runInputs() const;

    std::unique_ptr<listing::ListPager> m_pager;
};
