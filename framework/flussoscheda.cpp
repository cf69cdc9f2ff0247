// The record workflow: the three buttons, new, clear, load, open, confirm, abandon and delete a
// record, and the moves between records, under the window's rights.
#include "core/messaggio.h"
#include "framework/controlli.h"
#include "framework/qoexplorerbar.h"
#include "platform/db/error.h"
#include "platform/page/document.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTableView>

#include <algorithm>

namespace {

constexpr std::int32_t kNuovoRecord = 2147483647;
const QString kAggiungi = QStringLiteral("AGGIUNGI");
const QString kModifica = QStringLiteral("MODIFICA");
const QString kElimina = QStringLiteral("ELIMINA");
const QString kNonAbilitato =
    QStringLiteral("Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !");
const QString kModificheNonSalvate =
    QStringLiteral("Utente non abilitato a salvare le modifiche: i dati modificati non vengono salvati. "
                   "Contattare l'amministratore !");

} // namespace

void qoExplorerBar::MessaggioDiritti(const QString& cTesto) const
{
    qoSistema::Messaggio(cTesto, 64, QStringLiteral("Avviso"));
}

std::int32_t qoExplorerBar::IdRigaCorrente() const
{
    if (!lElenco || m_datElenco.FineElenco())
        return 0;
    try {
        return m_datElenco.ValoreCorrente(QStringLiteral("Id")).toInt();
    } catch (const db::Error&) {
        return 0;
    }
}

void qoExplorerBar::BloccaPulsanti(bool bloccati)
{
    setEnabled(!bloccati);
    if (bloccati && m_objForm)
        m_objForm->setCursor(Qt::WaitCursor); // busy, rather than refusing
}

// --- The buttons --------------------------------------------------------------------------------

void qoExplorerBar::cmdButton_Click(int Index)
{
    if (lPulsanteInCorso || m_Visualizza == 0)
        return;
    if (Index == 2) {
        if (m_objForm) {
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QCoreApplication::sendEvent(m_objForm, &f1);
        }
        return;
    }
    const bool ok = Index == 0;
    switch (m_Visualizza) {
    case 2:
        if (nOperazioneInterna != 0) {
            bool Annulla = false;
            if (ok) {
                std::int32_t nOperazione = nOperazioneInterna;
                m_eventi.SchedaInternaConferma(m_aDati, m_SchedaInput, nOperazione, Annulla);
                if (!Annulla)
                    ImpostaSchedaInterna(0);
            } else {
                m_eventi.SchedaInternaAnnulla(m_aDati, m_SchedaInput, Annulla);
                ImpostaSchedaInterna(0);
            }
        } else if (ok) {
            PremiOKScheda();
        } else if (ConcludiScheda(2, false, false)) {
            if (lElenco && nIDApertura == 0)
                TornaAllElenco();
            else
                ChiudiFinestra();
        }
        break;
    case 3:
        if (!ok) {
            m_IDRecord = 0;
            ChiudiFinestra();
        } else if (nTotaleSchedeInput != 255 && nTotaleSchedeInput > 0 && !lRicerca) {
            ApriScheda(0);
        } else {
            SelezionaRiga();
        }
        break;
    case 4:
        if (ok) {
            bool Cancel = false;
            DatiValidate(Cancel, 255, false);
            if (Cancel)
                return;
            StampaScheda();
        }
        if (m_Visualizza == 4)
            VisualizzaSchedaStampa(2);
        break;
    default:
        break;
    }
}

QVariant qoExplorerBar::Conferma()
{
    cmdButton_Click(0);
    return {};
}

void qoExplorerBar::PremiOKScheda()
{
    QPointer<qoExplorerBar> controllo(this);
    // Where the user confirmed from. The buttons locked meanwhile lose the focus, and what the
    // confirm does (a send that hides the buttons, an archive reopened with its login) may leave it
    // on another of the panel's buttons: a card that stays gets it back there, unless its check
    // put it on a field.
    const QPointer<QWidget> fuoco = QApplication::focusWidget();
    lPulsanteInCorso = true;
    BloccaPulsanti(true);
    const bool concluso = ConcludiScheda(0, false, false);
    if (concluso) {
        if (lRicerca) {
            ChiudiFinestra();
        } else if (VerificaAutoInserimento()) {
            m_Visualizza = 3; // the blank card follows without concluding the saved one again
            NuovoRecord();
        } else if (lElenco && nIDApertura == 0) {
            lAutoInserimento = false;
            TornaAllElenco();
        } else if (!ContinuaSuConferma) {
            ChiudiFinestra();
        }
    }
    if (!controllo)
        return;
    BloccaPulsanti(false);
    lPulsanteInCorso = false;
    const QWidget* ora = QApplication::focusWidget();
    if (!concluso && fuoco && fuoco != ora && (!ora || isAncestorOf(ora)) && fuoco->isVisible() && fuoco->isEnabled())
        fuoco->setFocus(Qt::OtherFocusReason);
}

void qoExplorerBar::SelezionaRiga()
{
    QPointer<qoExplorerBar> vivo(this);
    if (!ConvalidaSelezione(2) || !vivo)
        return;
    bool lCancelUnload = !lDirittoSeleziona;
    if (lDirittoSeleziona) {
        m_cmdButton[0]->setFocus();
        if (objGrid)
            objGrid->setEnabled(false);
        QString cEsegueMenu = cComandoDopoChiusura;
        m_eventi.ElencoSeleziona(lCancelUnload, cEsegueMenu);
        if (!vivo)
            return;
        cComandoDopoChiusura = cEsegueMenu;
    }
    if (lCancelUnload) {
        if (objGrid)
            objGrid->setEnabled(true);
        cComandoDopoChiusura.clear();
        return;
    }
    if (!m_datElenco.FineElenco())
        m_IDRecord = IdRigaCorrente();
    ChiudiFinestra();
}

// --- Leaving a card ---------------------------------------------------------------------------------

bool qoExplorerBar::ConcludiScheda(std::int32_t nChiusura, bool lSoloSeModificata, bool lNonInizializzare)
{
    if (nChiusura == 1)
        return true;
    bool lModificata = std::any_of(m_aDati.cbegin(), m_aDati.cend(), [](const auto& dato) { return dato && dato->Modificato; });
    m_eventi.SchedaModificata(m_aDati, lModificata);
    if (!lModificata && (nChiusura != 0 || lSoloSeModificata)) {
        m_eventi.SchedaAnnulla(m_aDati, m_IDRecord, lNonInizializzare);
        return true;
    }
    if (!((cOperazione == kAggiungi && lDirittoAggiungi) || (cOperazione == kModifica && lDirittoModifica))) {
        // Changes that the user may not save are dropped, but the user is told so.
        MessaggioDiritti(lModificata ? kModificheNonSalvate : kNonAbilitato);
        return true;
    }
    const std::uint8_t risposta =
        nChiusura == 2 ? qoSistema::Messaggio(QStringLiteral("Alcuni dati sono stati modificati. Salvare le modifiche "
                                                             "prima di chiudere?"),
                                              35)
                       : qoSistema::kSI;
    if (risposta == qoSistema::kNO) {
        m_eventi.SchedaAnnulla(m_aDati, m_IDRecord, lNonInizializzare);
        return true;
    }
    if (risposta != qoSistema::kSI)
        return false;
    bool Cancel = false;
    DatiValidate(Cancel, 255, false);
    if (Cancel)
        return false;

    if (m_objForm)
        m_objForm->setCursor(Qt::WaitCursor);
    ConfermaFallita = false;
    m_eventi.SchedaConferma(m_aDati, m_IDRecord);
    if (m_objForm)
        m_objForm->unsetCursor();
    if (ConfermaFallita)
        return false; // the card keeps what the user typed
    if (!lElenco)
        return true;
    m_datElenco.Refresh();
    m_datElenco.setRigaCorrente(m_datElenco.TrovaId(m_IDRecord));
    m_eventi.RefreshBrowse(m_IDRecord, cOperazione, false, lNonInizializzare);
    return true;
}

// --- New, clear, load, open ---------------------------------------------------------------------

void qoExplorerBar::NuovoRecord()
{
    bool Annulla = false;
    if (lDirittoAggiungi) {
        // The open card keeps its own operation until it has been concluded: a refused add
        // leaves it as it was.
        const QString precedente = std::exchange(cOperazione, kAggiungi);
        m_eventi.SchedaAggiungi(Annulla);
        cOperazione = precedente;
        m_cmdButton[0]->setEnabled(true);
    } else {
        Annulla = true;
        MessaggioDiritti(kNonAbilitato);
    }
    if (Annulla) {
        if (m_Visualizza != 2)
            InviaComandoMenu(QStringLiteral("EditModeOFF"));
        return;
    }
    if (m_Visualizza == 2 && !ConcludiScheda(2, false, true))
        return;

    cOperazione = kAggiungi;
    lModificaAbilitata = lDirittoAggiungi;
    m_IDRecord = 0;
    QString cIntestazione = QStringLiteral("Nuovo inserimento");
    InviaComandoMenu(QStringLiteral("InsertMode"));
    AzzeraScheda(cIntestazione);
    Intestazione(cIntestazione);
    lAutoInserimento = !lRicerca;
    MostraScheda(0);
}

void qoExplorerBar::AzzeraScheda(QString& cIntestazione)
{
    for (std::size_t i = 0; i < nTotaleDati; ++i) {
        DatoScheda* campo = aDati(std::uint8_t(i));
        try {
            campo->setValore(false);
            campo->setValore(QString());
        } catch (const std::invalid_argument&) {
        }
    }
    DecodificaCampi(false);
    m_eventi.SchedaAzzera(m_aDati, cIntestazione);
    for (const auto& campo : m_aDati)
        campo->Modificato = false;
}

void qoExplorerBar::DecodificaCampi(bool soloSchedeInput)
{
    for (std::size_t i = 0; i < nTotaleDati; ++i) {
        DatoScheda* campo = aDati(std::uint8_t(i));
        const QWidget* controllo = campo->Controllo();
        if (!controllo || !controllo->isEnabled())
            continue;
        if (soloSchedeInput &&
            (!controllo->parentWidget() || controllo->parentWidget()->objectName() != QLatin1String("corInput")))
            continue;
        QVariantList parametri = campo->ParametriDecodifica();
        if (!parametri.isEmpty())
            EseguiDecodifica(parametri, std::uint8_t(i));
    }
}

QString qoExplorerBar::IntestazioneRiga() const
{
    if (!lElenco || m_datElenco.FineElenco())
        return {};
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    QStringList parti;
    for (const QString& campo : aCampiIntestazione) {
        const QString nome = campo.trimmed();
        const db::FieldInfo* info = m_datElenco.Campo(nome);
        const QVariant valore = m_datElenco.ValoreCorrente(nome);
        if (info && info->type == db::FieldType::Double && !valore.isNull())
            parti << QStringLiteral("Euro ") + italiano.toString(valore.toDouble(), 'f', 2);
        else if (info && info->type == db::FieldType::Date && !valore.isNull())
            parti << valore.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
        else
            parti << valore.toString();
    }
    return parti.join(QStringLiteral(" - "));
}

std::uint8_t qoExplorerBar::CaricaScheda(std::uint8_t nScheda)
{
    m_cmdButton[1]->setEnabled(false);
    if (m_objForm)
        m_objForm->setCursor(Qt::WaitCursor);
    QString cIntestazione = IntestazioneRiga();
    if (lElenco && !m_datElenco.FineElenco())
        m_IDRecord = IdRigaCorrente();
    std::uint8_t scheda = std::uint8_t(nScheda + 1);
    m_eventi.SchedaCarica(m_aDati, m_IDRecord, cIntestazione, scheda);
    nScheda = scheda > 0 ? std::uint8_t(scheda - 1) : 0;
    cOperazione = kModifica;
    // A window without a list keeps OK, which tells a user without the right why nothing is done.
    m_cmdButton[0]->setEnabled(m_cmdButton[0]->isEnabled() && (lDirittoModifica || !lElenco));
    lModificaAbilitata = lDirittoModifica;
    Intestazione(cIntestazione);
    DecodificaCampi(true);
    for (std::size_t i = 0; i < nTotaleDati; ++i) {
        DatoScheda* campo = aDati(std::uint8_t(i));
        const QWidget* controllo = campo->Controllo();
        if (controllo && controllo->parentWidget() && controllo->parentWidget()->objectName() == QLatin1String("corScheda")) {
            try {
                campo->setValore(false);
                campo->setValore(QString());
            } catch (const std::invalid_argument&) {
            }
        }
    }
    for (const auto& campo : m_aDati)
        campo->Modificato = false;
    if (m_objForm)
        m_objForm->unsetCursor();
    m_cmdButton[1]->setEnabled(true);
    return nScheda;
}

bool qoExplorerBar::ApriScheda(std::uint8_t nScheda)
{
    if (lElenco) {
        if (m_datElenco.rowCount() == 0) { // the rows shown: none only when the list has none
            if (m_pagina && m_pagina->elementById(QStringLiteral("mnuAggiungi")))
                NuovoRecord();
            return true;
        }
        if (m_datElenco.FineElenco())
            return true;
        if (!ConvalidaSelezione(2))
            return false;
    } else {
        QString vuota;
        AzzeraScheda(vuota);
    }
    lAutoInserimento = false;
    MostraScheda(CaricaScheda(nScheda));
    // A card that can be saved keeps the focus its display gave its first field, so what the user
    // types goes into it; one that can only be looked at gives it to Chiudi.
    if (lElenco && m_objForm && m_objForm->isVisible() && m_cmdButton[1]->isEnabled() &&
        !(m_cmdButton[0]->isVisible() && m_cmdButton[0]->isEnabled()))
        m_cmdButton[1]->setFocus();
    return true;
}

// --- Moving and deleting ------------------------------------------------------------------------

void qoExplorerBar::SpostaRecord(int passo)
{
    const bool schedaNuova = m_Visualizza == 2 && cOperazione == kAggiungi;
    if (!ConcludiScheda(2, false, false) || !lElenco)
        return;
    // A blank new card that was left unsaved stands after the list's current row (the record
    // just saved, or the one selected): that row is its previous record.
    const bool dopoRiga = schedaNuova && m_IDRecord == 0;
    const int righe = m_datElenco.RecordCount(); // first: the total may still join the rows
    const int riga = m_datElenco.RigaCorrente() + (dopoRiga && passo < 0 ? 0 : passo);
    if (riga < 0) {
        m_datElenco.MoveFirst();
        return;
    }
    if (riga >= righe) {
        m_datElenco.MoveLast();
        return;
    }
    m_datElenco.setRigaCorrente(riga);
    if (ConvalidaSelezione(2))
        MostraScheda(CaricaScheda(m_SchedaInput));
    else
        TornaAllElenco();
}

void qoExplorerBar::EliminaRecord()
{
    if (!lElenco || m_datElenco.FineElenco())
        return;
    if (m_Visualizza == 3 && !ConvalidaSelezione(3))
        return;
    const int righe = m_datElenco.RecordCount(); // first: the total may still join the rows
    const int riga = m_datElenco.RigaCorrente();
    const std::int32_t id = IdRigaCorrente();
    std::int32_t seguente = 0;
    if (riga + 1 < righe) {
        try {
            seguente = m_datElenco.Valore(riga + 1, QStringLiteral("Id")).toInt();
        } catch (const db::Error&) {
        }
    }

    bool Annulla = false;
    const QString precedente = cOperazione;
    if (lDirittoElimina) {
        cOperazione = kElimina;
        std::int32_t daEliminare = id;
        m_eventi.SchedaElimina(m_aDati, daEliminare, Annulla);
    } else {
        Annulla = true;
        MessaggioDiritti(kNonAbilitato);
    }
    const QString cFaseScheda = cOperazione;
    if (Annulla) {
        cOperazione = precedente; // the open card can still be confirmed as what it was
    } else {
        m_datElenco.Refresh();
        const int trovata = seguente != 0 ? m_datElenco.TrovaId(seguente) : -1;
        if (trovata >= 0)
            m_datElenco.setRigaCorrente(trovata);
        else
            m_datElenco.MoveLast();
        if (m_Visualizza == 2)
            TornaAllElenco();
        AllineaMenu();
    }
    std::int32_t eliminato = id;
    m_eventi.RefreshBrowse(eliminato, cFaseScheda, Annulla, false);
}

// --- Opening a window on a record -----------------------------------------------------------------

void qoExplorerBar::ModificaScheda(std::int32_t nID, std::int32_t nChiusura, bool lSingoloInput, std::uint8_t nScheda)
{
    if (lSingoloInput) {
        nSchedaApertura = nScheda;
        nIDApertura = nID;
        if (nTotaleSchedeInput != 255) {
            // The set-up has already run: the request is carried out at once.
            if (nID == -1) {
                nIDApertura = 0;
            } else if (nID >= 1) {
                ModificaScheda(nID, nChiusura, false, nScheda);
                if (nID == kNuovoRecord && !DisabilitaAutoIns)
                    nIDApertura = 0;
            }
            return;
        }
        if (nID == -1)
            AttendiSetup();
        return;
    }
    if (m_Visualizza == 2 && !ConcludiScheda(nChiusura, false, false))
        return;
    int riga = -1;
    if (lElenco) {
        try {
            riga = m_datElenco.TrovaId(nID);
        } catch (const db::Error&) {
        }
    }
    if (riga < 0) {
        NuovoRecord();
    } else {
        m_datElenco.setRigaCorrente(riga);
        // The opening checks the selection, once (a reserved entry asks its password once).
        if (!ApriScheda(nSchedaApertura) && m_Visualizza == 2)
            TornaAllElenco();
    }
    nSchedaApertura = 0;
}

void qoExplorerBar::AttendiSetup()
{
    // An event loop that the set-up's opening, a failed set-up or the end of the control quits;
    // a set-up that never comes releases the caller after kAttesaSetupMs.
    QEventLoop attesa;
    QPointer<qoExplorerBar> controllo(this);
    connect(this, &QObject::destroyed, &attesa, &QEventLoop::quit);
    QTimer::singleShot(kAttesaSetupMs, &attesa, &QEventLoop::quit);
    m_attesaSetup = &attesa;
    attesa.exec();
    if (controllo)
        m_attesaSetup = nullptr;
}

void qoExplorerBar::FineAttesaSetup()
{
    if (m_attesaSetup)
        m_attesaSetup->quit();
}

void qoExplorerBar::AggiungiScheda(bool lSingoloInput, std::int32_t nChiusura)
{
    DisabilitaAutoIns = lSingoloInput;
    ModificaScheda(kNuovoRecord, nChiusura, true, 0);
}
