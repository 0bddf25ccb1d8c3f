#pragma once
// Short ASCII file-name parts made from people's names.
#include <QString>

namespace attestation
{

// Accents dropped (compatibility decomposition, then ASCII only), blanks made
// dashes (or "_"), every other character but letters, digits, "_" and "-"
// made "_", runs of "-" and "_" made one "-", none at either end, then cut to
// max_length characters. Only letters, digits and single dashes remain; the
// result may be empty.
QString sanitize_filename(const QString &name, int max_length = 45, bool replace_space_with_dash = true);

} // namespace attestation
