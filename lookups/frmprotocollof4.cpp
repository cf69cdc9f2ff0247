#include "lookups/frmprotocollof4.h"

#include "core/datiglobali.h"

frmProtocolloF4::frmProtocolloF4()
    : DialogoF4("frmProtocolloF4", "Protocollo", 9975, 6450, true)
{
    // The list's query reads it when the task panel reads the page: the pick-list may open
    // without the register window.
    mDittaInLinea::ImpostaRiservatiProtetti();
    Avvia();
}

void frmProtocolloF4::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    ArchivioInLinea(cDatabase, nInput);
}
