// The task-panel control and its menu page: the commands the page writes into its title, and the
// texts, macros and variables the control sends back.
#include "framework/qoexplorerbar.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/servizishell.h"
#include "core/sistema.h"
#include "framework/comandopagina.h"
#include "framework/controlli.h"
#include "platform/desktop/opener.h"
#include "platform/help/helpviewer.h"
#include "platform/page/document.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser> // the help viewer keeps one

#include <utility>

// Runs the command that the menu page writes into its title. An empty title or a repeat of the
// last one is ignored; "#CMD:Ricerca" is never stored, so every key in the search box gets past
// the repeat check.
void qoExplorerBar::TitoloCambiato(const QString& titolo)
{
    if (titolo.isEmpty() || titolo == cUltimoTitolo)
        return;
    // The search box sends "#CMD:Ricerca" at every key: it is never held back.
    if (titolo != QLatin1String("#CMD:Ricerca"))
        cUltimoTitolo = titolo;
    EseguiComandoMenu(titolo);
}

void qoExplorerBar::EseguiComandoMenu(const QString& titolo)
{
    // Host events, closes and processEvents can destroy the control, so vivo is checked after each
    // such call before any member is touched.
    QPointer<qoExplorerBar> vivo(this);
    AllineaMenu();
    // Clearing the last title on every early exit lets the same command run again when the page
    // sends it next.
    if (nTotaleSchedeInput == 255 || !m_objForm) {
        cUltimoTitolo.clear();
        return;
    }
    if (m_Visualizza == 4) {
        VisualizzaSchedaStampa(2);
        if (!vivo)
            return;
    }
    // A title that does not decode as a command is dropped.
    std::optional<comandoPagina::Comando> comando = comandoPagina::Decodifica(titolo);
    if (!comando) {
        cUltimoTitolo.clear();
        return;
    }
    bool annulla = false;
    // The host sees every decoded command first and can cancel it through annulla.
    m_eventi.MenuComando(comando->nTipo, comando->cComando, comando->nScheda, annulla);
    if (!vivo)
        return;
    if (annulla || !m_objForm) {
        cUltimoTitolo.clear();
        return;
    }

    switch (comando->nTipo) {
    case comandoPagina::kMenu:
        // An open input card is concluded first with the closing question; an answer that keeps
        // the window drops the command, and the page gets its macros back as after any command.
        cComandoDopoChiusura = comando->cComando;
        if (m_Visualizza == 2 && !ConcludiScheda(2, false, false))
            cComandoDopoChiusura.clear();
        if (!vivo)
            return;
        if (!cComandoDopoChiusura.isEmpty()) {
            // The unload runs the command; a close that is refused must not leave it pending for a
            // later close (a pick-list is only hidden, and runs it when it is unloaded).
            const bool chiusa = m_objForm->close();
            if (!vivo)
                return;
            if (!chiusa && !lRicerca)
                cComandoDopoChiusura.clear();
        }
        break;
    case comandoPagina::kGuida:
        MostraGuida(comando->cComando);
        break;
    case comandoPagina::kComando:
    case comandoPagina::kParola:
        // A false result ends here without macros and without clearing the last title.
        if (!EseguiParola(comando->cComando, comando->nScheda))
            return;
        if (!vivo)
            return;
        break;
    case comandoPagina::kWeb:
        ApriWeb(comando->cComando);
        break;
    default:
        break; // a kind set by the host: nothing
    }
    // Macros and variables are sent back after each command that gets this far, then the last
    // title is cleared so a repeat is accepted.
    InviaMacroMenu();
    if (vivo)
        cUltimoTitolo.clear();
}

// Compares the word exactly with each known command; an unknown word does nothing and still
// returns true. It returns false only when "Stampa" meets a card that cannot be left, or when the
// window goes away during "Stampa" or "RicercaFocus".
bool qoExplorerBar::EseguiParola(const QString& cComando, std::uint8_t nScheda)
{
    QPointer<qoExplorerBar> vivo(this);
    if (cComando == QLatin1String("Seleziona")) {
        cmdButton_Click(0);
    } else if (cComando == QLatin1String("Aggiungi")) {
        NuovoRecord();
    } else if (cComando == QLatin1String("Modifica")) {
        ApriScheda(0);
    } else if (cComando == QLatin1String("Precedente")) {
        RecordPrecedente();
    } else if (cComando == QLatin1String("Successivo")) {
        RecordSuccessivo();
    } else if (cComando == QLatin1String("Elimina")) {
        EliminaRecord();
    } else if (cComando == QLatin1String("Scheda")) {
        // The page counts cards from 1 and the control from 0: "Scheda" with 3 shows input card 2.
        // A number outside 1..nTotaleSchedeInput is ignored.
        if (nScheda >= 1 && nScheda <= nTotaleSchedeInput) {
            QString titolo;
            VisualizzaSchedaInput(std::uint8_t(nScheda - 1), titolo);
        }
    } else if (cComando == QLatin1String("Stampa")) {
        // An open input card is concluded first, a modified one saved without a question; a card
        // that cannot be left ends the command here, without macros.
        if (m_Visualizza == 2 && !ConcludiScheda(0, true, false))
            return false;
        if (!vivo)
            return false;
        // Same 1-based rule for print cards; out of range, the card is concluded but no print card
        // is shown.
        if (nScheda >= 1 && nScheda <= nTotaleSchedeStampa) {
            m_SchedaStampa = std::uint8_t(nScheda - 1);
            VisualizzaSchedaStampa(0);
        }
    } else if (cComando == QLatin1String("Ordine")) {
        // Setting lSospendiMacro makes the InviaMacroMenu that follows the command return without
        // sending anything while the search area is in use.
        lSospendiMacro = true;
        ChiudiSezione(QStringLiteral("Dettagli"));
        m_eventi.CampoRicercaFocus();
        if (vivo)
            CambiaOrdine(nScheda);
        // The pick-list opens with the keyboard in its list, where a row is chosen; an order the
        // user chooses leaves it in the search box.
        if (vivo && std::exchange(lOrdineRicerca, false) && objGrid && objGrid->isVisible())
            objGrid->setFocus();
    } else if (cComando == QLatin1String("Ricerca")) {
        CercaInElenco();
    } else if (cComando == QLatin1String("Filtro")) {
        FiltraElenco();
    } else if (cComando == QLatin1String("AggiungiScheda") || cComando == QLatin1String("ModificaScheda")) {
        // 1 for add, 2 for edit. The event works on its own copy, so ImpostaSchedaInterna gets
        // this value whatever the event leaves in nOperazione.
        const std::int32_t operazione = cComando == QLatin1String("AggiungiScheda") ? 1 : 2;
        std::int32_t nOperazione = operazione;
        std::uint8_t scheda = m_SchedaInput;
        bool annulla = false; // not consulted: the host prepares the row in the event
        m_eventi.SchedaInternaVisualizza(m_aDati, scheda, nOperazione, annulla);
        if (vivo)
            ImpostaSchedaInterna(operazione);
    } else if (cComando == QLatin1String("EliminaScheda")) {
        std::uint8_t scheda = m_SchedaInput;
        bool annulla = false;
        m_eventi.SchedaInternaElimina(m_aDati, scheda, annulla);
        // The row is reset only when the host did not cancel and an internal operation is under
        // way.
        if (vivo && !annulla && nOperazioneInterna != 0)
            ImpostaSchedaInterna(3);
    } else if (cComando == QLatin1String("RicercaFocus")) {
        ChiudiSezione(QStringLiteral("Dettagli"));
        lSospendiMacro = true;
        // The list goes to its first record before the focus moves to it and then to the search
        // box.
        m_datElenco.MoveFirst();
        FuocoAllElenco();
        if (!vivo)
            return false;
        if (m_pagina)
            if (platform::page::Element* casella = m_pagina->elementById(QStringLiteral("txtRicerca")))
                casella->focus();
        m_eventi.CampoRicercaFocus();
    } else if (cComando == QLatin1String("RicercaBlur")) {
        // Leaving the search box reopens the details and lets macros flow again.
        ApriSezione(QStringLiteral("Dettagli"));
        lSospendiMacro = false;
        m_eventi.CampoRicercaLostFocus();
    }
    return true;
}

// Passes a text to the page script by writing it into the hidden txtInterfaceHost element and
// clicking it. Nothing is sent until a page has been loaded and carries that element.
void qoExplorerBar::InviaComandoMenu(const QString& cComandoPagina)
{
    if (m_posizionePagina.percorso.isEmpty() || !m_pagina)
        return;
    platform::page::Element* interfaccia = m_pagina->elementById(QStringLiteral("txtInterfaceHost"));
    if (!interfaccia)
        return;
    interfaccia->setValue(cComandoPagina);
    interfaccia->click();
    AllineaMenu();
    // In view 3 the grid takes the focus back, unless the page's current title is an order or
    // search command.
    if (m_Visualizza == 3 && objGrid) {
        // The user is working in the search area: the focus stays there.
        const QString titolo = m_pagina->title();
        if (!titolo.startsWith(QLatin1String("#CMD:Ordine")) && !titolo.startsWith(QLatin1String("#CMD:Ricerca")))
            objGrid->setFocus();
    }
}

// Sends every macro, then every variable, one page command each; the variables are sent only when
// the macro loop ran to its end. processEvents after each send lets the page react, and may close
// the window or move the focus to the search box, which stops the loop.
void qoExplorerBar::InviaMacroMenu()
{
    if (lSospendiMacro || !m_objForm)
        return;
    QPointer<qoExplorerBar> vivo(this);
    // Sends "prefix" + name + ":" + value for each name; false once the window is gone or the
    // search box has taken the focus meanwhile.
    const auto invia = [&](const QStringList& nomi, const QString& prefisso, const QString& genere,
                           const std::function<QVariant(const QString&)>& valore) {
        for (const QString& nome : nomi) {
            QString testo;
            try {
                testo = comandoPagina::TestoPagina(valore(nome));
            } catch (const mDittaInLinea::DatoMancante& errore) {
                SegnalaErrorePagina(QStringLiteral("%1 %2 della pagina di menu %3 non ha un valore: %4.")
                                        .arg(genere, nome, m_nomePagina, QString::fromStdString(errore.what())));
                continue;
            }
            InviaComandoMenu(prefisso + nome + u':' + testo);
            QCoreApplication::processEvents();
            if (!vivo || !m_objForm || lSospendiMacro)
                return false;
        }
        return true;
    };
    const auto macro = [this](const QString& nome) {
        // The view is read again for each name, so every value matches the state at the moment it
        // is sent.
        const comandoPagina::Vista vista{m_Visualizza, m_SchedaInput, m_SchedaStampa};
        return comandoPagina::ValoreMacro(nome, vista, mDittaInLinea::colDatiGlobali());
    };
    const auto variabile = [](const QString& nome) { return mDittaInLinea::colDatiGlobali().Item(nome); };
    if (invia(QStringList(colMacro), QStringLiteral("macro"), QStringLiteral("La macro"), macro))
        invia(QStringList(colVariabili), QStringLiteral("var"), QStringLiteral("La variabile"), variabile);
}

// Public entry that sends the same macros and variables as after a command.
void qoExplorerBar::RisolviMacro()
{
    InviaMacroMenu();
}

void qoExplorerBar::ArgomentoGuida(const QString& cArgomento)
{
    QOHelpViewer& guida = shell::servizi().Guida();
    guida.ImpostaAttivo(false);
    guida.ImpostaArgomento(cArgomento);
    guida.ImpostaAttivo(true);
}

// Shows the requested topic, then sets the topic back to the form's own page: a form named
// "frmClienti" gives "Clienti.HTM". m_objForm must be set; EseguiComandoMenu checks it before
// calling.
void qoExplorerBar::MostraGuida(const QString& cArgomento)
{
    ArgomentoGuida(cArgomento);
    shell::servizi().Guida().Mostra();
    QString pagina = m_objForm->objectName();
    ArgomentoGuida(pagina.remove(QStringLiteral("frm")) + QStringLiteral(".HTM"));
}

void qoExplorerBar::ApriWeb(const QString& cComando)
{
    // Documents are accepted only from the program folder and, when it is set, the data folder,
    // each given its trailing separator.
    QString programma = qoSistema::Percorso(0);
    qoSistema::AggiungiBarra(programma);
    QStringList cartelle{programma};
    if (QString dati = qoSistema::Percorso(2); !dati.isEmpty()) {
        qoSistema::AggiungiBarra(dati);
        cartelle << dati;
    }
    const comandoPagina::DestinazioneWeb destinazione = comandoPagina::ValutaWeb(cComando, cartelle);
    // Anything ValutaWeb classifies as neither address nor document keeps the refused result and
    // gets the warning.
    apertura::Esito esito = apertura::Esito::IndirizzoRifiutato;
    if (destinazione.tipo == comandoPagina::DestinazioneWeb::Tipo::Indirizzo)
        esito = apertura::ApriIndirizzo(destinazione.indirizzo);
    else if (destinazione.tipo == comandoPagina::DestinazioneWeb::Tipo::Documento)
        esito = apertura::ApriDocumento(destinazione.documento);

    QString testo;
    switch (esito) {
    case apertura::Esito::Aperto:
        // A successful open shows nothing.
        return;
    case apertura::Esito::FileMancante:
        testo = QStringLiteral("Il documento \"%1\" non esiste.");
        break;
    case apertura::Esito::NonAperto:
        testo = QStringLiteral("Non è stato possibile aprire \"%1\".");
        break;
    case apertura::Esito::TipoRifiutato:
    case apertura::Esito::IndirizzoRifiutato:
        testo = QStringLiteral("\"%1\" non si può aprire: si aprono solo indirizzi http, https e mailto e documenti "
                               "delle cartelle del programma e dei dati.");
        break;
    }
    qoSistema::Messaggio(testo.arg(cComando), 48, QStringLiteral("Avviso"));
}

// Each distinct text is shown once for the life of the control, so a macro missing from the page
// is not reported again after every command.
void qoExplorerBar::SegnalaErrorePagina(const QString& testo)
{
    if (m_erroriSegnalati.contains(testo))
        return;
    m_erroriSegnalati << testo;
    qoSistema::Messaggio(testo, 48, m_objForm ? m_objForm->windowTitle() : QString());
}

// nScheda counts from 1: card 2 needs frame corInput index 1 and the page elements itmScheda2 and
// itmONScheda2. Card 0 or any missing piece is reported and changes nothing.
void qoExplorerBar::ImpostaVoceScheda(std::uint8_t nScheda, bool visibile)
{
    QWidget* cornice = nScheda >= 1 ? Cornice("corInput", nScheda - 1) : nullptr;
    platform::page::Element* voce =
        m_pagina ? m_pagina->elementById(QStringLiteral("itmScheda%1").arg(nScheda)) : nullptr;
    platform::page::Element* corrente =
        m_pagina ? m_pagina->elementById(QStringLiteral("itmONScheda%1").arg(nScheda)) : nullptr;
    if (!cornice || !voce || !corrente) {
        SegnalaErrorePagina(QStringLiteral("La pagina di menu %1 non ha la scheda %2.").arg(m_nomePagina).arg(nScheda));
        return;
    }
    cornice->setEnabled(visibile);
    // Hiding also hides the marker of the current card; showing leaves the marker as it is.
    if (!visibile)
        corrente->setDisplay(QStringLiteral("none"));
    voce->setDisplay(visibile ? QStringLiteral("block") : QStringLiteral("none"));
    // The page script is rewritten too, so the item stays in the state set here when the script
    // runs.
    m_pagina->setScriptText(comandoPagina::ScriptVoceScheda(m_pagina->scriptText(), nScheda, visibile));
}

void qoExplorerBar::NascondiSchedaInput(std::uint8_t nScheda)
{
    ImpostaVoceScheda(nScheda, false);
}

void qoExplorerBar::MostraSchedaInput(std::uint8_t nScheda)
{
    ImpostaVoceScheda(nScheda, true);
}

// A section opens or closes by a click on its title; its group shown as "none" means closed. With
// aperta true and the group hidden, chiusa equals aperta and the title is clicked; a section
// already in the wanted state, or missing from the page, is left alone.
void qoExplorerBar::CliccaSezione(const QString& cSezione, bool aperta)
{
    if (!m_pagina)
        return;
    const platform::page::Element* gruppo = m_pagina->elementById(QStringLiteral("grp") + cSezione);
    platform::page::Element* titolo = m_pagina->elementById(QStringLiteral("title") + cSezione);
    if (!gruppo || !titolo)
        return;
    const bool chiusa = gruppo->display() == QLatin1String("none");
    if (chiusa == aperta)
        titolo->click();
}

void qoExplorerBar::ApriSezione(const QString& cSezione)
{
    CliccaSezione(cSezione, true);
}

void qoExplorerBar::ChiudiSezione(const QString& cSezione)
{
    CliccaSezione(cSezione, false);
}
