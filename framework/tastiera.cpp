/*
 * Maps a released key and a snapshot of the control's state to an outcome: whether the key is
 * swallowed, which action follows and what title text to send. KeyUp handles the first row for
 * each key. KeyUpStriscia is the strip-button row, which KeyUp falls back to and the control may
 * call again later.
 */
#include "framework/tastiera.h"

#include <Qt>

namespace tastiera {

namespace {

// Builds a swallowed outcome; a default-built Esito stays unswallowed, so the key goes on to the
// host.
Esito Ingoia(Azione azione = Azione::Nessuna, const QString& titolo = {})
{
    return {true, azione, titolo};
}

} // namespace

Esito KeyUpStriscia(const Stato& stato, int tasto)
{
    // Strip buttons react only on an input card (visualizza 2).
    if (stato.visualizza != 2)
        return {};
    if (tasto == Qt::Key_Insert && stato.strisciaAggiungi)
        return Ingoia(Azione::StrisciaAggiungi);
    if (tasto == Qt::Key_Delete && stato.strisciaElimina)
        return Ingoia(Azione::StrisciaElimina);
    return {};
}

Esito KeyUp(const Stato& s, int tasto, bool ctrl)
{
    // Insert and Delete act on the record only in the browse list; paging needs an enabled control
    // on an input card with no internal card active.
    const bool nellElenco = s.schedeInput && s.visualizza == 3;
    const bool sullaScheda = s.abilitato && s.visualizza == 2 && !s.internaAttiva;
    switch (tasto) {
    case Qt::Key_Insert:
        if (nellElenco && s.mnuAggiungi)
            return Ingoia(Azione::NuovoRecord, QStringLiteral("Aggiungi"));
        return KeyUpStriscia(s, tasto);
    case Qt::Key_Delete:
        if (nellElenco && s.mnuElimina)
            return Ingoia(Azione::EliminaRecord, QStringLiteral("Elimina"));
        return KeyUpStriscia(s, tasto);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!sullaScheda)
            return {};
        const bool su = tasto == Qt::Key_PageUp;
        if (ctrl)
            return s.elenco ? Ingoia(su ? Azione::RecordPrecedente : Azione::RecordSuccessivo) : Esito{};
        // At a list end the key is still swallowed with no action; e.g. schedaInput 2 of
        // totaleSchedeInput 3 gives 2 < 2 false, so PageDown does nothing.
        if (su)
            return Ingoia(s.schedaInput > 0 && s.precedenteAbilitata ? Azione::SchedaPrecedente : Azione::Nessuna);
        return Ingoia(s.schedaInput < s.totaleSchedeInput - 1 && s.successivaAbilitata ? Azione::SchedaSuccessiva
                                                                                         : Azione::Nessuna);
    }
    case Qt::Key_F10:
        return Ingoia(s.visualizza == 2 && s.okAbilitato && (s.abilitato || s.internaAttiva) ? Azione::PremiOK
                                                                                              : Azione::Nessuna);
    case Qt::Key_F8:
        // F8 prints from the input card or the list via the page command; on the print card it
        // presses OK; elsewhere it is swallowed with no action.
        if (s.visualizza == 2 || s.visualizza == 3)
            return Ingoia(Azione::ComandoPagina, QStringLiteral("#CMD:Stampa1"));
        return Ingoia(s.visualizza == 4 ? Azione::PremiOK : Azione::Nessuna);
    default:
        return {};
    }
}

} // namespace tastiera
