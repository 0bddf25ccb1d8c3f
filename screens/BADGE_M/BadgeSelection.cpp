#include "screens/BADGE_M/BadgeSelection.h"

#include <limits>

namespace badge
{

namespace text
{
const char *const tableEmpty = "Désolé ...\n\nAction impossible, Tableau vide.";
const char *const nothingChosen =
    "Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n"
    "1) Cliquez dans une ligne du tableau pour une impression individuelle;\n"
    "2) Cochez la case 'Imprimer Tous' pour imprimer tout le tableau;\n"
    "3) Indiquez une plage d'impresion en indiquant les numeros dans les cases 'De' et 'A';\n"
    "4) Indiquez une liste de numeros à imprimer dans la case 'liste de numeros'.";
const char *const rangeReversed = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte.\n\n"
                                  "Numero de debut est supérieur à celui de la fin.";
const char *const rangePastTable = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte.\n\n"
                                   "Numero de fin est supérieur au total du tableau";
const char *const rangeStartZero = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte.\n\n"
                                   "Numero de debut doit être au moins 1.";
const char *const rangeUnreadable = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte.\n\n";
const char *const freeRangeTooLarge =
    "Désolé...\n\nAction impossible. Tranche des numeros trop grande.\n\n"
    "Badges libres : 10000 badges au plus par impression, numeros jusqu'à 999999999.";
const char *const listUnreadable = "Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n";
const char *const listOutOfTable = "Désolé...\n\nAction impossible. Liste des numeros incorrecte !!!";
const char *const formatInvalid = "Désolé ... \nFormat de Badge sélectionné invalide";
const char *const templateInvalid = "Désolé ... \nTemplate de Badge sélectionné invalide";
const char *const buttonDisabled = "Désolé, Bouton déactivé";
const char *const printed = "Félicitations ...\n\nBADGE imprimée avec succes";
} // namespace text

namespace
{

Selection refused(const char *message, const QString &detail = QString())
{
    Selection s;
    s.message = QString::fromUtf8(message) + detail;
    return s;
}

Selection accepted(std::vector<int> positions)
{
    Selection s;
    s.isCustomer = true;
    s.PrintTrancheList = std::move(positions);
    return s;
}

Selection rangeForm(const SelectionInputs &in)
{
    quint64 s = 0, e = 0;
    QString error;
    if (!readRowNumber(in.from, &s, &error) || !readRowNumber(in.to, &e, &error))
        return refused(text::rangeUnreadable, error);
    if (s > e)
        return refused(text::rangeReversed);
    if (s == 0)
        return refused(text::rangeStartZero);
    if (in.freeBadge) {
        if (e > kMaxFreeBadgeNumber || e - s + 1 > quint64(kMaxFreeBadges))
            return refused(text::freeRangeTooLarge);
    } else if (e > quint64(in.rowCount)) {
        return refused(text::rangePastTable);
    }
    std::vector<int> positions;
    positions.reserve(size_t(e - s + 1));
    for (quint64 n = s; n <= e; ++n)
        positions.push_back(int(n - 1));
    return accepted(std::move(positions));
}

Selection listForm(const SelectionInputs &in)
{
    const QStringList pieces = in.list.split(QLatin1Char(','));
    std::vector<quint64> numbers;
    numbers.reserve(size_t(pieces.size()));
    for (int k = 0; k < pieces.size(); ++k) {
        quint64 n = 0;
        QString error;
        if (!readRowNumber(pieces[k], &n, &error))
            return refused(text::listUnreadable, QStringLiteral("Element %1 : %2").arg(k + 1).arg(error));
        numbers.push_back(n);
    }
    std::vector<int> positions;
    positions.reserve(numbers.size());
    for (quint64 n : numbers) {
        if (n < 1 || n > quint64(in.rowCount))
            return refused(text::listOutOfTable);
        positions.push_back(int(n - 1));
    }
    return accepted(std::move(positions));
}

} // namespace

bool readRowNumber(const QString &text, quint64 *value, QString *error)
{
    const QString t = text.trimmed();
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (t.isEmpty())
        return fail(text.isEmpty() ? QStringLiteral("numero vide")
                                   : QStringLiteral("numero vide (espaces seulement)"));
    constexpr quint64 max = std::numeric_limits<quint64>::max();
    quint64 n = 0;
    for (const QChar c : t) {
        const int d = c.digitValue();
        if (d < 0 || !c.isDigit())
            return fail(QStringLiteral("« %1 » n'est pas un nombre entier").arg(t));
        n = (n > (max - quint64(d)) / 10) ? max : n * 10 + quint64(d);
    }
    *value = n;
    return true;
}

Selection f_selectionCustomer(const SelectionInputs &in)
{
    if (in.rowCount <= 0 && !in.freeBadge)
        return refused(text::tableEmpty);
    if (!in.printAll && in.list.isEmpty() && (in.from.isEmpty() || in.to.isEmpty()))
        return refused(text::nothingChosen);
    if (in.printAll) {
        std::vector<int> all;
        for (int i = 0; i < in.rowCount; ++i)
            all.push_back(i);
        return accepted(std::move(all));
    }
    if (!in.from.isEmpty() && !in.to.isEmpty())
        return rangeForm(in);
    return listForm(in);
}

Options f_parametresBadge(const OptionsInputs &in)
{
    Options o;
    o.BadgeTemplateIndex = in.templateIndex;
    if (!in.format4P && !in.format10P) {
        o.message = QString::fromUtf8(text::formatInvalid);
        return o;
    }
    o.nbreParPage = in.format4P ? 4 : 10;
    // An empty list (-1) cannot name a template file either.
    if (in.templateIndex <= 0) {
        o.message = QString::fromUtf8(text::templateInvalid);
        return o;
    }
    o.isSelectionBadge = true;
    return o;
}

FormatBoxChange formatBoxChanged(bool boxChecked, bool otherChecked, const QStringList &boxTemplates)
{
    FormatBoxChange c;
    if (boxChecked) {
        c.list = FormatBoxChange::List::Fill;
        c.entries = boxTemplates;
        c.uncheckOther = true;
    } else if (!otherChecked) {
        c.list = FormatBoxChange::List::Clear;
    }
    return c;
}

FreeBadgeChange freeBadgeChanged(bool freeChecked)
{
    FreeBadgeChange c;
    if (freeChecked) {
        c.printAllChecked = false;
        c.printAllEnabled = false;
        c.clearList = true;
        c.listEnabled = false;
    }
    return c;
}

} // namespace badge
