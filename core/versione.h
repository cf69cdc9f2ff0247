#pragma once

#include <QString>

namespace MainModulo {

// The running program's version, "major.minor.revision", each a plain decimal number.
QString VersioneProgramma();

// The comparable form of a version text: its first three parts, split at ".", each a whole number
// written with at least four digits ("-" in front of a negative one), joined: "1.11.41" gives
// "000100110041". Parts after the third are ignored. Two comparable forms compare as plain texts.
// An empty `cVersione` is first replaced, in the caller's variable, by the running version.
// Throws std::invalid_argument for a text with fewer than three parts or a part that is not a
// whole number.
QString VersioneConfrontabile(QString& cVersione);

} // namespace MainModulo
