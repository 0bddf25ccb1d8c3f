#pragma once
// A small table of interface texts in French and English.
#include <QHash>
#include <QString>

class Localization
{
public:
    Localization();

    QString current_language;

    void set_language(const QString &language);
    // The text for key in the current language; the key itself when the
    // language or the key is unknown.
    QString tr(const QString &key) const;

    // Language code -> its table of texts.
    static const QHash<QString, QHash<QString, QString>> &LANGUAGES();
};
