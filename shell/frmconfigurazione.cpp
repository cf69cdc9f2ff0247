/*
 * Edits the configuration row of the archive in line and keeps the catalogue's description of that
 * archive in step. InizializzaInput binds the seven fields and enables OK only for the
 * administrator. SchedaCarica fills the fields from the archive's Configurazione row and stages
 * the logo. SchedaModificata and PrimaDellaChiusura decide whether closing the window asks to
 * save. SchedaConferma saves through Salva, which writes both rows under two transactions and
 * moves the staged logo into the archive folder only after both commits.
 */
#include "shell/frmconfigurazione.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "framework/finestrafissa.h"
#include "framework/sqlelenco.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/filedialogs.h"
#include "shell/dittainlinea.h"
#include "shell/mainmodulo.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>

#include <stdexcept>

namespace {

const QString kTitolo = QStringLiteral("Configurazione");
const QString kProtocollo = QStringLiteral("dbProtocollo");
const QString kCatalogo = QStringLiteral("dbCatalogoProtocolli");
const QString kSql = QStringLiteral("SELECT * FROM Configurazione");
const QString kFileLogo = QStringLiteral("LOGO.IMG");

// Returns the user kind from the global data, or 255 when none is stored. Kind 255 counts as
// neither administrator, operator nor guest: OK stays disabled and no banner is set.
int TipoUtente()
{
    const auto& dati = mDittaInLinea::colDatiGlobali();
    return dati.Contiene(QStringLiteral("TipoUtente")) ? dati.Item(QStringLiteral("TipoUtente")).toInt() : 255;
}

// The staging copy of the logo, shared by the load, the choice of a picture and the save.
QString CopiaLogo() { return qoVersioni::CartellaTemp() + QStringLiteral("LOGO.TMP"); }
QString CartellaArchivio() { return qoSistema::Percorso(5); }

// A failed step of the save, with the reason the user reads.
[[noreturn]] void Fallisce(const char* motivo)
{
    // Thrown inside Salva's try, so the catch there removes the side copy of the logo and
    // SchedaConferma shows this reason after "Configurazione NON salvata: ".
    throw std::runtime_error(motivo);
}

} // namespace

frmConfigurazione::frmConfigurazione(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmConfigurazione"));
    setWindowTitle(kTitolo);
    finestre::FinestraFissa(*this, QSize(680, 460));

    auto* scheda = new QGroupBox(kTitolo, this);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", 0);
    auto* griglia = new QGridLayout(scheda);
    lblVisualizza = new QLabel(scheda);
    lblVisualizza->setAlignment(Qt::AlignCenter);
    QFont grassetto = lblVisualizza->font();
    grassetto.setBold(true);
    lblVisualizza->setFont(grassetto);
    griglia->addWidget(lblVisualizza, 0, 0, 1, 2);
    lblSigla = new QLabel(scheda);
    lblSigla->setFrameShape(QFrame::Box);
    txtDescrizione = new QLineEdit(scheda);
    txtNote = new QTextEdit(scheda);
    txtNote->setAcceptRichText(false);
    txtNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPrefisso1 = new QLineEdit(scheda);
    txtPrefisso2 = new QLineEdit(scheda);
    txtSuffisso1 = new QLineEdit(scheda);
    txtSuffisso2 = new QLineEdit(scheda);
    // The second prefix and suffix are hidden, yet they are still bound as card fields, loaded and
    // written back by Salva with the others.
    txtPrefisso2->hide();
    txtSuffisso2->hide();
    griglia->addWidget(new QLabel(QStringLiteral("Sigla archivio"), scheda), 1, 0);
    griglia->addWidget(lblSigla, 2, 0);
    griglia->addWidget(new QLabel(QStringLiteral("Descrizione archivio"), scheda), 3, 0, 1, 2);
    griglia->addWidget(txtDescrizione, 4, 0, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Note"), scheda), 5, 0, 1, 2);
    griglia->addWidget(txtNote, 6, 0, 1, 2);
    auto* linea = new QFrame(scheda);
    linea->setFrameShape(QFrame::HLine);
    griglia->addWidget(linea, 7, 0, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Prefisso opzionale"), scheda), 8, 0);
    griglia->addWidget(new QLabel(QStringLiteral("Suffisso opzionale"), scheda), 8, 1);
    griglia->addWidget(txtPrefisso1, 9, 0);
    griglia->addWidget(txtSuffisso1, 9, 1);

    auto* logo = new QGroupBox(QStringLiteral("Logo intestazione"), this);
    logo->setObjectName(QStringLiteral("corInput"));
    logo->setProperty("index", 1);
    auto* grigliaLogo = new QGridLayout(logo);
    auto* spiegazione = new QLabel(QStringLiteral("Questa opzione, se attivata, permette di includere un logo nei documenti"), logo);
    spiegazione->setFont(grassetto);
    spiegazione->setWordWrap(true);
    chkLogo = new QCheckBox(QStringLiteral("Logo documenti"), logo);
    imgLogo = new QLabel(logo);
    imgLogo->setFrameShape(QFrame::Box);
    imgLogo->setScaledContents(true);
    imgLogo->setFixedSize(240, 160);
    cmdLogo = new QPushButton(QStringLiteral("&Cambia"), logo);
    grigliaLogo->addWidget(spiegazione, 0, 0, 1, 2);
    grigliaLogo->addWidget(chkLogo, 1, 0, 1, 2);
    grigliaLogo->addWidget(imgLogo, 2, 0);
    grigliaLogo->addWidget(cmdLogo, 2, 1, Qt::AlignTop);
    grigliaLogo->setRowStretch(3, 1);
    // The picture and its Cambia button follow the check box at every toggle, including the
    // toggles SchedaCarica makes.
    connect(chkLogo, &QCheckBox::toggled, this, [this] { MostraLogo(); });
    connect(cmdLogo, &QPushButton::clicked, this, [this] { cmdLogo_Click(); });

    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

void frmConfigurazione::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    cDatabase.clear(); // the card reads and writes through "dbProtocollo"
    nInput = kTotaleCampi;
}

void frmConfigurazione::InizializzaInput(DatiScheda& aDati)
{
    // One row per Campo, in enum order: the row index is the field index, so this table and the
    // enum must list the fields in the same order.
    const struct
    {
        QWidget* controllo;
        const char* descrizione;
        int lunghezza; // 0: no limit
    } campi[kTotaleCampi] = {
        {txtDescrizione, "Descrizione protocollo", 50},
        {txtPrefisso1, "Prefisso 1", 10},
        {txtPrefisso2, "Prefisso 2", 10},
        {txtSuffisso1, "Suffisso 1", 10},
        {txtSuffisso2, "Suffisso 2", 10},
        {chkLogo, "Seleziona logo", 0},
        {txtNote, "Note", 0},
    };
    for (std::uint8_t i = 0; i < kTotaleCampi; ++i) {
        DatoScheda& dato = *aDati[i];
        dato.setControllo(campi[i].controllo);
        dato.Descrizione = QString::fromUtf8(campi[i].descrizione);
        // A length of 0 leaves the field without a limit, as for the check box and the notes.
        if (campi[i].lunghezza > 0)
            dato.setLunghezza(campi[i].lunghezza);
    }
    aDati[kDescrizione]->Obbligatorio = true;
    // Only TipoUtente 0 gets an enabled OK; SchedaModificata later tests this same button.
    qoExplorerBar1->ButtonOK()->setEnabled(TipoUtente() == 0);
}

void frmConfigurazione::SchedaCarica(DatiScheda& aDati, std::int32_t& /*IDRecord*/, QString& /*cIntestazione*/,
                                     std::uint8_t& /*nScheda*/)
{
    // Both are reset before the row is read, so a missing row or a database error leaves the logo
    // off and marked unchanged.
    m_logoCambiato = false;
    chkLogo->setChecked(false);
    {
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabConfigurazione"));
        // A database error while reading leaves the fields as they were; the logo staging below
        // still runs.
        try {
            if (qoGestioneTabelle::ApriTabella(kProtocollo, kSql, tabella.alias())) {
                const db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
                if (!rs.isEOF()) {
                    lblSigla->setText(rs.value(QStringLiteral("Sigla")).toString());
                    const std::pair<Campo, const char*> colonne[] = {{kDescrizione, "DESCRIZIONE"}, {kNote, "NOTE"},
                        {kPrefisso1, "Prefisso1"}, {kPrefisso2, "Prefisso2"}, {kSuffisso1, "Suffisso1"},
                        {kSuffisso2, "Suffisso2"}};
                    for (const auto& [campo, colonna] : colonne)
                        aDati[campo]->setValore(rs.value(QString::fromLatin1(colonna)).toString());
                    chkLogo->setChecked(rs.value(QStringLiteral("Logo")).toBool());
                }
            }
        } catch (const db::Error&) {
        }
    }
    // The archive's own logo wins over the program's default one.
    const QString copia = CopiaLogo();
    // The old staging copy goes first, so an earlier card's logo is never shown for an archive
    // that has none.
    QFile::remove(copia);
    // Both sources are tried in order, and each one found replaces the staging copy, so the
    // archive's file, copied last, is the one kept. With neither source there is no staging copy
    // and the picture is empty.
    for (const QString& origine : {MainModulo::CartellaProgramma() + kFileLogo, CartellaArchivio() + kFileLogo})
        if (QFile::exists(origine)) {
            QFile::remove(copia);
            QFile::copy(origine, copia);
        }
    imgLogo->setPixmap(QPixmap(copia));
    MostraLogo();
}

void frmConfigurazione::MostraLogo()
{
    imgLogo->setVisible(chkLogo->isChecked());
    cmdLogo->setVisible(chkLogo->isChecked());
}

void frmConfigurazione::cmdLogo_Click()
{
    DialogoApriFile dialogo;
    dialogo.Proprietario = this;
    dialogo.InitDir = QDir::homePath();
    dialogo.Filter = QStringLiteral("Immagini (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif");
    const QString scelto = dialogo.ShowOpen();
    if (scelto.isEmpty())
        return;
    // Only a picture becomes the logo.
    const QPixmap immagine(scelto);
    if (immagine.isNull())
        return;
    const QString copia = CopiaLogo();
    // The picture is first copied under a side name, so a failed copy leaves the previous staging
    // copy untouched.
    const QString nuova = copia + QStringLiteral(".nuovo");
    QFile::remove(nuova);
    if (!QFile::copy(scelto, nuova))
        return;
    QFile::remove(copia);
    if (!QFile::rename(nuova, copia))
        return;
    imgLogo->setPixmap(immagine);
    // Marks the card modified for SchedaModificata even though no field changed.
    m_logoCambiato = true;
}

void frmConfigurazione::SchedaVisualizza(DatiScheda& /*aDati*/, std::int32_t& /*nTipo*/, std::uint8_t& /*nScheda*/)
{
    const QString nonModificabili = QStringLiteral("\r\n**** DATI NON MODIFICABILI ****");
    switch (TipoUtente()) {
    case 0:
        lblVisualizza->clear();
        break;
    case 1:
        lblVisualizza->setText(QStringLiteral("UTENTE: OPERATORE") + nonModificabili);
        break;
    case 2:
        lblVisualizza->setText(QStringLiteral("UTENTE: OSPITE") + nonModificabili);
        break;
    // Any other kind, 255 included, leaves the label as it was.
    default:
        break;
    }
}

void frmConfigurazione::SchedaModificata(DatiScheda& /*aDati*/, bool& lModificata)
{
    // A new logo changes no field; only the administrator has something to save.
    lModificata = (lModificata || m_logoCambiato) && TipoUtente() == 0 && qoExplorerBar1->ButtonOK()->isEnabled();
}

void frmConfigurazione::PrimaDellaChiusura(bool /*daUtente*/)
{
    // The task panel refuses a close while OK is disabled; SchedaModificata keeps the operator's
    // and the guest's close without the question.
    qoExplorerBar1->ButtonOK()->setEnabled(true);
}

void frmConfigurazione::SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/)
{
    if (TipoUtente() != 0)
        return; // only the administrator saves
    try {
        Salva();
    } catch (const std::exception& errore) {
        // ConfermaFallita is set, and the reason from Fallisce or from the database follows the
        // fixed prefix.
        qoExplorerBar1->ConfermaFallita = true;
        qoSistema::Messaggio(QStringLiteral("Configurazione NON salvata: ") + QString::fromUtf8(errore.what()), 16, kTitolo);
    }
}

void frmConfigurazione::Salva()
{
    // The values are read once, before any database work, so the archive row, the catalogue row
    // and the global data all get the same description and logo flag.
    const QString descrizione = txtDescrizione->text();
    const bool logo = chkLogo->isChecked();
    const QString copia = CopiaLogo();
    const QString destinazione = CartellaArchivio() + kFileLogo;
    const QString nuova = destinazione + QStringLiteral(".nuovo");
    // Whether a staging copy exists decides if the archive's LOGO.IMG is replaced; without one,
    // the stored file stays as it is, even when the check box is on.
    const bool conLogo = QFile::exists(copia);
    try {
        // Conferma on either transaction is reached only when every step below succeeded; any
        // throw skips both.
        qoGestioneTabelle::GuardiaTransazione archivio(kProtocollo);
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabConfigurazione"));
        if (!qoGestioneTabelle::ApriTabella(kProtocollo, kSql, tabella.alias()))
            Fallisce("la configurazione dell'archivio non si può leggere.");
        db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
        if (rs.isEOF())
            Fallisce("l'archivio non ha la riga di configurazione.");
        rs.setValue(QStringLiteral("DESCRIZIONE"), descrizione);
        rs.setValue(QStringLiteral("NOTE"), txtNote->toPlainText());
        rs.setValue(QStringLiteral("Prefisso1"), txtPrefisso1->text());
        rs.setValue(QStringLiteral("Prefisso2"), txtPrefisso2->text());
        rs.setValue(QStringLiteral("Suffisso1"), txtSuffisso1->text());
        rs.setValue(QStringLiteral("Suffisso2"), txtSuffisso2->text());
        rs.setValue(QStringLiteral("Logo"), logo);
        qoGestioneTabelle::AggiornaRecordTabella(tabella.alias());

        // The catalogue row is found by the code in line. It gets the same description and a
        // Chiave built from it by qoGestioneStringhe::SoloAlfanumerici.
        qoGestioneTabelle::GuardiaTransazione catalogo(kCatalogo);
        qoGestioneTabelle::GuardiaTabella elenco(QStringLiteral("rsElenco"));
        if (!qoGestioneTabelle::ApriTabella(kCatalogo,
                QStringLiteral("SELECT * FROM ElencoProtocolli WHERE Codice=") + sqlElenco::Letterale(mDittaInLinea::Codice),
                elenco.alias()))
            Fallisce("il catalogo degli archivi non si può leggere.");
        db::Recordset& voce = qoGestioneTabelle::colTabelle(elenco.alias());
        if (voce.isEOF())
            Fallisce("l'archivio non è presente nel catalogo degli archivi.");
        voce.setValue(QStringLiteral("DESCRIZIONE"), descrizione);
        voce.setValue(QStringLiteral("Chiave"), qoGestioneStringhe::SoloAlfanumerici(descrizione, true));
        qoGestioneTabelle::AggiornaRecordTabella(elenco.alias());

        // The new logo waits beside the old one until both rows are stored.
        QFile::remove(nuova);
        // The side copy is LOGO.IMG.nuovo in the archive folder, so the current logo stays in
        // place until both commits.
        if (conLogo && !QFile::copy(copia, nuova))
            Fallisce("il logo non si può copiare nella cartella dell'archivio.");
        qoGestioneTabelle::ChiudiTabella(tabella.alias());
        qoGestioneTabelle::ChiudiTabella(elenco.alias());
        archivio.Conferma();
        catalogo.Conferma();
    } catch (...) {
        // Any failure removes the side copy and rethrows for SchedaConferma to report; the
        // archive's LOGO.IMG and the staging copy are left untouched.
        QFile::remove(nuova);
        throw;
    }
    // The old LOGO.IMG is removed and the side copy renamed into its place. Then the staging copy
    // is dropped, so the next load stages the archive's logo afresh.
    if (conLogo) {
        QFile::remove(destinazione);
        QFile::rename(nuova, destinazione);
        QFile::remove(copia);
    }
    // The global flag, the description in line and the status bar take the saved values without
    // reopening the archive.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("StampaLogo"), logo);
    mDittaInLinea::Descrizione = descrizione;
    mDittaInLinea::AggiornaBarraStato();
}
