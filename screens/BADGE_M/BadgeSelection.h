#pragma once
// What the badge screen's selection and option controls ask for, as plain
// values: the screen reads its widgets into the inputs below and acts on the
// answers. Nothing here touches a widget.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace badge
{

// A run of free badges above this many is refused: a mistyped range must not
// keep the program busy for hours or fill the disk.
constexpr int kMaxFreeBadges = 10000;
// Largest badge number accepted in free-badge mode.
constexpr quint64 kMaxFreeBadgeNumber = 999999999;

struct SelectionInputs {
    int rowCount = 0;       // rows of the shown table, hidden rows included
    bool freeBadge = false; // checkboxBadgeLibre
    bool printAll = false;  // ImprimerTous
    QString from;           // BadgeDE
    QString to;             // BadgeA
    QString list;           // BadgeNumToPrint
};

struct Selection {
    QString message;
    bool isCustomer = false;
    // 0-based positions of shown rows (free badges: badge number - 1), in print order.
    std::vector<int> PrintTrancheList;
};

// Row numbers are read by listing::rowRange and listing::rowList with the
// texts below.
Selection f_selectionCustomer(const SelectionInputs &in);

struct OptionsInputs {
    bool format10P = false; // BadgeFormat10P
    bool format4P = false;  // BadgeFormat4P
    int templateIndex = -1; // BadgeTemplate's current index
};

struct Options {
    bool isSelectionBadge = false;
    QString message;
    int BadgeTemplateIndex = -1;
    int nbreParPage = 0;
};

Options f_parametresBadge(const OptionsInputs &in);

// What a format box's stateChanged handler does to the template list and to
// the other box.
struct FormatBoxChange {
    enum class List { Keep, Fill, Clear };
    List list = List::Keep;
    QStringList entries;       // with Fill: the new entries, ":::" current
    bool uncheckOther = false; // after the list is filled
};

// boxChecked: the handler's own box; otherChecked: the other one;
// boxTemplates: c_BadgeTemplate9P for "Format 10 / page", c_BadgeTemplate4P
// for "Format 4 / page".
FormatBoxChange formatBoxChanged(bool boxChecked, bool otherChecked, const QStringList &boxTemplates);

// What the free-badge box's handler does to ImprimerTous and BadgeNumToPrint.
struct FreeBadgeChange {
    std::optional<bool> printAllChecked; // set when it must change
    bool printAllEnabled = true;
    bool clearList = false;
    bool listEnabled = true;
};

FreeBadgeChange freeBadgeChanged(bool freeChecked);

// Texts shown by the selection and option checks and the disabled buttons.
namespace text
{
extern const char *const tableEmpty;
extern const char *const nothingChosen;
extern const char *const rangeReversed;
extern const char *const rangePastTable;
extern const char *const rangeStartZero;
extern const char *const rangeUnreadable;
extern const char *const freeRangeTooLarge;
extern const char *const listUnreadable; // followed by the reading failure
extern const char *const listOutOfTable;
extern const char *const formatInvalid;
extern const char *const templateInvalid;
extern const char *const buttonDisabled;
extern const char *const printed;
} // namespace text

} // namespace badge
