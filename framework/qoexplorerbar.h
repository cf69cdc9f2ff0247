#pragma once

#include "framework/datielenco.h"
#include "framework/datoscheda.h"
#include "framework/paginamenu.h"
#include "framework/tastiera.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QFrame;
class QPushButton;
class QCloseEvent;
class QEventLoop;
class QKeyEvent;
class QWindow;
class QTableView;
class QOInternalButton;
class AreaSchede;
namespace mDittaInLinea {
class DatiGlobali;
}
namespace platform::page {
class Document;
class TaskPanel;
}

// The fields of a window's cards, as the events hand them to the host.
using DatiScheda = std::vector<std::unique_ptr<DatoScheda>>;

// What the task-panel control tells its host window: the 26 events, in the order of the control's
// event table. Reference parameters are the host's answers; the others are copies. A host
// overrides the events it answers; the others do nothing.
class qoExplorerBarEventi
{
public:
    virtual ~qoExplorerBarEventi() = default;

    virtual void CampoRicercaFocus() {}
    virtual void CampoRicercaLostFocus() {}
    virtual void ElencoSeleziona(bool& /*lCancelUnload*/, QString& /*cEsegueMenu*/) {}
    virtual void InizializzaForm(QString& /*cDatabase*/, std::uint8_t& /*nInput*/) {}
    virtual void InizializzaInput(DatiScheda& /*aDati*/) {}
    virtual void MenuComando(std::int32_t& /*nTipo*/, QString& /*cComando*/, std::uint8_t& /*nScheda*/,
                             bool& /*AnnullaComando*/) {}
    virtual void SchedaAggiungi(bool& /*Annulla*/) {}
    virtual void SchedaAzzera(DatiScheda& /*aDati*/, QString& /*cIntestazione*/) {}
    virtual void SchedaCarica(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/, QString& /*cIntestazione*/,
                              std::uint8_t& /*nScheda*/) {}
    virtual void SchedaElimina(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/, bool& /*Annulla*/) {}
    virtual void SchedaModificata(DatiScheda& /*aDati*/, bool& /*lModificata*/) {}
    virtual void SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/) {}
    virtual void SchedaAnnulla(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/, bool /*lNonInizializzare*/) {}
    virtual void SchedaVisualizza(DatiScheda& /*aDati*/, std::int32_t& /*nTipo*/, std::uint8_t& /*nScheda*/) {}
    virtual void SchedaValidate(DatiScheda& /*aDati*/, bool& /*Annulla*/, std::uint8_t& /*nControllo*/) {}
    virtual void StampaValidate(DatiScheda& /*aDati*/, bool& /*Annulla*/, std::uint8_t& /*nControllo*/) {}
    virtual void Stampa(std::uint8_t& /*nScheda*/) {}
    virtual void SelezioneValidate(std::int32_t& /*IDRecord*/, bool& /*Annulla*/, std::int32_t /*Operazione*/) {}
    virtual void F2Conferma(QString& /*cReturn*/, bool& /*lTabKey*/) {}
    virtual void VisualizzaBrowse(bool& /*Visible*/) {}
    virtual void RefreshBrowse(std::int32_t& /*IDRecord*/, QString /*cFaseScheda*/, bool /*Annulla*/,
                               bool /*lNonInizializzare*/) {}
    virtual void SchedaInternaVisualizza(DatiScheda& /*aDati*/, std::uint8_t& /*nScheda*/, std::int32_t& /*nOperazione*/,
                                         bool& /*Annulla*/) {}
    virtual void SchedaInternaConferma(DatiScheda& /*aDati*/, std::uint8_t& /*nScheda*/, std::int32_t& /*nOperazione*/,
                                       bool& /*Annulla*/) {}
    virtual void SchedaInternaElimina(DatiScheda& /*aDati*/, std::uint8_t& /*nScheda*/, bool& /*Annulla*/) {}
    virtual void SchedaInternaAnnulla(DatiScheda& /*aDati*/, std::uint8_t& /*nScheda*/, bool& /*Annulla*/) {}
    // `aDatiGlobali`: keys of the session-data store whose values come back with the window.
    virtual void FormRiduciAIcona(QStringList& /*aDatiGlobali*/, QString& /*cTitolo*/) {}

    // Not one of the 26: a close of the host was asked for (`daUtente`: by the user, the close
    // box or the system), before the control applies its own rule, which refuses a user's close
    // while OK is disabled and concludes an open card. A host that must get ready for its close
    // (enable OK) does so here.
    virtual void PrimaDellaChiusura(bool /*daUtente*/) {}
};

// The task-panel control that turns a window into a list-and-card window.
//
// The host window creates its own controls first (under the names the control looks for:
// "dbgElenco" a QTableView, the frame arrays "corInput", "corStampa" and "corScheda" with the
// property "index", the grids "grdInput" n), then the control as its child, with itself as the
// events' receiver:
//
//     qoExplorerBar1 = new qoExplorerBar(this, *this);
//
// Creating it is the host's load: the control takes the host (its close and resize events, and
// the keys of the host's own controls first: an event filter on the host and on every widget it
// holds or adds later, the task panel excepted, whose keys stay its own), finds the menu page
// "mnu" + the window name without "frm" + ".HTM" (objectName of the host), disables the host and
// the window below it, and runs its one-time set-up as soon as the event loop delivers the loaded
// page: InizializzaForm, InizializzaInput, the rights, the browse list, VisualizzaBrowse, the first
// view. A page that cannot be set up is reported in the message box and the host is closed.
//
// Who owns a host: the host owns the control (its child); the host owns itself. The control sets
// Qt::WA_DeleteOnClose on it, so a host is destroyed (deleteLater) once a close has been accepted
// and the control has unloaded; a refused close, and a pick-list's close that only hides it, keep
// it. The main window is the host's transient parent (its native window stays above the main
// window's), never its QObject parent. Whoever keeps a host (the shell's window registry, a
// pick-list launcher) holds it through a QPointer and ends it with close(), never with delete
// while it is open: a host deleted without closing skips the unload, so the window below stays
// disabled and a pending main-menu command is lost.
//
// Members marked "(card display)", "(record workflow)", "(browse list)", "(page commands)",
// "(internal rows)", "(pick-list)" and "(validation)" belong to the parts of the control built
// with those features; they are declared here so that hosts are written against the whole
// contract.
class qoExplorerBar : public QWidget
{
    Q_OBJECT
public:
    qoExplorerBar(QWidget* host, qoExplorerBarEventi& eventi);
    ~qoExplorerBar() override;

    // --- Public members, in the order of the control's interface ---------------------------
    // (internal rows) A press of the strip: 0 add, 1 modify, 2 delete.
    void cmdGrid_Click(std::int32_t nButton);
    // Current input card (255 none). Writing shows card n, only on an input card and for an
    // existing card; otherwise it is ignored.
    std::uint8_t SchedaInput() const { return m_SchedaInput; }
    void setSchedaInput(std::uint8_t New_SchedaInput);
    // Display mode: 0 not set up, 2 input card, 3 browse list, 4 print card. Writing the current
    // mode does nothing; another value is stored, then shown (card display).
    std::int32_t Visualizza() const { return m_Visualizza; }
    void setVisualizza(std::int32_t New_Visualizza);
    // Current print card (255 none). Writing acts only on a print card, for an existing card.
    std::uint8_t SchedaStampa() const { return m_SchedaStampa; }
    void setSchedaStampa(std::uint8_t New_SchedaStampa);
    // The internal-card button strip created on the host, or nullptr.
    QOInternalButton* ButtonSchedaInterna() const { return m_cmdGrid; }
    QPushButton* ButtonOK() const { return m_cmdButton[0]; }
    QPushButton* ButtonANNULLA() const { return m_cmdButton[1]; }
    // The record on the open card; else the "Id" of the browse list's current row; else 0.
    std::int32_t IDRecord() const;
    // (card display) Writes a heading into the title bar; the result is always empty.
    QString Intestazione(QString& cIntestazione);
    // (record workflow) Opens record nID on input card nScheda. With lSingoloInput before the
    // set-up has run, the request is kept for the set-up's opening; nID -1 then waits (the event
    // loop running) until that opening, a failed set-up or the end of the control, for at most
    // 30 seconds.
    void ModificaScheda(std::int32_t nID, std::int32_t nChiusura = 0, bool lSingoloInput = false, std::uint8_t nScheda = 0);
    // (record workflow) Opens the window on a new record.
    void AggiungiScheda(bool lSingoloInput = false, std::int32_t nChiusura = 0);
    // (record workflow) Presses OK; the result carries no value.
    QVariant Conferma();
    // (page commands) Sends the page's macros and variables again.
    void RisolviMacro();
    // (validation) Validates the visible card's fields (255 all of them).
    void DatiValidate(bool& Cancel, std::uint8_t nControllo = 255, bool lAncheSeDisabilitato = false);
    // (validation) A field's own Validate, as the host's windows give some of their fields: the
    // handler, called with Cancel false, runs whenever the focus leaves field nDato's control
    // (DatoScheda::Controllo, read at that moment) for another control of the host's window,
    // before the user works there; the task panel, Chiudi and Guida do not make the field
    // validate, OK does. Cancel true puts the focus back into the field. Without a handler of its
    // own the field gets the standard one, ValidaCampo(Cancel, nDato); a host's own handler
    // usually calls ValidaCampo and adds its checks. Set in InizializzaInput, after the control
    // is bound; setting it again replaces it. Throws std::out_of_range for a field index not
    // below the number of fields. Dropped at unload.
    using GestoreValidate = std::function<void(bool& Cancel)>;
    void ImpostaValidate(std::uint8_t nDato, GestoreValidate gestore = {});
    // (validation) The standard check of one field: DatiValidate(Cancel, nDato), then the field's
    // DatoScheda::Valido = !Cancel.
    void ValidaCampo(bool& Cancel, std::uint8_t nDato);
    // One card field, created on first access.
    DatoScheda* aDati(std::uint8_t nDato);
    // All card fields.
    DatiScheda& aDatis() { return m_aDati; }
    // (pick-list) Runs the window as a modal pick-list.
    // Shows the window modally on its browse list, ordered by option ORDINE and positioned on
    // cValoreDaCercare (empty: the text of Chiave), and returns the Id of the row chosen, 0 when
    // none. A choice writes column nValoreRitorno - 1 into Chiave and the description into
    // DESCRIZIONE (a label: column 1, shown light grey), then, unless the host's F2Conferma says
    // otherwise, moves the focus on from Chiave by a Tab. The window is closed and unloaded before
    // the call returns, and destroyed when the event loop next runs (the ownership rule above).
    std::int32_t Ricerca(std::int32_t ORDINE, QWidget* Chiave, QWidget* DESCRIZIONE = nullptr, bool SetFocus = true,
                         std::int16_t nValoreRitorno = 1, const QString& cValoreDaCercare = {}, bool lSendkey = true);
    // The task panel with its buttons and title images, enabled or disabled together (the help
    // button excepted); reading tells whether the task panel is enabled.
    bool Enabled() const;
    void setEnabled(bool New_Enabled);
    // The menu page's document, through which a host reads and writes the page's elements;
    // nullptr while no page is loaded.
    platform::page::Document* HTMLMenu() const { return m_pagina.get(); }
    // (browse list) Rereads the list, keeping the current row.
    void RileggeDatabase();
    // (page commands) Hides / shows an input card's page entry.
    void NascondiSchedaInput(std::uint8_t nScheda);
    void MostraSchedaInput(std::uint8_t nScheda);
    // (internal rows) Modifies the current row of the internal card.
    void ModificaSchedaInterna();
    // (browse list) Positions the list on a record Id.
    bool PosizionaRecord(std::int32_t nIDRecord);
    // Whether the card heading takes room above the card area; setting it lays the control out.
    bool MostraTitoliScheda() const { return m_MostraTitoliScheda; }
    void setMostraTitoliScheda(bool New_MostraTitoliScheda);
    // (page commands) Expands / collapses a page section.
    void ApriSezione(const QString& cSezione);
    void ChiudiSezione(const QString& cSezione);

    // --- Public variables ----------------------------------------------------------------------
    bool DisabilitaTastoESC = false; // the next Esc is swallowed once, then this is cleared
    bool DisabilitaAutoIns = false;  // no new blank card after a confirmed new record
    bool ContinuaSuConferma = false; // the window stays on its cards after a confirm
    // Set by the host in SchedaConferma when the save failed: the card then stays open with what
    // the user typed, the list is not refreshed and nothing that follows a confirmation happens.
    // Cleared before every SchedaConferma.
    bool ConfermaFallita = false;
    QWidget* objForm() const { return m_objForm; }

    // Reduces the window to a tile on the main window (the title bar's minimize image): the host
    // may name session keys to keep and change the title in FormRiduciAIcona; an open input card
    // is concluded as OK does first, and a refusal keeps the window.
    void RiduciAIcona();

    // --- Layout --------------------------------------------------------------------------------
    // Places the control over its host and the host's list and card frames in the card area;
    // hides every input and print frame but the card on show.
    void DisponiBarra();
    // Shifts the task panel's browser to the width the page's body reports.
    void AllineaMenu();

    // --- Keyboard model (the host's keys, previewed) --------------------------------------------
    // A key released on the host; true when the control swallowed it.
    bool KeyUp(int nKeyCode, Qt::KeyboardModifiers modificatori);
    // A character typed on the host (27 Esc, 13 Enter); true when swallowed.
    bool KeyPress(int nKeyAscii);

    // The unit of the layout's numbers (twips per pixel).
    int TwipPerPixel() const { return m_twipPerPixel; }

    // --- Code decoding -----------------------------------------------------------------------
    // Runs a decode rule (the copy ParametriDecodifica returned) for field nDato:
    // decodifica::kPassa, kFallito (the field takes the focus) or kGestito (validation stops).
    std::uint8_t EseguiDecodifica(QVariantList& parametri, std::uint8_t nDato);
    // "[name]" replaced by session values (decodifica::RisolviParentesi).
    static QString RisolviParentesi(const QString& testo);

    // --- Print card ----------------------------------------------------------------------------
    // Prints the current print card: raises Stampa with the control, its buttons and its title
    // images disabled meanwhile. Whether a printer exists is the print engine's business.
    void StampaScheda();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    friend struct ProvaExplorerBar; // tests read the state

    struct PulsantiScheda
    {
        int numero = 0;      // 0 no strip, 1 modify, 2 add and delete, 3 all
        bool interna = false; // rows edited on the card's own frame
    };

    void CreaElementi();
    void ImpostaImmagini(bool abilitato);
    void CaricaPagina();
    void DocumentoCompleto();
    void Setup();
    void LeggiPagina(const paginaMenu::Chiavi& chiavi);
    void ImpostaDiritti();
    void ImpostaElenco(const paginaMenu::Chiavi& chiavi, const QString& cDatabase);
    void Apertura();
    void SetupFallito(const QString& testo);
    // The set-up's wait is over: the hourglass and the wait notice go.
    void ConcludiAttesa();

    void OsservaTasti(QWidget* widget);
    bool ChiusuraOspite(QCloseEvent* chiusura);
    bool AnteprimaTasto(QWidget* widget, QKeyEvent* tasto);
    // True for a key of the task panel's text box that the box keeps (see AnteprimaTasto).
    bool TastoDellaCasella(const QKeyEvent* tasto);
    bool QueryUnload(bool spontanea);
    void Unload();
    tastiera::Stato StatoTastiera() const;
    void EseguiTasto(const tastiera::Esito& esito);
    QWidget* Cornice(const char* nome, int indice) const;
    // The frames of the input and print cards (index below 10), wherever they lie.
    QList<QWidget*> CorniciSchede() const;
    // Raises a card frame over the browse list and the other cards.
    void PortaDavanti(QWidget* cornice);
    // The host's row grid of input card n: the control array "grdInput"(n), or a control named "grdInput" + n.
    QWidget* GrigliaInput(std::uint8_t nScheda) const;

    // Card display.
    enum class Pulsanti { Elenco, Input, Stampa };
    void ImpostaPulsanti(Pulsanti vista);
    void VisualizzaSchedaInput(std::uint8_t nScheda, QString& cTitolo);
    void VisualizzaSchedaStampa(std::int32_t nModo);
    void VisualizzaElenco(QString& cTitolo);
    void PosizionaPulsantiGriglia();
    void ImpostaSchedaInterna(std::int32_t nOperazione);
    void ImpostaFuoco();
    // The list, or input card n, with the heading of their own.
    void TornaAllElenco()
    {
        QString titolo;
        VisualizzaElenco(titolo);
    }
    void MostraScheda(std::uint8_t nScheda)
    {
        QString titolo;
        VisualizzaSchedaInput(nScheda, titolo);
    }

    // Browse list.
    void LeggiSql(const paginaMenu::Chiavi& chiavi);
    QString ComponiSql() const;
    void CambiaOrdine(std::uint8_t nOpzione);
    void CercaInElenco();
    // Gives the list the focus and lets it show its row.
    void FuocoAllElenco();
    void FiltraElenco();
    void Cerca(bool lDallaCasella);
    void PosizionaSuTesto(const QString& cTesto);
    bool Requery(const QString& sql, bool segnala);
    void CollegaGriglia();
    void PremiOKElenco(); // Enter and double click on the browse list
    bool TastoGriglia(int nKeyCode);

    // Page commands.
    void TitoloCambiato(const QString& titolo);
    void EseguiComandoMenu(const QString& titolo);
    bool EseguiParola(const QString& cComando, std::uint8_t nScheda);
    void InviaComandoMenu(const QString& cComandoPagina);
    void InviaMacroMenu();
    void ApriWeb(const QString& cComando);
    void MostraGuida(const QString& cArgomento);
    void ArgomentoGuida(const QString& cArgomento);
    void SegnalaErrorePagina(const QString& testo);
    void ImpostaVoceScheda(std::uint8_t nScheda, bool visibile);
    void CliccaSezione(const QString& cSezione, bool aperta);

    // Record workflow: the buttons of the bottom row, new, clear, load, open, confirm, abandon,
    // delete and move between records.
    void cmdButton_Click(int Index);
    void PremiOKScheda();
    void SelezionaRiga();
    bool ConcludiScheda(std::int32_t nChiusura, bool lSoloSeModificata, bool lNonInizializzare);
    void NuovoRecord();
    void AzzeraScheda(QString& cIntestazione);
    std::uint8_t CaricaScheda(std::uint8_t nScheda);
    // Opens the current row (its selection checked once) on input card nScheda; false when the
    // host refused the selection.
    bool ApriScheda(std::uint8_t nScheda);
    bool ConvalidaSelezione(std::int32_t Operazione);
    void AttendiSetup();
    void FineAttesaSetup();
    void RecordPrecedente() { SpostaRecord(-1); }
    void RecordSuccessivo() { SpostaRecord(1); }
    void SpostaRecord(int passo);
    void EliminaRecord();
    bool VerificaAutoInserimento() const { return lAutoInserimento && !DisabilitaAutoIns; }
    std::int32_t IdRigaCorrente() const;
    QString IntestazioneRiga() const;
    void DecodificaCampi(bool soloSchedeInput);
    void ChiudiFinestra();
    void BloccaPulsanti(bool bloccati);
    void MessaggioDiritti(const QString& cTesto) const;
    int SchedaDelControllo(const QWidget* controllo) const;
    bool CausaValidazione(const QWidget* preso) const;
    void FuocoCambiato(QWidget* lasciato, QWidget* preso);

    qoExplorerBarEventi& m_eventi;
    int m_twipPerPixel = 15;

    // Elements of the control.
    std::array<QPixmap, 4> m_imgList;
    std::array<QPushButton*, 3> m_cmdButton{};
    DatiElenco m_datElenco;
    QWidget* m_picHelp = nullptr;
    platform::page::TaskPanel* m_barHelp = nullptr;
    QLabel* m_etcAttendere = nullptr;
    QLabel* m_imgChiudi = nullptr;
    QLabel* m_imgMinimizza = nullptr;
    QLabel* m_barTitle = nullptr;
    QLabel* m_etcTitolo = nullptr;
    QFrame* m_lineButton = nullptr;
    QLabel* m_barButton = nullptr;

    // The page.
    std::unique_ptr<platform::page::Document> m_pagina;
    paginaMenu::Pagina m_posizionePagina; // barHelp's Tag: the page's path, with what was unpacked
    QString m_nomePagina;
    QString m_errorePagina;               // why the page could not be loaded

    // State.
    QString cPercorsoProgramma;
    std::uint8_t nTotaleSchedeInput = 255;
    std::uint8_t nTotaleSchedeStampa = 0;
    std::vector<PulsantiScheda> aPulsantiScheda;
    QStringList colMacro, colVariabili;
    bool lSospendiMacro = false;
    QString cUltimoTitolo;
    bool lElenco = false;
    QString cSqlSelect, cSqlFrom, cSqlWhere;
    QStringList aChiaviRicerca;
    QString cOrdine;
    QStringList aCampiIntestazione;
    QPointer<QTableView> objGrid;
    std::int32_t m_Visualizza = 0;
    std::uint8_t m_SchedaInput = 255;
    std::uint8_t m_SchedaStampa = 255;
    bool m_MostraTitoliScheda = true;
    std::int32_t m_IDRecord = 0;
    QString cOperazione;
    bool lAutoInserimento = false;
    std::int32_t nIDApertura = 0;
    std::uint8_t nSchedaApertura = 0;
    bool lPulsanteInCorso = false;
    std::int32_t nOperazioneInterna = 0;
    DatiScheda m_aDati;
    std::vector<GestoreValidate> m_gestoriValidate; // by field index; empty: no Validate of its own
    bool m_validazioneCollegata = false;
    bool m_validazioneInCorso = false;
    std::uint8_t nTotaleDati = 0;
    QOInternalButton* m_cmdGrid = nullptr;
    bool lDirittoAggiungi = false, lDirittoModifica = false, lDirittoElimina = false, lModificaAbilitata = false;
    bool lDirittoSeleziona = false; // OK chooses a row of the browse list
    bool lPannelloAccesso = false;
    QString m_testoPannelloAccesso;
    bool lRicerca = false;
    std::int32_t nOrdineRicerca = 0;
    bool lOrdineRicerca = false; // the pick-list's order asked for at its opening is yet to run
    QString cValoreRicerca;
    QPointer<QWidget> m_objForm;
    QPointer<AreaSchede> m_areaSchede; // only for a window smaller than its cards
    QPointer<QWindow> nOwnerPrecedente; // the host's transient parent before the main window
    QString cComandoDopoChiusura;
    int nLarghezzaImmagini = 0;
    bool lDisposizioneInCorso = false;
    bool m_puntatoreAttesa = false;
    bool m_inoltroChiusura = false;
    bool m_insertDellaCasella = false; // the Insert held down in the search box came with a modifier
    QStringList m_erroriSegnalati; // page faults already reported, each once
    QEventLoop* m_cicloRicerca = nullptr; // the modal display of a pick-list
    QEventLoop* m_attesaSetup = nullptr;  // a ModificaScheda(-1, ..., true) waiting for the set-up
    static constexpr int kAttesaSetupMs = 30000;
};
