#include "tools/aspetto/giro.h"

#include "core/cataloghi.h"
#include "core/database.h"
#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "core/dichiarazioni.h"
#include "framework/controlli.h"
#include "framework/qoexplorerbar.h"
#include "framework/qointernalbutton.h"
#include "lookups/registra.h"
#include "maintenance/manutenzione.h"
#include "platform/db/connection.h"
#include "platform/desktop/caratteri.h"
#include "platform/desktop/stile.h"
#include "platform/dialogs/regoletastiera.h"
#include "platform/print/output_choice.h"
#include "platform/settings/registry.h"
#include "register/registra.h"
#include "shell/avvio.h"
#include "shell/comandi.h"
#include "shell/dittainlinea.h"
#include "shell/frmlocalizzazionearchivi.h"
#include "shell/frmmain.h"
#include "shell/frmpassword.h"
#include "shell/mainmodulo.h"
#include "shell/percorsoarchivi.h"
#include "shell/serviziprogramma.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <map>

namespace aspetto {
namespace {

constexpr const char* kPrincipale = "frmMain";

// Answers "No" to every question; what is shown is kept.
QList<std::uint8_t> SempreNo()
{
    return QList<std::uint8_t>(4096, qoSistema::kNO);
}

// Lets events run until the condition holds, for at most five seconds.
bool Attendi(const std::function<bool()>& condizione)
{
    QElapsedTimer tempo;
    tempo.start();
    while (!condizione() && tempo.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condizione();
}

// Windows the program opens itself, not by name: made here as the program makes them.
const std::map<QString, std::function<QWidget*()>>& NonRegistrate()
{
    static const std::map<QString, std::function<QWidget*()>> finestre = {
        // The data-folder dialog of a first start: no place stored yet.
        {QStringLiteral("frmLocalizzazioneArchivi"), [] {
             auto* dialogo = new frmLocalizzazioneArchivi;
             dialogo->cDatabase = QStringLiteral("CatalogoProtocolli.MDB");
             return dialogo;
         }},
        // The archive login and the reserved-documents password, over the main window.
        {QStringLiteral("frmPassword"), [] { return new frmPassword(frmMain::Istanza()); }},
        {QStringLiteral("frmPasswordDocumenti"), [] { return new frmPasswordDocumenti(frmMain::Istanza()); }},
    };
    return finestre;
}

void Assesta()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The card frames named `nome` by the card they stand for (sub-frames left out), with their titles.
std::map<int, QString> Schede(const QWidget& finestra, const char* nome)
{
    std::map<int, QString> schede;
    for (QWidget* cornice : finestra.findChildren<QWidget*>(QLatin1String(nome))) {
        const QVariant indice = cornice->property("index");
        if (indice.isValid() && indice.toInt() < 10)
            schede.emplace(indice.toInt(), controlli::Titolo(cornice));
    }
    return schede;
}

QString NomeScheda(const char* nome, int indice, const QString& titolo)
{
    return QStringLiteral("%1(%2) %3").arg(QLatin1String(nome)).arg(indice).arg(titolo).trimmed();
}

// The walk of one window; `vivo` becomes false once the window has gone or `visita` asked to stop.
class Giro
{
public:
    Giro(const QString& nome, QWidget* finestra, const std::function<bool(const Vista&)>& visita)
        : m_nome(nome)
        , m_finestra(finestra)
        , m_visita(visita)
    {
    }

    bool vivo() const { return m_finestra && !m_fermo; }

    void mostra(const QString& scheda)
    {
        if (!vivo())
            return;
        Assesta();
        if (vivo() && !m_visita(Vista{m_nome, scheda, m_finestra}))
            m_fermo = true;
    }

    // The pages of every tab widget, one after the other.
    void pagine(const QString& scheda)
    {
        if (!vivo())
            return;
        const QList<QTabWidget*> schede = m_finestra->findChildren<QTabWidget*>();
        for (QTabWidget* tab : schede) {
            for (int i = 1; vivo() && i < tab->count(); ++i) {
                tab->setCurrentIndex(i);
                mostra((scheda + QStringLiteral(" pagina ") + tab->tabText(i)).trimmed());
            }
            if (vivo())
                tab->setCurrentIndex(0);
        }
    }

    // A task-panel window: the list, the input cards (with the current record, or a new one), their
    // internal cards, the print cards.
    void schede(qoExplorerBar& barra)
    {
        QPointer<qoExplorerBar> controllo(&barra);
        const auto input = Schede(*m_finestra, "corInput");
        const auto stampa = Schede(*m_finestra, "corStampa");
        if (barra.Visualizza() == 3) {
            mostra(QStringLiteral("elenco"));
            // The card of the current row, as "Modifica" opens it; a new one when the list is empty.
            if (vivo() && controllo && !input.empty()) {
                if (const std::int32_t id = barra.IDRecord())
                    barra.ModificaScheda(id);
                else
                    barra.AggiungiScheda();
            }
            Assesta();
        }
        for (const auto& [indice, titolo] : input) {
            if (!vivo() || !controllo || barra.Visualizza() != 2)
                break;
            barra.setSchedaInput(std::uint8_t(indice));
            const QString scheda = NomeScheda("corInput", indice, titolo);
            mostra(scheda);
            pagine(scheda);
            if (vivo() && controllo && controlli::Elemento(m_finestra, QStringLiteral("corScheda"), indice)
                && barra.ButtonSchedaInterna() && barra.ButtonSchedaInterna()->isVisible()) {
                barra.cmdGrid_Click(0);
                const QWidget* interna = controlli::Elemento(m_finestra, QStringLiteral("corScheda"), indice);
                if (vivo() && interna && interna->isVisible()) {
                    mostra(NomeScheda("corScheda", indice, controlli::Titolo(interna)));
                    if (vivo() && controllo)
                        barra.ButtonANNULLA()->click();
                }
            }
        }
        if (vivo() && controllo && barra.Visualizza() == 2 && barra.ButtonANNULLA()->isEnabled())
            barra.ButtonANNULLA()->click();
        Assesta();
        // The print mode opens on the first print card, which prints at once when it has no frame
        // (the print engine is told to print nothing).
        if (vivo() && controllo && !stampa.empty())
            barra.setVisualizza(4);
        for (const auto& [indice, titolo] : stampa) {
            if (!vivo() || !controllo)
                break;
            barra.setSchedaStampa(std::uint8_t(indice));
            if (vivo() && controllo && barra.Visualizza() == 4)
                mostra(NomeScheda("corStampa", indice, titolo));
        }
    }

private:
    QString m_nome;
    QPointer<QWidget> m_finestra;
    const std::function<bool(const Vista&)>& m_visita;
    bool m_fermo = false;
};

} // namespace

ProgrammaDiProva::ProgrammaDiProva(const QString& cartellaProgramma)
    : m_risposte(std::make_unique<qoSistema::RisposteMessaggio>(SempreNo()))
{
    caratteri::CaricaCaratteriFinestre();
    stile::ImpostaStileProgramma();
    dialoghi::ImpostaRegoleTastiera(*QCoreApplication::instance());
    qoprint::setOutputChooser([](const qoprint::StartRequest&) { return std::optional<qoprint::OutputChoice>(); });
    QORegistry::ImpostaArchivio(m_cartella.filePath(QStringLiteral("Pelvora.ini")));
    // A support server named (nobody answers there), so that the support window opens its request card.
    QORegistry programma(QStringLiteral("Software/Tavolent/Pelvora"));
    const QString chiave = QStringLiteral("walk");
    const QString cifre = QStringLiteral("123");
    programma.ScriviValore(QStringLiteral("ChiaveTrasforma"), chiave);
    programma.ScriviValore(QStringLiteral("CifreTrasforma"), cifre);
    programma.ScriviValore(QStringLiteral("ServerAssistenza"),
                           qoSistema::Trasforma(1, QStringLiteral("assistenza.invalid"), chiave, cifre));
    MainModulo::ImpostaCartellaProgramma(cartellaProgramma);
    RegistraFinestre();

    static shell::ServiziProgramma servizi;
    shell::ImpostaServiziShell(&servizi);
    mStruttureMDB::AttivaCreazioneTabelle();
    const QString dati = m_cartella.path() + QStringLiteral("/Dati/");
    MainModulo::ScompattaDatiDemo(dati);
    MainModulo::LeggiPercorsoArchivi(dati);
    mCataloghi::AggiornaCatalogo();
    MainModulo::ApriCatalogo();
    mStruttureMDB::StrutturaSupporto(QStringLiteral("Supporto"));
    frmMain::Istanza()->show();

    qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli"))
        .execute(QStringLiteral("UPDATE ElencoProtocolli SET Descrizione=? WHERE Codice='DEMO'"), {kDatoConMarcatori});
    mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("DEMO"));
    mDittaInLinea::Descrizione = kDatoConMarcatori;
    mStruttureMDB::StrutturaProtocollo(mDittaInLinea::Codice, true);
    qoGestioneTabelle::ApriDatabase(5, mStruttureMDB::kMdbProtocollo, mDittaInLinea::kConnessione);
    db::Connection& archivio = qoGestioneTabelle::colDatabase(mDittaInLinea::kConnessione);
    archivio.execute(QStringLiteral("UPDATE Configurazione SET Descrizione=?"), {kDatoConMarcatori});
    archivio.execute(QStringLiteral("UPDATE Protocollo SET Oggetto=? WHERE Numero = 12"), {kDatoConMarcatori});
    archivio.execute(QStringLiteral("UPDATE Indirizzi SET DescrizioneUtente=? "
                                    "WHERE ID IN (SELECT IDIndirizzo FROM Protocollo WHERE Numero = 12)"),
                     {kDatoConMarcatori});
    // The entry whose card is shown has an attachment, so that the card shows its note of them.
    archivio.execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Descrizione, Estensione, Sequenza) "
                                    "SELECT ID, 'Ricevuta', '.pdf', 1 FROM Protocollo WHERE Numero = 12"));
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), 0);
    mDittaInLinea::AggiornaBarraStato();
    Assesta();
}

ProgrammaDiProva::~ProgrammaDiProva() = default;

QStringList ProgrammaDiProva::Messaggi()
{
    QStringList messaggi;
    for (const auto& mostrato : m_risposte->mostrati())
        messaggi << mostrato.titolo + QStringLiteral(": ") + mostrato.testo;
    // The record of answers is a stack: the old one goes before the new one comes.
    m_risposte.reset();
    m_risposte = std::make_unique<qoSistema::RisposteMessaggio>(SempreNo());
    return messaggi;
}

void RegistraFinestre()
{
    shell::Registra();
    manutenzione::Registra();
    lookups::Registra();
    registro::Registra();
}

QStringList FinestreDaPercorrere()
{
    QStringList nomi{QString::fromLatin1(kPrincipale)};
    for (const auto& [nome, crea] : NonRegistrate())
        nomi << nome;
    return nomi + MainModulo::FinestreRegistrate();
}

bool PercorriFinestra(const QString& nome, const std::function<bool(const Vista&)>& visita)
{
    if (nome == QLatin1String(kPrincipale)) {
        Giro(nome, frmMain::Istanza(), visita).mostra(QString());
        return true;
    }
    const auto propria = NonRegistrate().find(nome);
    QPointer<QWidget> finestra = propria != NonRegistrate().end() ? propria->second() : MainModulo::CreaFinestra(nome);
    if (!finestra)
        return false;
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    finestra->show();
    Giro giro(nome, finestra, visita);
    if (auto* barra = finestra->findChild<qoExplorerBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        QPointer<qoExplorerBar> controllo(barra);
        Attendi([&] { return !controllo || (controllo->Visualizza() != 0 && controllo->isEnabled()); });
        if (controllo)
            giro.schede(*controllo);
    } else {
        giro.mostra(QString());
        giro.pagine(QString());
    }
    if (finestra)
        finestra->close();
    Assesta();
    if (finestra)
        delete finestra.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

QString NomeFile(const Vista& vista)
{
    QString nome = vista.finestra;
    if (!vista.scheda.isEmpty())
        nome += u'-' + vista.scheda;
    QString pulito;
    for (const QChar c : nome)
        pulito += c.isLetterOrNumber() || c == u'-' || c == u'(' || c == u')' ? c : u'_';
    return pulito;
}

} // namespace aspetto
