#pragma once

#include "framework/qoexplorerbar.h"
#include "maintenance/backuprestore.h"
#include "shell/uscita.h"

#include <QSet>
#include <QSpacerItem>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class BarraAvanzamento;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QTableWidget;
class SessioneAssistenza;

// The support-service window: the history of requests and replies (card 0), the request form
// (card 1, sent with "&Invia") and the home card with its four links (card 2). It sends a request,
// optionally with a copy of an archive, to the support server, fetches the replies ("Messaggi in
// arrivo") and, at start-up, tells whether replies wait on the server.
//
// While it talks to the server the window refuses a user's close and a user's exit of the
// program; a forced exit breaks the session off and lets it close.
class frmServizioAssistenza : public QWidget, public qoExplorerBarEventi, public MainModulo::ConsensoUscita
{
public:
    explicit frmServizioAssistenza(QWidget* parent = nullptr);
    ~frmServizioAssistenza() override;

    // Card fields by index.
    enum Campo : std::uint8_t {
        kDatoMittente, kDatoProblema, kDatoOggetto, kDatoInviaArchivi, kDatoUtente, kDatoProva, kDatoCodice,
        kTotaleDati
    };

    // The archive copy sent with a request: (title, destination folder, comment, archives with their
    // descriptions, owner window) -> whether it was made; it leaves "Pelvora.QOB" in the destination
    // folder. The program's own is the archive backup; tests install another.
    using CopiaSicurezza = std::function<bool(const QString& cTitolo, const QString& cDestinazione,
        const QString& cCommento, const QList<mBackupRestore::ArchivioDaCopiare>& archivi, QWidget* proprietario)>;
    // An empty function goes back to the program's own.
    static void ImpostaCopiaSicurezza(CopiaSicurezza copia);

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QTableWidget* grdCronologia = nullptr;
    QLabel* etcNessunaRichiesta = nullptr;
    std::array<QPushButton*, 3> cmdButton{}; // "&Annulla", "&Rispondi", "&Nuova richiesta"
    QLineEdit* txtMittente = nullptr;
    QPlainTextEdit* txtProblema = nullptr;
    QLineEdit* txtOggetto = nullptr;
    QCheckBox* chkInviaArchivi = nullptr;
    QLineEdit* txtUtente = nullptr;
    QCheckBox* chkProva = nullptr;
    QLabel* lblProva = nullptr;
    QLabel* lblSigla = nullptr;
    QLineEdit* txtCodice = nullptr;
    QLabel* etcDescrizione = nullptr;
    std::array<QLabel*, 4> etcLabel{}; // the home card's links
    QFrame* corProgress = nullptr;
    BarraAvanzamento* barProgress = nullptr;
    QLabel* etcUserInfo = nullptr;
    QLabel* etcFTPInfo = nullptr;

    // The code of the request on the request card; empty when there is none.
    QString cCodiceRichiesta;
    // At least one of the program's requests awaits a reply (read from the history).
    bool lRisposteAttese = false;

    // Start-up: counts the replies waiting on the server and offers to open the window; the
    // window is shown or closed afterwards. The main window is enabled again on every path.
    void VerificaRisposteMsg();
    // Whether the start-up check can find anything: a server is set and the program has requests.
    static bool RisposteVerificabili();
    // "Messaggi in arrivo": fetches the replies to the program's open requests.
    void CercaRisposte();
    // Refills the history grid and lRisposteAttese.
    void CaricaCronologia();

    void cmdButton_Click(int Index);
    void etcLabel_Click(int Index);
    void chkInviaArchivi_Click();
    void chkProva_Click();

    // qoExplorerBarEventi
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void MenuComando(std::int32_t& nTipo, QString& cComando, std::uint8_t& nScheda, bool& AnnullaComando) override;
    void SchedaCarica(DatiScheda& aDati, std::int32_t& IDRecord, QString& cIntestazione, std::uint8_t& nScheda) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaVisualizza(DatiScheda& aDati, std::int32_t& nTipo, std::uint8_t& nScheda) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;

    // MainModulo::ConsensoUscita
    bool ConsentiUscita() override;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    QWidget* CreaCronologia();
    QWidget* CreaRichiesta();
    QWidget* CreaPresentazione();
    void CreaAvanzamento();
    void PosizionaPulsanti();
    void ArchivioPredefinito();
    void Rispondi();
    void AbilitaInput(bool abilitati);
    void MostraPulsantiScheda(bool pulsantiControllo);
    // The in-use check of the archive folder before an archive copy; false when the user gives up.
    bool ArchiviLiberi();
    void RiceviMessaggi(const QSet<QString>& codici);
    // Lists the replies to `codici` on the server; none when the listing failed.
    std::optional<int> ElencaRisposte(const QSet<QString>& codici);
    // Receives reply `indice` of the listing and records it; the reason of a failure, empty when it
    // was received. `fineScaricamento` gets the moment its download ended.
    QString RiceviRisposta(int indice, double& fineScaricamento);
    // Copies the archive the request names, with the description the card shows for it.
    void PreparaArchivi();
    // Writes the request file, the archive copy and the package; the package path, empty when it
    // could not be made (already reported).
    QString PreparaPacchetto();
    void InterrompiInvio();
    // The window, the progress frame and the task panel while the history talks to the server.
    void InizioRicezione();
    void FineRicezione();
    // Shortens the history grid under the progress frame, or gives it its height back.
    void AccorciaCronologia(bool accorcia);

    SessioneAssistenza* m_sessione = nullptr;
    QShortcut* m_esc = nullptr;
    bool m_lavoroInCorso = false; // a send or a reception is under way
    QString m_codiceSospeso;      // txtCodice's text while the archive copy is unticked
    bool m_risposta = false;      // the request card holds a reply to a request of the history
    bool m_impostata = false;     // the task panel has set the window up
    std::uint8_t m_schedaDiPartenza = 2; // the card the request card is opened from
    QSpacerItem* m_spazioAvanzamento = nullptr;
};
