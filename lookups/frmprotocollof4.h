#pragma once

#include "lookups/dialogof4.h"

// The pick-list of register entries ("Protocollo") behind the register print's number range:
// F4 through the main window's "ElencoProtocolliF4" fills the number field with the entry's
// Numero and its label with the entry's Data. A reserved entry's subject reads "Documento
// riservato" while the archive has a reserved-documents password.
class frmProtocolloF4 : public lookups::DialogoF4
{
public:
    frmProtocolloF4();

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
};
