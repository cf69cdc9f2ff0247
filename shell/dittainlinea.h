#pragma once

#include <QString>

// The archive in line: the one archive ("ditta") the user works on, by code and description.
namespace mDittaInLinea {

// Code of the archive in line (its folder's name); empty when no archive is in line.
extern QString Codice;
// Its description as the catalogue holds it.
extern QString Descrizione;

} // namespace mDittaInLinea
