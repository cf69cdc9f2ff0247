// Another workstation on a shared data folder, for the tests of restores and backups that meet the
// work of others. The first argument says what it does:
//
//     blocca <folder> <file> condiviso|esclusivo    holds that lock (as a workstation that has an
//                                                   archive in line holds its use) until a line
//                                                   arrives on its input;
//     cede <folder> <file>                          holds that lock exclusive (as another
//                                                   workstation's swap holds the one of the archives
//                                                   folder) until another open of the file, a try
//                                                   that found it held, is closed; then lets it go
//                                                   and prints "ceduta";
//     ripristina <data folder> <package> [<point>]  restores the package;
//     copia <data folder> <destination> <code> [<point>]  backs up archive <code>;
//     avvio                                         makes its temporary folder as the program's
//                                                   start does;
//     documenti <archive folder>                    stores and deletes documents of the archive,
//                                                   one for each line "archivia <id> <file>" or
//                                                   "elimina <id>" until "fine", through the save
//                                                   module as the register card does.
//
// It prints "pronta" once it holds the lock or its work begins; "punto <point>" when the work
// reaches the test point named (then it waits for a line on its input); "domanda <text>" for each
// question, which it answers with the line it reads next (riprova, ignora or interrompi);
// "messaggio <text>" for any other message; "fine <result>" at its end. A store or deletion is tried
// first without waiting for the archive's write lock: while another holds it, it prints "occupata"
// and tries again, waiting as a save does; then it prints "fatto <cause of failure>". Its temporary
// folder is TMPDIR, which must be its own.
#include "tests/maintenance/scelta_pacchetto.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/sistema.h"
#include "maintenance/archivioinlinea.h"
#include "maintenance/backuprestore.h"
#include "platform/backup/qobackup.h"
#include "platform/db/connection.h"
#include "platform/files/filesystem.h"
#include "platform/db/recordset.h"
#include "platform/files/bloccouso.h"
#include "platform/settings/registry.h"
#include "register/salvataggio.h"

#include <QApplication>
#include <QFile>

#include <climits>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

void Scrivi(const QString& riga)
{
    std::puts(QString(riga).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).toUtf8().constData());
    std::fflush(stdout);
}

std::string Leggi()
{
    std::string riga;
    std::getline(std::cin, riga);
    return riga;
}

std::uint8_t Risposta(const qoSistema::RisposteMessaggio::Mostrato& messaggio)
{
    if (messaggio.codice != 50) {
        Scrivi(QStringLiteral("messaggio ") + messaggio.testo);
        return qoSistema::kOK;
    }
    Scrivi(QStringLiteral("domanda ") + messaggio.testo);
    const std::string risposta = Leggi();
    if (risposta == "riprova")
        return qoSistema::kRiprova;
    return risposta == "ignora" ? qoSistema::kIgnora : qoSistema::kInterrompi;
}

// The data folder with its catalogue open, as the program has it after start.
void ApriDati(const QString& dati)
{
    QORegistry::ImpostaArchivio(QDir::tempPath() + QStringLiteral("/Pelvora.ini"));
    qoSistema::Percorso(2, dati);
    qoSistema::Percorso(11, dati);
    qoSistema::Percorso(4, dati + QStringLiteral("DIT/"));
    qoGestioneTabelle::ApriDatabase(11, mStruttureMDB::kMdbCatalogo, QStringLiteral("dbCatalogoProtocolli"));
    // No archive in line here.
    manutenzione::ArchivioInLinea::Installa(
        {[] { return QString(); }, [] { return QString(); }, [] {}, [](const QString&, const QString&) {}});
}

void PuntoDiProva(const QString& atteso)
{
    mBackupRestore::ImpostaPuntoDiProva([atteso](const QString& punto) {
        if (punto != atteso)
            return;
        Scrivi(QStringLiteral("punto ") + punto);
        Leggi();
    });
}

// Stores and deletes documents of the archive in `cartella` (ending in "/") as its input asks.
void Documenti(const QString& cartella)
{
    auto archivio = db::Connection::open(cartella + QStringLiteral("Protocollo.mdb"), qoGestioneTabelle::PasswordDatabase());
    const QString allegati = cartella + QStringLiteral("Allegati/");
    Scrivi(QStringLiteral("pronta"));
    for (std::string riga = Leggi(); std::cin && riga != "fine"; riga = Leggi()) {
        const QStringList parti = QString::fromStdString(riga).split(u' ');
        const std::int32_t id = parti.value(1).toInt();
        const auto esegui = [&] {
            if (parti.at(0) == u"archivia")
                return salvataggioProtocollo::ArchiviaDocumento(archivio, id, parti.value(2), QStringLiteral(".txt"),
                                                                allegati);
            const QString estensione =
                db::Recordset::open(archivio, QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {id})
                    .value(0)
                    .toString();
            const QString documento = allegati + salvataggioProtocollo::LeggiFileVoce(archivio, id).radice;
            return salvataggioProtocollo::EliminaDocumento(archivio, id,
                                                           {estensione, QOFileSystem::IdentitaFile(documento)},
                                                           allegati)
                .causa;
        };
        archivio.setBusyTimeout(0);
        QString causa = esegui();
        archivio.setBusyTimeout(db::Connection::defaultBusyTimeoutMs);
        if (causa.startsWith(QStringLiteral("l'archivio è in uso"))) {
            Scrivi(QStringLiteral("occupata"));
            causa = esegui();
        }
        Scrivi(QStringLiteral("fatto ") + causa);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication applicazione(argc, argv);
    const QStringList argomenti = applicazione.arguments().mid(1);
    const QString modo = argomenti.value(0);
    if (modo == u"blocca" && argomenti.size() == 4) {
        BloccoUso blocco;
        const bool esclusivo = argomenti.at(3) == u"esclusivo";
        if (!blocco.Prendi(argomenti.at(1), esclusivo ? BloccoUso::Modo::Esclusivo : BloccoUso::Modo::Condiviso,
                           argomenti.at(2)))
            return 1;
        Scrivi(QStringLiteral("pronta"));
        Leggi();
        return 0;
    }
    if (modo == u"cede" && argomenti.size() == 3) {
        BloccoUso blocco;
        const int avvisi = ::inotify_init1(IN_CLOEXEC);
        if (avvisi < 0 || !blocco.Prendi(argomenti.at(1), BloccoUso::Modo::Esclusivo, argomenti.at(2))
            || ::inotify_add_watch(avvisi, QFile::encodeName(argomenti.at(1) + argomenti.at(2)).constData(),
                                   IN_CLOSE_WRITE) < 0)
            return 1;
        Scrivi(QStringLiteral("pronta"));
        alignas(inotify_event) char avviso[sizeof(inotify_event) + NAME_MAX + 1];
        if (::read(avvisi, avviso, sizeof avviso) <= 0)
            return 1;
        blocco.Rilascia();
        Scrivi(QStringLiteral("ceduta"));
        return 0;
    }
    if (modo == u"avvio" && argomenti.size() == 1) {
        qoVersioni::CartellaTemp();
        Scrivi(QStringLiteral("fine"));
        return 0;
    }
    if (modo == u"documenti" && argomenti.size() == 2) {
        Documenti(argomenti.at(1));
        return 0;
    }
    const bool ripristina = modo == u"ripristina" && (argomenti.size() == 3 || argomenti.size() == 4);
    const bool copia = modo == u"copia" && (argomenti.size() == 4 || argomenti.size() == 5);
    if (!ripristina && !copia)
        return 2;
    ApriDati(argomenti.at(1));
    qoSistema::RisposteMessaggio risposte(&Risposta);
    PuntoDiProva(argomenti.value(ripristina ? 3 : 4));
    Scrivi(QStringLiteral("pronta"));
    if (ripristina) {
        QOBackup::ImpostaScelta(std::make_shared<SceltaPacchetto>(argomenti.at(2)));
        mBackupRestore::EseguiRipristino();
        Scrivi(QStringLiteral("fine"));
    } else {
        const bool fatta = mBackupRestore::EseguiCopiaSicurezza(QStringLiteral("Backup Archivio Protocollo"),
                                                                argomenti.at(2), {}, {{argomenti.at(3), {}}}, nullptr);
        Scrivi(fatta ? QStringLiteral("fine copiata") : QStringLiteral("fine non copiata"));
    }
    qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbCatalogoProtocolli"));
    return 0;
}
