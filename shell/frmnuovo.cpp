/*
 * Builds the "Nuovo Archivio" card and creates a new archive from it. The qoExplorerBar task panel
 * drives the card through the qoExplorerBarEventi callbacks. InizializzaInput binds the five boxes
 * to their data slots, and SchedaValidate checks the code and the passwords as boxes are left or
 * all at once on OK. SchedaConferma then runs Crea, which makes the archive, writes its
 * Configurazione row in the archive's database (opened under the alias tmpProtocollo) and adds its
 * catalogue row. A failed step becomes an exception, and Creazione removes the files that run
 * added to the archive folder.
 */
#include "shell/frmnuovo.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "framework/finestrafissa.h"
#include "platform/db/recordset.h"
#include "shell/dittainlinea.h"
#include "shell/file_archivio.h"
#include "shell/schedaarchivio.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <stdexcept>

namespace {

// Connection name of the new archive's database while Crea fills it; Creazione::Annulla closes it
// under the same name if a failure left it open.
const QString kNuovo = QStringLiteral("tmpProtocollo");

// A caption in the left column of the card: x 10 and 230 wide, so it ends where the boxes start at
// x 240.
QLabel* Etichetta(const QString& testo, QWidget* cornice, int y)
{
    auto* etichetta = new QLabel(testo, cornice);
    etichetta->setGeometry(10, y, 230, 20);
    return etichetta;
}

// What one run of the creation made in the archive folder, to take away again on a failure.
class Creazione
{
public:
    // The snapshot is taken at construction, so it must be made before Crea runs: whether the
    // folder existed, and every entry it held then, hidden ones included.
    explicit Creazione(QString cartella)
        : m_cartella(std::move(cartella))
        , m_esisteva(QDir(m_cartella).exists())
        , m_prima(m_esisteva ? QDir(m_cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                             : QStringList())
    {
    }

    // Closes the new database first if it is still open, then deletes only the files that were not
    // in the snapshot; files that were already there and any subfolder are left.
    void Annulla() const
    {
        if (qoGestioneTabelle::DatabaseAperto(kNuovo))
            qoGestioneTabelle::ChiudiDatabase(kNuovo);
        QDir cartella(m_cartella);
        if (!cartella.exists())
            return;
        for (const QString& voce : cartella.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!m_prima.contains(voce))
                cartella.remove(voce);
        // The folder itself is removed only when this run created it.
        if (!m_esisteva)
            QDir().rmdir(m_cartella); // stays when something else remains in it
    }

private:
    QString m_cartella;
    bool m_esisteva;
    QStringList m_prima;
};

// Turns a failed step into an exception, so the single catch in Crea returns false whichever step
// failed.
void Verifica(bool riuscito)
{
    if (!riuscito)
        throw std::runtime_error("creazione archivio");
}

} // namespace

frmNuovo::frmNuovo(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmNuovo"));
    setWindowTitle(QStringLiteral("Nuovo Archivio"));
    finestre::FinestraFissa(*this, QSize(677, 408));
    // The boxes end within the card the task panel leaves (432 pixels wide).
    QGroupBox* cornice = schedaArchivio::CorniceInput(this, QStringLiteral("Nuovo archivio"));
    Etichetta(QStringLiteral("Sigla"), cornice, 24);
    txtSigla = new QLineEdit(cornice);
    txtSigla->setObjectName(QStringLiteral("txtSigla"));
    txtSigla->setGeometry(240, 24, 140, 24);
    Etichetta(QStringLiteral("Denominazione"), cornice, 54);
    txtDenominazione = new QLineEdit(cornice);
    txtDenominazione->setObjectName(QStringLiteral("txtDenominazione"));
    txtDenominazione->setGeometry(240, 54, 182, 24);
    // Any text without the § character is accepted, so a § can never be typed or pasted into the
    // denomination.
    txtDenominazione->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^§]*")), txtDenominazione));
    Etichetta(QStringLiteral("Note"), cornice, 84);
    txtNote = new QPlainTextEdit(cornice);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setGeometry(240, 84, 182, 80);
    auto* intestazione = Etichetta(QStringLiteral("Crea password"), cornice, 176);
    intestazione->setFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    Etichetta(QStringLiteral("Password Amministratore"), cornice, 200);
    txtPwd1 = schedaArchivio::CasellaPassword(cornice, QStringLiteral("txtPwd1"));
    txtPwd1->setGeometry(240, 200, 182, 28);
    Etichetta(QStringLiteral("Ridigita password Amministratore"), cornice, 234);
    txtPwd2 = schedaArchivio::CasellaPassword(cornice, QStringLiteral("txtPwd2"));
    txtPwd2->setGeometry(240, 234, 182, 28);
    // The code keeps only what SoloAlfanumerici leaves of it, cut to 10 characters. Setting the
    // cleaned text fires this handler again, but the text is then unchanged, so it stops there.
    connect(txtSigla, &QLineEdit::textChanged, this, [this](const QString& testo) {
        const QString pulito = qoGestioneStringhe::SoloAlfanumerici(testo, true).left(10);
        if (pulito != testo)
            txtSigla->setText(pulito);
    });
    // The task panel is made last, once every box that InizializzaInput binds exists.
    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

void frmNuovo::hideEvent(QHideEvent* evento)
{
    // The passwords never stay in their boxes once the window is hidden.
    txtPwd1->clear();
    txtPwd2->clear();
    QWidget::hideEvent(evento);
}

void frmNuovo::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    // The card works on the protocol database of folder 5, with five input slots numbered 0 to 4.
    cDatabase = qoSistema::Percorso(5) + mStruttureMDB::kMdbProtocollo;
    nInput = 5;
}

void frmNuovo::InizializzaInput(DatiScheda& aDati)
{
    // Fills the parts common to slot n. A length of 0 makes the slot not required, which is how
    // the notes stay optional.
    const auto campo = [&](std::size_t n, QWidget* controllo, const QString& descrizione, int lunghezza) -> DatoScheda& {
        DatoScheda& dato = *aDati[n];
        dato.setControllo(controllo);
        dato.Descrizione = descrizione;
        dato.Tipo = DatoScheda::kTesto;
        dato.setLunghezza(lunghezza);
        dato.Obbligatorio = lunghezza > 0;
        return dato;
    };
    DatoScheda& sigla = campo(0, txtSigla, QStringLiteral("Sigla"), 10);
    // The code slot replaces the plain text type with the archive-code type.
    sigla.Tipo = DatoScheda::kCodiceArchivio;
    sigla.OpzioneCodice = true;
    campo(1, txtDenominazione, QStringLiteral("Denominazione"), 50);
    campo(2, txtNote, QStringLiteral("Note"), 0);
    for (std::size_t n : {3u, 4u}) {
        DatoScheda& password = campo(n, n == 3 ? txtPwd1 : txtPwd2,
                                     n == 3 ? QStringLiteral("Password Archivio") : QStringLiteral("Ridigita password"), 50);
        password.OpzioneChiave = true;
        password.setOpzionePassword(true);
    }
    // Enter in the confirmation box presses OK.
    aDati[4]->FuocoInvio = qoExplorerBar1->ButtonOK();
    // The code and the passwords are checked as their boxes are left.
    for (const std::uint8_t n : {0, 3, 4})
        qoExplorerBar1->ImpostaValidate(n);
}

void frmNuovo::SchedaModificata(DatiScheda&, bool& lModificata)
{
    // Always reports the card as unmodified.
    lModificata = false;
}

bool frmNuovo::Esistente(const QString& cSigla)
{
    // An archive exists when its folder under folder 4 (for example the folder ABC/ for code ABC)
    // resolves a "Protocollo.mdb"; an empty result means there is none.
    if (fileArchivio::Risolvi(qoSistema::Percorso(4) + cSigla + QLatin1Char('/'), QStringLiteral("Protocollo.mdb"))
            .isEmpty())
        return false;
    qoSistema::Messaggio(QStringLiteral("È già stato creato un archivio protocollo con sigla ") + cSigla +
                             QLatin1Char('.'),
                         48, windowTitle());
    return true;
}

void frmNuovo::SchedaValidate(DatiScheda&, bool& Annulla, std::uint8_t& nControllo)
{
    // nControllo 255 runs every check, as on OK; any other value checks only the box of that slot.
    // An existing code cancels, but the password checks still run.
    if ((nControllo == 0 || nControllo == 255) && Esistente(txtSigla->text().trimmed()))
        Annulla = true;
    if (nControllo == 3 || nControllo == 255) {
        const qsizetype lunghezza = txtPwd1->text().size();
        // A length of 1 to 5 is refused, for example "abc"; an empty password is not refused here.
        if (lunghezza >= 1 && lunghezza <= 5) {
            Annulla = true;
            qoSistema::Messaggio(QStringLiteral("La password deve essere almeno 6 caratteri!"), 16,
                                 QStringLiteral("Password"));
            txtPwd1->setFocus();
            // Returning skips the confirmation check, so one refusal shows one message.
            return;
        }
    }
    // The two boxes must match exactly, case included.
    if ((nControllo == 4 || nControllo == 255) && txtPwd2->text() != txtPwd1->text()) {
        Annulla = true;
        qoSistema::Messaggio(QStringLiteral("La password di conferma non coincide!"), 16,
                             QStringLiteral("Conferma Password"));
        txtPwd2->setFocus();
    }
}

void frmNuovo::SchedaConferma(DatiScheda&, std::int32_t&)
{
    const QString sigla = txtSigla->text().trimmed();
    // Another window or workstation may have made it since the card was checked.
    if (Esistente(sigla))
        return;
    // Folder 5 is saved here and put back on both outcomes, whatever Crea leaves in it after
    // opening the new database through folder 5.
    const QString cartella5 = qoSistema::Percorso(5);
    // The snapshot is taken before anything is created.
    const Creazione creazione(qoSistema::Percorso(4) + sigla + QLatin1Char('/'));
    if (Crea(sigla)) {
        qoSistema::Percorso(5, cartella5);
        qoSistema::Messaggio(QStringLiteral("Archivio protocollo ") + sigla + QStringLiteral(" - ") +
                                 txtDenominazione->text() + QStringLiteral(" creato con successo!"),
                             64, windowTitle());
        return;
    }
    // Only a failed run removes files.
    creazione.Annulla();
    qoSistema::Percorso(5, cartella5);
    qoSistema::Messaggio(
        QStringLiteral("Creazione archivio protocollo NON effettuata: errore durante la creazione dei dati!"), 16,
        windowTitle());
}

bool frmNuovo::Crea(const QString& cSigla)
{
    using namespace qoGestioneTabelle;
    try {
        Verifica(mDittaInLinea::CreaArchivio(cSigla));
        Verifica(ApriDatabase(5, mStruttureMDB::kMdbProtocollo, kNuovo, {}, false));
        {
            // The braces end the Configurazione table's guard before its database is closed below.
            GuardiaTabella tabella(QStringLiteral("tabConfigurazione"));
            Verifica(ApriTabella(kNuovo, QStringLiteral("SELECT * FROM Configurazione"), tabella.alias(), true));
            db::Recordset& rs = colTabelle(tabella.alias());
            // If a row is already there, the creation is aborted instead of overwriting it.
            Verifica(rs.isEOF()); // a new archive has no row yet
            NuovoRecordTabella(tabella.alias());
            rs.setValue(QStringLiteral("Sigla"), cSigla);
            rs.setValue(QStringLiteral("Descrizione"), txtDenominazione->text());
            rs.setValue(QStringLiteral("Note"), txtNote->toPlainText());
            rs.setValue(QStringLiteral("PwdGestore"), txtPwd1->text());
            AggiornaRecordTabella(tabella.alias());
        }
        // The database is closed before the catalogue row is written, so a catalogue failure
        // leaves nothing open for Annulla to close.
        ChiudiDatabase(kNuovo);
        GuardiaTabella tabella(QStringLiteral("rsElenco"));
        Verifica(ApriTabella(QStringLiteral("dbCatalogoProtocolli"), QStringLiteral("SELECT * FROM ElencoProtocolli"),
                             tabella.alias()));
        NuovoRecordTabella(tabella.alias());
        db::Recordset& rs = colTabelle(tabella.alias());
        rs.setValue(QStringLiteral("Codice"), cSigla);
        rs.setValue(QStringLiteral("Descrizione"), txtDenominazione->text());
        // Chiave is the denomination passed through SoloAlfanumerici.
        rs.setValue(QStringLiteral("Chiave"), qoGestioneStringhe::SoloAlfanumerici(txtDenominazione->text(), true));
        AggiornaRecordTabella(tabella.alias());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
