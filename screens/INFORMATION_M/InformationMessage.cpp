/*
 * Turns what the user selected and typed into the fields of a post, and the service's answer into
 * the text and status to show, without touching a widget or sending anything itself. Recipients
 * and message are checked separately: each result carries either the accepted values and a true
 * flag, or a refusal text and a false flag. Failures travel as text, so the exceptions of the
 * record lookup are caught here. The functions share only constant texts and keep no state between
 * calls, so limits and records must be passed in each time.
 */
#include "screens/INFORMATION_M/InformationMessage.h"

#include "modules/HomeItem/ParticipantQr.h"
#include "modules/selection/StandardSelection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace information
{

namespace
{

const char kEmptyTable[] = "Désolé ...\nAction impossible, Tableau vide.";
const char kNothingChosen[] =
    "Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n\n"
    "1) Cliquez dans une ligne du tableau pour une selection individuelle;\n\n"
    "2) Cochez la case 'Selectionner Tous' pour selectionner tout le tableau;\n\n"
    "3) Indiquez une plage de selection en indiquant les numeros (voir tableau) dans les cases 'DE' et "
    "'A';\n\n"
    "4) Indiquez une liste de numeros à selectionner dans la case 'Liste Numeros'.";
const char kBadRange[] = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte !!!";
const char kBadList[] = "Désolé...\n\nAction impossible. Liste des numeros incorrecte !!!";
// Ends with a line break because the lookup's own error is appended to it; kBadRange has none, so
// selectRecipients adds one where needed.
const char kInvalidList[] = "Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n";
// Precedes every failure readPostAnswer finds, a failed request or a malformed answer included,
// not just a database error.
const char kDbError[] = "Désolé ... Erreur survenue sur la base de données\n";

// Leaves customer empty and isCustomer false, so a refusal never carries a partly built recipient
// list.
Recipients refuse(const QString &message)
{
    Recipients r;
    r.message = message;
    return r;
}

// ",12,45,7," of the records at `positions`, or the failure naming the row.
bool idsOf(const RecordTable &records, const std::vector<int> &positions, const QString &event, QString *ids,
           QString *error)
{
    // The lookup's exceptions become text in *error. *ids is assigned only once the whole list is
    // built, so a failure leaves it untouched.
    try {
        std::vector<long long> tranche(positions.begin(), positions.end());
        // The leading comma gives each id a comma on both sides: ids 12 and 45 become ",12,45,",
        // where ",12," cannot be mistaken for part of 112.
        QString out = QStringLiteral(",");
        for (const ParticipantQr::Entry &e : ParticipantQr::entriesByTrancheList(records, tranche, event))
            out += QString::number(e.custid) + QLatin1Char(',');
        *ids = out;
        return true;
    } catch (const ParticipantQrError &e) {
        *error = e.message();
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace

Recipients selectRecipients(const RecipientInputs &in)
{
    const QString badRange = QString::fromUtf8(kBadRange);
    const QString invalidList = QString::fromUtf8(kInvalidList);
    // These initialisers go by position, so their order must follow the members of SelectionTexts;
    // swapped strings would still compile and show the wrong refusal.
    const listing::SelectionTexts texts{QString::fromUtf8(kEmptyTable),
                                        QString::fromUtf8(kNothingChosen),
                                        {badRange + QLatin1Char('\n'), badRange, badRange, badRange},
                                        {invalidList, QString::fromUtf8(kBadList)}};
    listing::SelectionFields fields;
    fields.rowCount = in.rowCount;
    fields.all = in.all;
    fields.from = in.from;
    fields.to = in.to;
    fields.list = in.list;
    fields.typeOffered = true;
    fields.type = in.type;
    fields.typePrompt = in.typePrompt;
    const listing::StandardPick pick = listing::standardSelection(fields, texts);

    Recipients r;
    switch (pick.kind) {
    case listing::StandardPick::Refused:
        return refuse(pick.message);
    case listing::StandardPick::All:
        r.customer = in.event;
        break;
    case listing::StandardPick::Type:
        r.customer = in.type;
        break;
    case listing::StandardPick::Range:
    case listing::StandardPick::List: {
        // The positions picked refer to shownRecords, which must therefore match the table as
        // displayed when the selection was read. A failed lookup refuses the whole selection
        // instead of dropping the faulty row, under the heading that fits the kind of pick.
        QString error;
        if (!idsOf(in.shownRecords, pick.positions, in.event, &r.customer, &error))
            return refuse(
                (pick.kind == listing::StandardPick::Range ? badRange + QLatin1Char('\n') : invalidList) +
                error);
        break;
    }
    }
    // Reached only by accepted picks, since each refusal has already returned.
    r.isCustomer = true;
    return r;
}

int characterCount(const QString &text)
{
    // A character outside the basic plane, such as an emoji, counts as 1 here but 2 in
    // QString::size(). A letter followed by a separate combining accent still counts as 2.
    return text.toUcs4().size();
}

QString lengthWarning(int length, int limit)
{
    // The limit itself is allowed, as in checkMessage: with a limit of 80, a length of 80 gives no
    // warning and 81 does.
    if (length <= limit)
        return QString();
    return QStringLiteral("Avertissement ... \nNombre Maximum de caracteres atteint, qui est de %1 ")
        .arg(limit);
}

MessageCheck checkMessage(const QString &titre, const QString &texte, int lenTitre, int lenTexte)
{
    MessageCheck c;
    const int nTitre = characterCount(titre);
    const int nTexte = characterCount(texte);
    // The minimums differ: a title needs 2 characters and a text 3. Nothing is trimmed, so spaces
    // count. The first failing test decides the refusal: with limits of 80 and 500, a title of 90
    // and a text of 600 report only the text.
    if (nTitre < 2 || nTexte <= 2)
        c.message = QStringLiteral("Désolé ... \nAction impossible, Données incompletes à poster");
    else if (nTexte > lenTexte)
        c.message = QStringLiteral("Désolé ... Action impossible, \nMessage trop long. MAXIMUM %1 caracteres")
                        .arg(lenTexte);
    else if (nTitre > lenTitre)
        c.message =
            QStringLiteral("Désolé ... Action impossible, \nSujet/Titre trop long. MAXIMUM %1 caracteres")
                .arg(lenTitre);
    else {
        c.isInfo = true;
        c.titre = titre;
        c.texte = texte;
    }
    return c;
}

QString tutorialText(int lenTitre, int lenTexte)
{
    // The limits are parameters so that the guide can quote the same values that checkMessage
    // enforces.
    return QStringLiteral(
               "TUTORIEL DE REDACTION D'UN MESSAGE RESPECTANT LES BONNES NORMES: \n\nDANS LE TITRE DU "
               "MESSAGE: \n1) Longeur maximum du titre du message : ") +
           QString::number(lenTitre) +
           QStringLiteral(
               " caracteres ;\n2) Ecrire le titre du message en majuscule ;\n\nDANS LE TEXTE DU MESSAGE: "
               "\n1) Longeur maximum du texte du message : ") +
           QString::number(lenTexte) +
           QStringLiteral(
               " caracteres ;\n2) S'il ya un email, ecrire le mot libre email:..... ;\n3) S'il ya un "
               "téléphone, ecrire le mot libre phone:+...... ;\n4) S'il ya un whatsapp, ecrire le mot "
               "libre whatsapp:+...... ;\n5) S'il ya un site web, ecrire le mot libre https://...... "
               ";\n\nNB: QU'EST CE QU'UN MOT LIBRE ?\nun mot libre est un mot qui n'est directement collé "
               "à rien, sans parenthese, ni tiret, ni point, rien d'autre que de l'espace à gauche et à "
               "droite.\n");
}

QString dateAddText(const QDateTime &utc)
{
    // The conversion makes a local time come out in UTC too. In the format, MM is the month and mm
    // the minutes.
    return utc.toUTC().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

net::FieldList postFields(const QString &event, const QString &titre, const QString &message,
                          const QString &customer, const QString &userid, const QString &dateadd)
{
    // image and document are posted empty; they carry neither a file nor its name.
    return {{QStringLiteral("event"), event},
            {QStringLiteral("titre"), titre},
            {QStringLiteral("message"), message},
            {QStringLiteral("customer"), customer},
            {QStringLiteral("image"), QString()},
            {QStringLiteral("document"), QString()},
            {QStringLiteral("userid"), userid},
            {QStringLiteral("dateadd"), dateadd},
            {QStringLiteral("isdeleted"), QStringLiteral("0")}};
}

QString baseName(const QString &path)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name is returned whole. Taking
    // the later of the two handles mixed paths: "C:\a/b.pdf" gives "b.pdf", and a path ending in a
    // separator gives an empty name.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

PostOutcome readPostAnswer(net::HttpResult &result)
{
    PostOutcome out;
    QString failure;
    net::Json answer;
    if (!result.ok()) {
        failure = result.message;
    } else if (!result.readJson(answer, true)) {
        failure = result.message;
    } else if (!answer.contains("message")) {
        // contains() is false for anything but a JSON object, so the accesses by key further down
        // always work on an object.
        failure = QStringLiteral("clé manquante dans la réponse : 'message'");
    } else if (!answer["message"].is_string()) {
        failure = QStringLiteral("'message' n'est pas un texte");
    } else {
        // Stored before statut is examined: if statut then proves unusable, the service's message
        // stays and the failure is appended to it.
        out.text += QString::fromStdString(answer["message"].get<std::string>());
        const net::Json &statut = answer.value("statut", net::Json());
        if (!answer.contains("statut")) {
            failure = QStringLiteral("clé manquante dans la réponse : 'statut'");
        } else if (statut.is_number_integer()) {
            out.statut = statut.get<long long>();
        } else if (statut.is_number_float()) {
            // Decimals are cut toward zero, so 1.9 gives 1. The bound keeps the cast within the
            // range of long long, where an overflow would be undefined.
            const double v = std::trunc(statut.get<double>());
            if (std::fabs(v) < 1e15)
                out.statut = static_cast<long long>(v);
            else
                failure = QStringLiteral("'statut' n'est pas un nombre entier");
        } else if (statut.is_string()) {
            // A number sent as text is accepted, so " 1 " gives 1, while "1.5" or an empty text is
            // a failure.
            const QString t = QString::fromStdString(statut.get<std::string>()).trimmed();
            bool ok = false;
            const qlonglong v = t.toLongLong(&ok);
            if (!ok || t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) {
                    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+');
                }))
                failure = QStringLiteral("'statut' n'est pas un nombre entier");
            else
                out.statut = v;
        } else {
            // Null, booleans, arrays and objects end here.
            failure = QStringLiteral("'statut' n'est pas un nombre entier");
        }
    }
    if (!failure.isNull()) {
        out.text += QString::fromUtf8(kDbError) + failure;
        out.statut = 0;
    }
    return out;
}

} // namespace information
