/*
 * Turns the settings row, whose fields are texts that each hold a JSON object, into typed values,
 * and stops with a French message at the first fault. The decode functions share one path:
 * decodeField parses the field, then readText or readInteger takes the keys out of it. The
 * signatory record stays JSON, with numbered keys such as nom1 or cachet1, and chosenSignatories
 * checks in full only the signatories that were chosen. Outputs are filled as the reading goes, so
 * after a false return they may be partly written.
 */
#include "modules/ItemAttestation/CertificatSettings.h"

#include "modules/net/Json.h"

#include <cmath>
#include <limits>

namespace attestation
{

namespace
{

const QString kPrefix = QStringLiteral("Paramètres de l'attestation invalides : ");

// Returns false whatever happens, so that a check can report and leave in one statement; a null
// error only drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = kPrefix + text;
    return false;
}

// The replace handler matters: by default dump throws on invalid UTF-8, and this runs while an
// error is being reported. The cut at 40 characters keeps a large value from filling the message.
QString shown(const Json &value)
{
    const QString text = QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

// One field of the row: a text holding a JSON object.
bool decodeField(const Json &row, const char *field, Json *out, QString *error)
{
    // The tests go in this order because at() throws on a missing key.
    if (!row.is_object() || !row.contains(field) || !row.at(field).is_string())
        return fail(error, QStringLiteral("le champ %1 est absent ou n'est pas un texte.").arg(field));
    // Too deep or too long counts as not valid: such a text is nobody's settings.
    const std::string &text = row.at(field).get_ref<const std::string &>();
    net::JsonParse parsed = net::parseJson(text.data(), text.size());
    if (!parsed.ok())
        return fail(error, QStringLiteral("le champ %1 n'est pas un JSON valide.").arg(field));
    *out = std::move(parsed.value);
    // Valid JSON such as [1] or 5 gets this far; refusing it lets the readers look up keys without
    // testing the type again.
    if (!out->is_object())
        return fail(error, QStringLiteral("le champ %1 n'est pas un objet JSON.").arg(field));
    return true;
}

bool readInteger(const Json &object, const char *field, const char *key, int *out, QString *error)
{
    if (!object.contains(key))
        return fail(error, QStringLiteral("la clé %1 de %2 est absente.").arg(key, field));
    if (!toInteger(object.at(key), out))
        return fail(error, QStringLiteral("la clé %1 de %2 n'est pas un nombre entier (%3).")
                               .arg(key, field, shown(object.at(key))));
    return true;
}

// Nothing is converted: a number 5 is refused, not read as "5".
bool readText(const Json &object, const char *field, const char *key, QString *out, QString *error)
{
    if (!object.contains(key))
        return fail(error, QStringLiteral("la clé %1 de %2 est absente.").arg(key, field));
    if (!object.at(key).is_string())
        return fail(error, QStringLiteral("la clé %1 de %2 n'est pas un texte.").arg(key, field));
    *out = QString::fromStdString(object.at(key).get<std::string>());
    return true;
}

// Both int limits are exact in a double, so the bounds are too; NaN fails both comparisons.
bool inIntRange(double v)
{
    return v >= double(std::numeric_limits<int>::min()) && v <= double(std::numeric_limits<int>::max());
}

// key("nom", 3) gives "nom3".
std::string key(const char *stem, int k)
{
    return stem + std::to_string(k);
}

QString signatoryFault(int k, const QString &what)
{
    return QStringLiteral("Signataire %1 invalide : %2").arg(k).arg(what);
}

// cachet: true, false, a number (0 is false) or the texts the service sends
// for them.
bool readFlag(const Json &value, bool *out)
{
    if (value.is_boolean()) {
        *out = value.get<bool>();
        return true;
    }
    if (value.is_number()) {
        *out = value.get<double>() != 0;
        return true;
    }
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        // Any other text, "TRUE" or an empty one included, is refused instead of counting as
        // false.
        if (s == "1" || s == "true" || s == "0" || s == "false") {
            *out = s == "1" || s == "true";
            return true;
        }
    }
    return false;
}

} // namespace

// Besides \n and \r this catches the Unicode line and paragraph separators, the vertical tab and
// the form feed.
bool hasLineBreak(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029) ||
            c == QLatin1Char('\v') || c == QLatin1Char('\f'))
            return true;
    return false;
}

// Accepts several spellings of an integer: true gives 1, 3.9 gives 3, -3.9 gives -3 and " +12 "
// gives 12. Null, arrays and objects are refused, and out is left untouched on failure.
bool toInteger(const Json &value, int *out)
{
    if (value.is_boolean()) {
        *out = value.get<bool>() ? 1 : 0;
        return true;
    }
    if (value.is_number_integer()) {
        // Unsigned values are read as such because a very large one would turn negative as a long
        // long. The rounding of a double starts far outside the int range, so it cannot change an
        // accepted value.
        const double v = value.is_number_unsigned() ? double(value.get<unsigned long long>())
                                                    : double(value.get<long long>());
        if (!inIntRange(v))
            return false;
        *out = int(v);
        return true;
    }
    if (value.is_number_float()) {
        // Truncated before the range test, so 2147483647.9 still passes as 2147483647.
        const double v = std::trunc(value.get<double>());
        if (!std::isfinite(v) || !inIntRange(v))
            return false;
        *out = int(v);
        return true;
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        int i = 0;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        // Stops an empty text and a lone sign.
        if (i == text.size())
            return false;
        // Digits only after the sign: "3.9" is refused as a text although the number 3.9 is
        // accepted.
        for (int j = i; j < text.size(); ++j)
            if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
                return false;
        bool ok = false;
        // Can still fail on overflow, as with "2147483648".
        const int v = text.toInt(&ok);
        if (!ok)
            return false;
        *out = v;
        return true;
    }
    return false;
}

// The chain ends at the first bad key. Note that texte3 fills description_date, not a numbered
// field.
bool decodeTexteItem(const Json &row, Descriptions *out, QString *error)
{
    Json o;
    return decodeField(row, "texte_item", &o, error) &&
           readText(o, "texte_item", "texte0", &out->description0, error) &&
           readText(o, "texte_item", "texte1", &out->description1, error) &&
           readText(o, "texte_item", "texte2", &out->description2, error) &&
           readText(o, "texte_item", "texte3", &out->description_date, error);
}

bool decodeTexteNlines(const Json &row, LineLimits *out, QString *error)
{
    Json o;
    return decodeField(row, "texte_nlines", &o, error) &&
           readInteger(o, "texte_nlines", "identity_nlines", &out->identity_nlines, error) &&
           readInteger(o, "texte_nlines", "titre_nlines", &out->titre_nlines, error) &&
           readInteger(o, "texte_nlines", "texte1_nlines", &out->description1_nlines, error);
}

// Checks only that the field is an object. A malformed entry inside it therefore matters only once
// that signatory is chosen.
bool decodeSignataires(const Json &row, Json *record, QString *error)
{
    return decodeField(row, "signataires", record, error);
}

bool decodeTemplateItem(const Json &row, TemplateGeometry *out, QString *error)
{
    Json o;
    return decodeField(row, "template_item", &o, error) &&
           readInteger(o, "template_item", "y_up", &out->y_up, error) &&
           readInteger(o, "template_item", "y_down", &out->y_down, error) &&
           readInteger(o, "template_item", "border_size", &out->border_size, error) &&
           readInteger(o, "template_item", "qrcode_y", &out->qrcode_y, error) &&
           readInteger(o, "template_item", "zyvlogo_y", &out->zyvlogo_y, error);
}

// A missing name, one that is not a text and a blank one all give an empty result, which
// offeredSignatories takes as not offered.
QString offeredName(const Json &record, int k)
{
    const std::string name = key("nom", k);
    if (!record.is_object() || !record.contains(name) || !record.at(name).is_string())
        return QString();
    return QString::fromStdString(record.at(name).get<std::string>()).trimmed();
}

// Numbers come out in ascending order: with nom1 "A", nom2 blank and nom4 "B" the result is 1, 4.
std::vector<int> offeredSignatories(const Json &record)
{
    std::vector<int> out;
    for (int k = 1; k <= 6; ++k)
        if (!offeredName(record, k).isEmpty())
            out.push_back(k);
    return out;
}

// The result follows the order of chosen, which is the signing order, and keeps duplicates. An
// empty choice succeeds with an empty list; after a refusal, out holds the signatories accepted
// before the faulty one.
bool chosenSignatories(const Json &record, const std::vector<int> &chosen, std::vector<Signatory> *out,
                       QString *error)
{
    out->clear();
    auto refuse = [error](int k, const QString &what) {
        if (error)
            *error = signatoryFault(k, what);
        return false;
    };
    for (int k : chosen) {
        if (k < 1 || k > 6)
            return refuse(k, QStringLiteral("numéro hors de 1 à 6."));
        Signatory s;
        s.k = k;
        // Both keys get the same checks, and the first letter of the stem decides which member
        // receives the text; another stem would need its own test there. The text is stored
        // untrimmed, unlike in offeredName.
        for (const char *stem : {"titre", "nom"}) {
            const std::string name = key(stem, k);
            if (!record.contains(name) || !record.at(name).is_string())
                return refuse(
                    k,
                    QStringLiteral("%1 est absent ou n'est pas un texte.").arg(QString::fromStdString(name)));
            const QString text = QString::fromStdString(record.at(name).get<std::string>());
            if (hasLineBreak(text))
                return refuse(
                    k, QStringLiteral("%1 contient un saut de ligne.").arg(QString::fromStdString(name)));
            (stem[0] == 't' ? s.titre : s.nom) = text;
        }
        const std::string profil = key("profil", k);
        if (!record.contains(profil) || !record.at(profil).is_array())
            return refuse(k, QStringLiteral("%1 est absent ou n'est pas une liste de textes.")
                                 .arg(QString::fromStdString(profil)));
        // An empty list is accepted and leaves profil empty; a single bad line refuses the
        // signatory.
        for (const Json &line : record.at(profil)) {
            if (!line.is_string())
                return refuse(
                    k,
                    QStringLiteral("%1 n'est pas une liste de textes.").arg(QString::fromStdString(profil)));
            const QString text = QString::fromStdString(line.get<std::string>());
            if (hasLineBreak(text))
                return refuse(
                    k, QStringLiteral("%1 contient un saut de ligne.").arg(QString::fromStdString(profil)));
            s.profil << text;
        }
        const std::string cachet = key("cachet", k);
        if (!record.contains(cachet) || !readFlag(record.at(cachet), &s.cachet))
            return refuse(k, QStringLiteral("%1 est absent ou n'est pas vrai ou faux.")
                                 .arg(QString::fromStdString(cachet)));
        out->push_back(s);
    }
    return true;
}

// The record must be an object, which decodeSignataires ensures, or null; on other JSON types the
// key access throws. Earlier values of both keys are replaced: a choice of 3 then 1 stores [3,1]
// and num 2.
void recordChoice(Json &record, const std::vector<int> &chosen)
{
    record["signataire_choisi"] = chosen;
    record["num"] = chosen.size();
}

} // namespace attestation
