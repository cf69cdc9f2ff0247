#pragma once

#include <QVariant>

// The check of a typed password against an archive password stored in its Configurazione row.
namespace mPasswordArchivio {

// True when the typed text is exactly the stored one (letter case included). A stored value that
// is Null or empty matches nothing. Both texts are compared as SHA-256 digests of their UTF-8
// bytes in constant time, so the comparison takes as long whatever was typed.
bool Coincide(const QString& digitata, const QVariant& memorizzata);

} // namespace mPasswordArchivio
