#pragma once
// The certificate settings row of an attestation type, as the service sends
// it: four fields, each a JSON text of an object. Each decoder reads one of
// them anew, takes nothing for granted (no key has a default) and answers
// false with a text that names the faulty field and key.
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <vector>

namespace attestation
{

using Json = nlohmann::ordered_json;

// The page's four texts (texte0 to texte3 of texte_item).
struct Descriptions {
    QString description0;
    QString description1;
    QString description2;
    QString description_date;
};

// Largest line counts of the wrapped blocks (texte_nlines).
struct LineLimits {
    int identity_nlines = 3;
    int titre_nlines = 3;
    int description1_nlines = 3; // texte1_nlines
};

// Page geometry in pixels of the 2400 x 1697 page (template_item).
struct TemplateGeometry {
    int y_up = 0;
    int y_down = 0;
    int border_size = 0;
    int qrcode_y = 0;
    int zyvlogo_y = 0;
};

// A whole number of the row: integers as they are, other numbers cut toward
// zero, true and false as 1 and 0, a text holding a signed whole decimal
// number with blanks around it. Anything else (3.5 or 600px as text, null,
// a list, an object) is refused.
bool toInteger(const Json &value, int *out);

bool decodeTexteItem(const Json &row, Descriptions *out, QString *error = nullptr);
bool decodeTexteNlines(const Json &row, LineLimits *out, QString *error = nullptr);
// The signatory record as a map (num, nomk, titrek, profilk, cachetk, ...).
bool decodeSignataires(const Json &row, Json *record, QString *error = nullptr);
bool decodeTemplateItem(const Json &row, TemplateGeometry *out, QString *error = nullptr);

// Signatory numbers k (1 to 6) whose name is a text that is not blank once
// trimmed: the ones that may be chosen. A name that is not text is not offered.
std::vector<int> offeredSignatories(const Json &record);
// The trimmed name of an offered signatory.
QString offeredName(const Json &record, int k);

struct Signatory {
    int k = 0;
    QString titre;
    QString nom;
    QStringList profil; // one text per line, top to bottom
    bool cachet = false;
};

// The chosen signatories, in signing order, checked before any page is drawn:
// titrek and nomk texts, profilk a list of texts, cachetk true, false, a
// number (0 for false) or one of the texts "0", "1", "true", "false"; none of
// the texts may hold a line break (they are drawn on one line each).
bool chosenSignatories(const Json &record, const std::vector<int> &chosen, std::vector<Signatory> *out,
                       QString *error = nullptr);

// Records the choice in the signatory record: signataire_choisi and num.
void recordChoice(Json &record, const std::vector<int> &chosen);

// True when the text holds a line break that a one-line text cannot have.
bool hasLineBreak(const QString &text);

} // namespace attestation
