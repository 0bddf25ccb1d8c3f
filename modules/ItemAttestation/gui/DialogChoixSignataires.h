#pragma once
// The signatory and description dialog of an attestation run: which of the
// event's signatories sign (one to three, in the order of the list, which
// the user may rearrange by dragging), the four page texts, and whether the
// single-person files are removed once merged. It writes the choice into the
// caller's signatory record (get_choices).
#include "modules/ItemAttestation/CertificatSettings.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVariant>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;
class QWidget;

namespace attestation
{

class DialogChoixSignataires : public QDialog
{
    Q_OBJECT

public:
    // `signataires` is the caller's record: it must outlive the dialog.
    DialogChoixSignataires(Json &signataires, const QString &description0, const QString &description1,
                           const QString &description2, const QString &description_date,
                           QWidget *parent = nullptr);

    // The signatory numbers in the list's order, top to bottom; also stored
    // in the record under signataire_choisi, and their count under num.
    std::vector<int> get_choices();
    // description0, description1, description2 and description_date, in order.
    QList<QPair<QString, QString>> get_descriptions() const;
    Descriptions descriptions() const;
    // nettoyer_attestations_unitaires.
    QMap<QString, bool> get_parameters() const;

    Json &signataires;
    const int max_select = 3;
    QTabWidget *tabs = nullptr;
    QScrollArea *scroll_signataires = nullptr;
    QWidget *signataires_container = nullptr;
    QVBoxLayout *signataires_layout = nullptr;
    QList<QCheckBox *> checkboxes;
    QHash<QCheckBox *, int> checkbox_map;
    QListWidget *order_list = nullptr;
    QScrollArea *scroll_desc = nullptr;
    QTextEdit *txt_description0 = nullptr;
    QTextEdit *txt_description1 = nullptr;
    QTextEdit *txt_description2 = nullptr;
    QLineEdit *txt_description_date = nullptr;
    QCheckBox *chk_nettoyer_attestations_unitaires = nullptr;
    QDialogButtonBox *buttons = nullptr;
    QPushButton *ok_button = nullptr;

public slots:
    void on_checkbox_changed(int state);

private:
    QWidget *signatoriesTab();
    QWidget *descriptionsTab(const QString &d0, const QString &d1, const QString &d2, const QString &date);
    QWidget *parametersTab();
};

} // namespace attestation
