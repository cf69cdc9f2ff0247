#include "lookups/archivioricerca.h"

#include "core/database.h"
#include "core/percorsi.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "platform/db/compaction.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

namespace archivioRicerca {
namespace {

const QString kNome = QStringLiteral("Pelvora");
const QString kFile = QStringLiteral("Pelvora.mdb");
const QString kConsegnato = QStringLiteral("_Pelvora.mdb");
const QString kChiave = QStringLiteral("dbRicerca");
const QString kAlias = QStringLiteral("rsRicerca");

QString& CartellaImpostata()
{
    static QString cartella;
    return cartella;
}

// Renames over the target in one step, so that a reader sees the old file or the new one.
bool Sostituisci(const QString& da, const QString& a)
{
    std::error_code errore;
    std::filesystem::rename(QFile::encodeName(da).toStdString(), QFile::encodeName(a).toStdString(), errore);
    return !errore;
}

// A delivered database takes the place of the program folder's one; when any step fails both
// files stay as they were.
void ApplicaConsegna(const QString& cProgramma)
{
    if (qoGestioneStringhe::DirProtetta(cProgramma + kConsegnato, 0).isEmpty())
        return;
    const QString provvisorio = cProgramma + kConsegnato + QStringLiteral(".copia");
    QFile::remove(provvisorio);
    if (QFile::copy(cProgramma + kConsegnato, provvisorio) && Sostituisci(provvisorio, cProgramma + kFile))
        QFile::remove(cProgramma + kConsegnato);
    else
        QFile::remove(provvisorio);
}

// Size and time of change of the program folder's file, as recorded beside the copy it was made from.
QString Impronta(const QFileInfo& file)
{
    return QStringLiteral("%1 %2").arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
}

// Makes the working copy again, under the program's password, when it is missing, when `lForza`
// is set or when the program folder's file is not the one it was made from.
bool PreparaCopia(const QString& cProgramma, bool lForza)
{
    const QFileInfo sorgente(cProgramma + kFile);
    if (!sorgente.isFile())
        return false;
    const QString cartella = CartellaCopia();
    const QString copia = cartella + kFile;
    const QString fileImpronta = copia + QStringLiteral(".origine");
    QFile registrata(fileImpronta);
    if (!lForza && QFile::exists(copia) && registrata.open(QIODevice::ReadOnly)
        && QString::fromUtf8(registrata.readAll()) == Impronta(sorgente))
        return true;
    registrata.close();

    if (!QDir().mkpath(cartella)
        || !QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    const QString nuova = copia + QStringLiteral(".nuova");
    QFile::remove(nuova);
    try {
        db::compactCopy(sorgente.filePath(), nuova, qoGestioneTabelle::kPasswordPredefinita,
            qoGestioneTabelle::PasswordDatabase());
    } catch (const db::Error&) {
        QFile::remove(nuova);
        return false;
    }
    QFile::remove(fileImpronta);
    if (!Sostituisci(nuova, copia))
        return false;
    if (registrata.open(QIODevice::WriteOnly | QIODevice::Truncate))
        registrata.write(Impronta(sorgente).toUtf8());
    return true;
}

bool ApriCopia()
{
    return qoGestioneTabelle::ApriDatabase(0, kNome, kChiave, CartellaCopia());
}

std::optional<QString> Testo(const db::Recordset& righe, const QString& campo)
{
    const QVariant valore = righe.value(campo);
    return valore.isNull() ? std::nullopt : std::optional<QString>(valore.toString());
}

// Closes "dbRicerca" on every way out.
struct GuardiaRicerca {
    GuardiaRicerca() = default;
    GuardiaRicerca(const GuardiaRicerca&) = delete;
    GuardiaRicerca& operator=(const GuardiaRicerca&) = delete;
    ~GuardiaRicerca()
    {
        if (qoGestioneTabelle::DatabaseAperto(kChiave))
            qoGestioneTabelle::ChiudiDatabase(kChiave);
    }
};

} // namespace

QString CartellaCopia()
{
    if (!CartellaImpostata().isEmpty())
        return CartellaImpostata();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Tavolent/Pelvora/Ricerca/");
}

void ImpostaCartellaCopia(const QString& cCartella)
{
    CartellaImpostata() = cCartella;
}

std::optional<QList<paginaRicerca::RigaRisultato>> Cerca(const QString& cTesto)
{
    const QString programma = qoSistema::Percorso(0);
    ApplicaConsegna(programma);
    if (!PreparaCopia(programma, false))
        return std::nullopt;
    GuardiaRicerca database;
    // A copy made under another password than today's opens only once it is made again.
    if (!ApriCopia() && (!PreparaCopia(programma, true) || !ApriCopia()))
        return std::nullopt;
    try {
        qoGestioneTabelle::colDatabase(kChiave).execute(paginaRicerca::SqlPesi(cTesto));
        qoGestioneTabelle::GuardiaTabella tabella(kAlias);
        if (!qoGestioneTabelle::ApriTabella(kChiave, QStringLiteral("Risultati"), tabella.alias()))
            return std::nullopt;
        db::Recordset& righe = qoGestioneTabelle::colTabelle(tabella.alias());
        QList<paginaRicerca::RigaRisultato> risultato;
        for (; !righe.isEOF(); righe.moveNext()) {
            const QVariant scheda = righe.value(QStringLiteral("Scheda"));
            risultato.append({Testo(righe, QStringLiteral("Menu")), Testo(righe, QStringLiteral("NomeForm")),
                Testo(righe, QStringLiteral("NomeScheda")),
                scheda.isNull() ? std::nullopt : std::optional<bool>(scheda.toInt() != 0),
                Testo(righe, QStringLiteral("Titolo"))});
        }
        return risultato;
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

} // namespace archivioRicerca
