#pragma once
// The information screen's pure steps: the recipients from the selection
// fields, the check of a message, the counters' warning and the posted
// fields. The screen reads its widgets into these inputs and words nothing
// beyond what is returned.
#include "modules/net/HttpClient.h"
#include "modules/records/RecordTable.h"

#include <QDateTime>
#include <QString>

namespace information
{

// What the selection group holds, read from the widgets.
struct RecipientInputs {
    int rowCount = 0;   // rows of the table, hidden ones included
    bool all = false;   // "Tout Selectionner"
    QString from, to;   // SelectionDE, SelectionA
    QString list;       // SelectionNum
    QString type;       // custtype's current text
    QString typePrompt; // first entry of the type list
    QString event;      // the event code
    // The loaded record behind each shown row, in the order shown.
    RecordTable shownRecords;
};

struct Recipients {
    QString customer; // the event code, ",id,id," or a type; empty when refused
    QString message;  // the refusal; empty when accepted
    bool isCustomer = false;
};

Recipients selectRecipients(const RecipientInputs &in);

// Characters as the user sees them: code points, not UTF-16 units.
int characterCount(const QString &text);

// The counter's warning when `length` passes `limit`; empty otherwise.
QString lengthWarning(int length, int limit);

struct MessageCheck {
    bool isInfo = false;
    QString message; // the refusal; empty when accepted
    QString titre, texte;
};

// The three refusals, in their order: incomplete, text too long, title too long.
MessageCheck checkMessage(const QString &titre, const QString &texte, int lenTitre, int lenTexte);

// The writing guide shown by "Voir tutoriel redaction".
QString tutorialText(int lenTitre, int lenTexte);

// "05/03/2026 14:07:09" of a UTC time.
QString dateAddText(const QDateTime &utc);

// The nine fields of info_create.php, in their order.
net::FieldList postFields(const QString &event, const QString &titre, const QString &message,
                          const QString &customer, const QString &userid, const QString &dateadd);

// What follows the last slash or backslash of a path.
QString baseName(const QString &path);

// The service's answer: the box text and the statut (0 after any failure).
struct PostOutcome {
    QString text;
    long long statut = 0;
};
PostOutcome readPostAnswer(net::HttpResult &result);

} // namespace information
