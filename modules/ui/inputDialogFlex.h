#pragma once
// Dialog asking for one line of text, with either a clickable list of
// suggestions or an action button through which the caller fetches them.
// In mandatory mode (is_mandatory or required) it can only be left by
// confirming; with required the confirmed value must not be empty.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class inputDialogFlex : public QDialog
{
    Q_OBJECT
public:
    using ActionCallback = std::function<void(inputDialogFlex &)>;

    // Texts of a suggestion mapping (its keys, in its order) or list. A
    // mapping comes as an ordered JSON object: a QVariantMap would sort its keys.
    static QStringList suggestion_texts(const QStringList &list) { return list; }
    static QStringList suggestion_texts(const nlohmann::ordered_json &data);

    // Named parameters, with their defaults; set the ones you pass.
    struct Options {
        QString window_title = QStringLiteral("Tamvero Zyv");
        QString label_text = QStringLiteral("Entrez la valeur :");
        QString placeholder;
        QString default_value;
        QString btn_left_text = QStringLiteral("Annuler");
        QString btn_right_text = QStringLiteral("VALIDER");
        bool is_mandatory = true;
        bool required = true;
        // Absent: no suggestions. Present but empty: the action button.
        std::optional<QStringList> suggestions;
        ActionCallback action_callback;
        QString btn_action_text = QStringLiteral("Parcourir / Action");
    };

    inputDialogFlex(QWidget *parent, const Options &options);
    explicit inputDialogFlex(QWidget *parent = nullptr) : inputDialogFlex(parent, Options()) {}

    void update_suggestions(const QStringList &suggestions_data);
    void update_suggestions(const nlohmann::ordered_json &suggestions_data)
    {
        update_suggestions(suggestion_texts(suggestions_data));
    }
    void center_on_parent();
    bool eventFilter(QObject *obj, QEvent *event) override;
    QString get_value() const;

    bool mandatory_mode() const { return is_mandatory || required; }

    bool is_mandatory;
    bool required;
    std::optional<QStringList> suggestions;
    ActionCallback action_callback;
    QStringList items_to_display;

    QVBoxLayout *main_layout = nullptr;
    QLabel *label_info = nullptr;
    QLineEdit *input_field = nullptr;
    QListWidget *list_suggestions = nullptr;
    QPushButton *btn_action = nullptr;
    QLabel *label_error = nullptr;
    QPushButton *btn_left = nullptr;
    QPushButton *btn_right = nullptr;

public Q_SLOTS:
    void select_suggestion(QListWidgetItem *item);
    void execute_action_callback();
    void validate_and_accept();
    void reject() override;

private:
    QListWidget *make_suggestion_list();
    void refuse();
};
