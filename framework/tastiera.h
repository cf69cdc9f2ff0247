#pragma once

#include <QString>

// The keyboard model of the task-panel control: what a released key does, from the state the
// control is in. The control gets every key of its host first (key preview).
namespace tastiera {

enum class Azione {
    Nessuna,
    NuovoRecord,        // start a new record (the page's title is set to "Aggiungi" first)
    EliminaRecord,      // delete the current record (title "Elimina" first)
    StrisciaAggiungi,   // press the strip's add button (cmdGrid_Click 0)
    StrisciaElimina,    // press the strip's delete button (cmdGrid_Click 2)
    SchedaPrecedente,   // show the previous input card
    SchedaSuccessiva,
    RecordPrecedente,   // move to the previous record
    RecordSuccessivo,
    PremiOK,            // press cmdButton(0)
    ComandoPagina,      // send `titoloPagina` through the page's title
};

struct Stato
{
    int visualizza = 0;            // 2 input card, 3 browse list, 4 print card
    bool schedeInput = false;      // the page defines input cards
    bool elenco = false;           // the window has a browse list
    bool mnuAggiungi = false;      // the page has the element "mnuAggiungi"
    bool mnuElimina = false;
    bool strisciaAggiungi = false; // the strip is visible, its add button visible and enabled, and
                                   // the current card's row frame hidden
    bool strisciaElimina = false;
    bool abilitato = false;        // the control is enabled
    bool internaAttiva = false;    // the internal card is active
    int schedaInput = 255;
    int totaleSchedeInput = 0;
    bool precedenteAbilitata = false; // the frame of the previous / next input card is enabled
    bool successivaAbilitata = false;
    bool okAbilitato = false;      // cmdButton(0) is enabled
};

struct Esito
{
    bool ingoiato = false;
    Azione azione = Azione::Nessuna;
    QString titoloPagina;          // written into the page's title before the action
};

// A key released (Qt key code; `ctrl` with Ctrl held). Of the two rows for Insert and for Delete
// this gives the first that applies; the control tries the strip row again after the first
// row's action, as the state may have changed.
Esito KeyUp(const Stato& stato, int tasto, bool ctrl);

// The second Insert / Delete row alone: the strip's button.
Esito KeyUpStriscia(const Stato& stato, int tasto);

} // namespace tastiera
