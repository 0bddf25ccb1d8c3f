#pragma once
// Fixed-size two-button prompt with a rich-text message (update, maintenance
// and installation prompts). Right button accepts; anything else rejects.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

class FlexActionDialog : public QDialog
{
    Q_OBJECT
public:
    struct Options {
        QString window_title = QStringLiteral("Tamvero Zyv");
        QString html_text;
        QString btn_left_text = QStringLiteral("Quitter");
        QString btn_right_text = QStringLiteral("Continuer");
        // Any value, taken by its truth.
        QVariant is_mandatory = true;
    };

    FlexActionDialog(QWidget *parent, const Options &options);
    explicit FlexActionDialog(QWidget *parent = nullptr) : FlexActionDialog(parent, Options()) {}

    // Truth of a loosely typed flag: false, 0, an empty text, list or map and
    // null count as false, everything else as true.
    static bool truth(const QVariant &value);

    QVariant is_mandatory;
    QLabel *label_text = nullptr;
    QPushButton *btn_left = nullptr;
    QPushButton *btn_right = nullptr;

public Q_SLOTS:
    // Rejected whether mandatory or not: the caller decides what refusing means.
    void reject() override;
};
