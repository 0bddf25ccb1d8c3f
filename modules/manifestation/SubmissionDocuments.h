#pragma once
// Names of the submissions' documents, shared by the download and the
// organiser. Every name here comes from the service or from the public
// authors, so it is checked before it reaches a path or an address.
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

namespace manifestation
{

using Json = nlohmann::ordered_json;

// Text form of a record's field: a text as it is, a number in decimal, null
// or a gap the empty text; white space at both ends removed.
QString fieldText(const Json &record, const std::string &key);
// The record's field for a chosen column: the key of that name, else the
// first key that lower-cases to it (the table's headings are lower-cased);
// nullptr when there is none.
const Json *columnField(const Json &record, const std::string &column);
// The text form of columnField.
QString columnText(const Json &record, const std::string &column);

enum class NameIssue {
    None,
    Empty,      // nothing after trimming
    DotSegment, // a "." or ".." segment, escapes decoded
    Refused,    // a local name that cannot stand as a file name here
};

// The local name of a document: the part of `docResume` after its last "/"
// or "\". Empty with the reason in *issue when the document must not be
// fetched or copied: no name, a "." or ".." segment anywhere, a name that
// the file systems refuse (separators, a colon, control characters, a
// trailing dot or blank, a device name), over 255 UTF-8 bytes, or a file the
// Windows shell acts on by itself (desktop.ini, .lnk, .url, .scf).
QString localDocumentName(const QString &docResume, NameIssue *issue = nullptr);

// <resources>ressources/manifestation/<event>/document/<docResume>: the
// event code as one percent-encoded segment, the document name encoded
// segment by segment, keeping "/" and existing escapes.
QString documentAddress(const QString &resourcesUrl, const QString &eventCode, const QString &docResume);

// The first document to claim a local name (compared by platform::nameKey,
// as a disk that ignores case would) owns it; another document name under
// that local name is refused.
class NameClaims
{
public:
    bool claim(const QString &localName, const QString &docResume);

private:
    QHash<QString, QString> owners_;
};

// One level of the organised tree for a column's value: control characters
// and / \ : * ? " < > | become "-", cut to 80 characters (and 255 UTF-8
// bytes), then trailing blanks and dots go; an empty value or name becomes
// "Sans_" and the column; a device name gets "_" after its device part,
// within the same limits.
QString folderLevelName(const QString &value, const QString &column);

} // namespace manifestation
