#include "shell/percorsoarchivi.h"

#include "core/attesa.h"
#include "core/cataloghi.h"
#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/percorsi.h"
#include "platform/db/compaction.h"
#include "platform/files/filesystem.h"
#include "platform/settings/registry.h"
#include "platform/zip/qozip.h"
#include "shell/account.h"
#include "shell/dittainlinea.h"
#include "shell/frmlocalizzazionearchivi.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"
#include "shell/uscita.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace {

const QString kChiaveProgramma = QStringLiteral("Software\\Tavolent\\Pelvora");
const QString kArchiviPath = QStringLiteral("ArchiviPath");
const QString kCatalogo = QStringLiteral("CatalogoProtocolli.mdb");
const QString kPacchettoDemo = QStringLiteral("PelvoraDatiDemo.ovl");
// The staging folder of a new structure, inside the data folder: its name starts with "." so that
// the catalogue rebuild never takes it for an archive.
const QString kPreparazione = QStringLiteral(".preparazione/");

std::function<void(int)> g_passo;

void passo(int nPasso)
{
    if (g_passo)
        g_passo(nPasso);
}

shell::ServiziPercorso serviziPredefiniti()
{
    shell::ServiziPercorso servizi;
    servizi.ChiudiArchivio = mDittaInLinea::ChiudiArchivio;
    servizi.AggiornaBarraStato = mDittaInLinea::AggiornaBarraStato;
    servizi.ChiudiProgramma = [] { MainModulo::ChiudiProgramma(true); };
    servizi.ConfiguraAccount = MainModulo::ConfiguraAccount;
    servizi.AccessoUtente = MainModulo::AccessoUtente;
    servizi.MostraUtente = MainModulo::MostraUtente;
    return servizi;
}

// Asks for the data folder through the program's hook, so that whoever filled it is the one asked.
void chiediCartellaDati()
{
    if (const auto& localizza = MainModulo::Agganci().LocalizzaArchivi)
        localizza(true);
    else
        MainModulo::LocalizzaArchivi(true);
}

bool catalogoPresente(const QString& cCartella)
{
    return !cCartella.isEmpty() && !QOFileSystem::RisolviFile(cCartella, kCatalogo).isEmpty();
}

// D cut before its last "Pelvora" (exact case), or the parent of D when it holds none.
QString cartellaSupporto(const QString& d)
{
    const qsizetype p = d.lastIndexOf(QStringLiteral("Pelvora"));
    QString radice = p >= 0 ? d.left(p) : QFileInfo(QDir::cleanPath(d)).path();
    if (!radice.endsWith(u'/'))
        radice += u'/';
    return radice + QStringLiteral("Supporto/");
}

// The wait window of the set-up, owned by the main window when there is one.
class Attesa
{
public:
    Attesa()
        : m_finestra(new frmAttesa(frmMain::Istanza()))
    {
        testo(QStringLiteral("Attendere prego, configurazione in corso..."));
    }
    ~Attesa() { delete m_finestra; }
    Attesa(const Attesa&) = delete;
    Attesa& operator=(const Attesa&) = delete;
    void testo(const QString& cMessaggio)
    {
        if (!m_finestra)
            return;
        m_finestra->Msg(cMessaggio, false, 2);
        m_finestra->show();
        QCoreApplication::processEvents();
    }
    void chiudi()
    {
        delete m_finestra;
    }

private:
    QPointer<frmAttesa> m_finestra;
};

// Every subkey of the program's key goes (the per-user settings); its own values stay.
void eliminaSottochiavi()
{
    const std::optional<QStringList> sottochiavi = QORegistry(kChiaveProgramma).ElencaSottochiavi();
    if (!sottochiavi)
        return;
    for (const QString& nome : *sottochiavi)
        QORegistry(kChiaveProgramma + u'\\' + nome).EliminaChiave();
}

// Moves each archive folder of the unpacked package into "DIT/" when no folder of that name is there
// (an existing archive is never touched), copied under the installation's key when it differs.
void spostaArchiviDemo(const QString& cPreparazione, const QString& cArchivi)
{
    const QString chiave = qoGestioneTabelle::PasswordDatabase();
    const QDir demo(cPreparazione + QStringLiteral("DIT/"));
    for (const QString& nome : demo.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo::exists(cArchivi + nome))
            continue;
        const QString cartella = demo.filePath(nome) + u'/';
        if (chiave != qoGestioneTabelle::kPasswordPredefinita) {
            const QString copia = cartella + QStringLiteral("Protocollo.chiave");
            QFile::remove(copia);
            db::compactCopy(cartella + QStringLiteral("Protocollo.mdb"), copia, qoGestioneTabelle::kPasswordPredefinita,
                chiave);
            QFile::remove(cartella + QStringLiteral("Protocollo.mdb"));
            QFile::rename(copia, cartella + QStringLiteral("Protocollo.mdb"));
        }
        QDir().rename(cartella, cArchivi + nome);
    }
}

// The new structure at D, built so that an interruption at any step leaves no catalogue at D and
// the stored place unchanged; a rerun completes the job.
void creaStruttura(const QString& d, Attesa& attesa)
{
    attesa.testo(QStringLiteral("Attendere prego, creazione archivio di prova in corso..."));
    for (const QString& cartella : {d, d + QStringLiteral("Update/"), d + QStringLiteral("DIT/")})
        QOFileSystem::CreaCartella(cartella);
    passo(1);

    const QString preparazione = d + kPreparazione;
    QDir(preparazione).removeRecursively();
    MainModulo::ScompattaDatiDemo(preparazione);
    spostaArchiviDemo(preparazione, d + QStringLiteral("DIT/"));
    passo(2);

    qoSistema::Percorso(2, preparazione);
    qoSistema::Percorso(11, preparazione);
    qoSistema::Percorso(4, d + QStringLiteral("DIT/"));
    mCataloghi::AggiornaCatalogo();
    passo(3);

    eliminaSottochiavi();
    passo(4);
    if (!catalogoPresente(d))
        QFile::rename(preparazione + kCatalogo, d + kCatalogo);
    passo(5);
    QDir(preparazione).removeRecursively();
    passo(6);
}

} // namespace

namespace shell {

ServiziPercorso& ServiziDatiPercorso()
{
    static ServiziPercorso servizi = serviziPredefiniti();
    return servizi;
}

void AzzeraServiziPercorso() { ServiziDatiPercorso() = serviziPredefiniti(); }

void ImpostaPassoStruttura(std::function<void(int nPasso)> nuovo) { g_passo = std::move(nuovo); }

void RegistraPercorsoArchivi()
{
    MainModulo::Agganci().LocalizzaArchivi = [](bool lAvvio) { MainModulo::LocalizzaArchivi(lAvvio); };
}

} // namespace shell

namespace MainModulo {

void LeggiPercorsoArchivi(const QString& cPercorso)
{
    QORegistry registro(kChiaveProgramma);
    if (!cPercorso.isEmpty())
        registro.ScriviValore(kArchiviPath, cPercorso);
    const QString d = registro.Valore(kArchiviPath);

    qoSistema::Percorso(0, CartellaProgramma());
    qoSistema::Percorso(1, CartellaProgramma());
    if (d.isEmpty()) {
        chiediCartellaDati();
        return;
    }
    qoSistema::Percorso(2, d);
    qoSistema::Percorso(11, d);
    qoSistema::Percorso(3, d + QStringLiteral("Update/"));
    qoSistema::Percorso(9, cartellaSupporto(d));
    qoSistema::Percorso(4, d + QStringLiteral("DIT/"));
    if (QOFileSystem::EsisteCartella(d))
        QOFileSystem::CreaCartella(qoSistema::Percorso(9));
    if (!cPercorso.isEmpty()) {
        for (int voce : {2, 3, 4})
            QOFileSystem::CreaCartella(qoSistema::Percorso(voce));
        return;
    }
    if (!catalogoPresente(d))
        chiediCartellaDati();
}

void LocalizzaArchivi(bool lAvvio)
{
    shell::ServiziPercorso& servizi = shell::ServiziDatiPercorso();
    QString cNuovoPercorso;
    bool lCreaStruttura = false;
    // The dialog deletes itself once closed: its answer is taken as it closes.
    auto* finestra = new frmLocalizzazioneArchivi;
    finestra->cPercorsoPrecedente = qoSistema::Percorso(2);
    finestra->cDatabase = QStringLiteral("CatalogoProtocolli.MDB");
    QObject::connect(finestra, &QDialog::finished, [&, finestra] {
        cNuovoPercorso = finestra->cNuovoPercorso;
        lCreaStruttura = finestra->lCreaStruttura;
    });
    finestra->exec();
    if (cNuovoPercorso.isEmpty()) {
        if (lAvvio && servizi.ChiudiProgramma)
            servizi.ChiudiProgramma();
        return;
    }

    Attesa attesa;
    // What an interrupted set-up left behind once its catalogue was in place.
    QDir(cNuovoPercorso + kPreparazione).removeRecursively();
    // The archive in line belongs to the old place: a deletion or a configuration saved later
    // would otherwise touch an archive the catalogue no longer lists.
    if (servizi.ChiudiArchivio)
        servizi.ChiudiArchivio(true, true);
    if (lCreaStruttura) {
        ChiudiCatalogo();
        creaStruttura(cNuovoPercorso, attesa);
    }
    LeggiPercorsoArchivi(cNuovoPercorso);

    bool lTermina = false;
    if (!lAvvio) {
        ChiudiCatalogo();
        QString cartella;
        if (Agganci().VerificaAggiornamento)
            lTermina = Agganci().VerificaAggiornamento(QStringLiteral("Pelvora"), cartella, QStringLiteral("ZW"), false);
        if (!lTermina) {
            if (servizi.AggiornaBarraStato)
                servizi.AggiornaBarraStato();
            ApriCatalogo();
            mStruttureMDB::StrutturaSupporto(mStruttureMDB::kMdbSupporto);
        }
    }
    attesa.chiudi();
    if (servizi.ConfiguraAccount)
        servizi.ConfiguraAccount();
    if (servizi.MostraUtente)
        servizi.MostraUtente(true);
    if (!lAvvio && !lTermina && servizi.AccessoUtente) {
        lTermina = !servizi.AccessoUtente();
        // The panel shown above could not name the user of a session that the new place closed.
        if (!lTermina && servizi.MostraUtente)
            servizi.MostraUtente(true);
    }
    if (lTermina && servizi.ChiudiProgramma)
        servizi.ChiudiProgramma();
}

bool ScompattaDatiDemo(const QString& cPercorso)
{
    QOZip zip;
    zip.Archivio = CartellaProgramma() + kPacchettoDemo;
    zip.CartellaDestinazione = cPercorso;
    zip.OpzioneCartelle = true;
    zip.OpzioneEstrazione = true;
    return zip.Apri() && zip.Estrai();
}

} // namespace MainModulo
