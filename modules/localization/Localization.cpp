/*
 * Translates interface keys through two nested hash tables, language code first, then key. An
 * object holds only its current language; the texts are shared by all objects.
 */
#include "modules/localization/Localization.h"

Localization::Localization() : current_language(QStringLiteral("fr")) {}

// The code is stored unchecked: after an unknown one, such as "de", tr() returns the keys
// themselves.
void Localization::set_language(const QString &language)
{
    current_language = language;
}

// "button.close" gives "Fermer" under "fr" and "Close" under "en".
QString Localization::tr(const QString &key) const
{
    const auto &languages = LANGUAGES();
    const auto table = languages.constFind(current_language);
    if (table == languages.constEnd())
        return key;
    // A key missing here is not looked up in the other language, so a new key needs a line in both
    // tables.
    return table->value(key, key);
}

const QHash<QString, QHash<QString, QString>> &Localization::LANGUAGES()
{
    // Built once, at the first call, and const from then on, so the returned reference stays
    // valid.
    static const QHash<QString, QHash<QString, QString>> languages = {
        {QStringLiteral("fr"),
         {{QStringLiteral("home.title"), QStringLiteral("Accueil")},
          {QStringLiteral("world.title"), QStringLiteral("Monde")},
          {QStringLiteral("event.title"), QStringLiteral("Événement")},
          {QStringLiteral("simulation.title"), QStringLiteral("Simulation")},
          {QStringLiteral("button.close"), QStringLiteral("Fermer")},
          {QStringLiteral("button.plot"), QStringLiteral("Tracer")},
          {QStringLiteral("popup.sun.title"), QStringLiteral("Point Subsolaire")}}},
        {QStringLiteral("en"),
         {{QStringLiteral("home.title"), QStringLiteral("Home")},
          {QStringLiteral("world.title"), QStringLiteral("World")},
          {QStringLiteral("event.title"), QStringLiteral("Event")},
          {QStringLiteral("simulation.title"), QStringLiteral("Simulation")},
          {QStringLiteral("button.close"), QStringLiteral("Close")},
          {QStringLiteral("button.plot"), QStringLiteral("Plot")},
          {QStringLiteral("popup.sun.title"), QStringLiteral("Subsolar Point")}}},
    };
    return languages;
}
