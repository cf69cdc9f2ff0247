#include "core/sostituzionearchivio.h"

#include "core/percorsi.h"
#include "platform/files/bloccouso.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace sostituzioneArchivio {
namespace {

const QString kSegno = QStringLiteral(".ripristino");
const QString kBlocco = QStringLiteral(".ripristino.uso");
// More steps than any swap takes: a step that reports success without changing anything cannot
// keep the loop going.
constexpr int kPassiMassimi = 12;

Scambio g_scambio = nullptr;

bool ScambioReale(const QByteArray& primo, const QByteArray& secondo)
{
    return ::renameat2(AT_FDCWD, primo.constData(), AT_FDCWD, secondo.constData(), RENAME_EXCHANGE) == 0;
}

struct Nomi
{
    explicit Nomi(const QString& codice)
        : archivi(qoSistema::Percorso(4)),
          archivio(archivi + codice),
          copia(archivio + QStringLiteral(".BAK")),
          ricostruzione(archivi + QStringLiteral("__") + codice),
          nuovo(archivi + u'.' + codice + QStringLiteral(".NUOVO")),
          vecchio(archivi + u'.' + codice + QStringLiteral(".VECCHIO")),
          elimina(archivi + u'.' + codice + QStringLiteral(".ELIMINA"))
    {
    }
    QString archivi, archivio, copia, ricostruzione, nuovo, vecchio, elimina;
};

// Names are looked at without following links: a link is never taken for a folder.
bool Esiste(const QString& percorso)
{
    struct stat informazioni {};
    return ::lstat(QFile::encodeName(percorso).constData(), &informazioni) == 0;
}

bool Cartella(const QString& percorso)
{
    struct stat informazioni {};
    return ::lstat(QFile::encodeName(percorso).constData(), &informazioni) == 0 && S_ISDIR(informazioni.st_mode);
}

bool Segnata(const QString& cartella)
{
    return Esiste(cartella + u'/' + kSegno);
}

bool Rinomina(const QString& da, const QString& a)
{
    return std::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) == 0;
}

void Rimuovi(const QString& percorso)
{
    std::error_code ignorato; // remove_all removes links, never what they point to
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(percorso).toStdString()), ignorato);
}

// The older kept copy goes under a name that no step reads, so that a deletion cut off halfway
// is never taken for a copy.
bool EliminaVecchio(const Nomi& nomi)
{
    Rimuovi(nomi.elimina);
    Rimuovi(Rinomina(nomi.vecchio, nomi.elimina) ? nomi.elimina : nomi.vecchio);
    return !Esiste(nomi.vecchio);
}

enum class Passo
{
    Nessuno,        // nothing is half done
    Bloccato,       // names in a state no swap leaves: nothing is touched
    AccantonaCopia, // "<code>.BAK" -> ".<code>.VECCHIO"
    Scambia,        // "<code>" <-> ".<code>.NUOVO"; without an exchange, "<code>" -> "<code>.BAK"
    Insedia,        // ".<code>.NUOVO" -> "<code>"
    ConservaCopia,  // ".<code>.NUOVO", the replaced archive, -> "<code>.BAK"
    RiprendiCopia,  // ".<code>.VECCHIO" -> "<code>.BAK", with no archive and no copy left
    EliminaVecchio,
    TogliSegno,     // the mark of the rebuilt folder, from "<code>"
};

// The next step toward the settled state, read from the names alone. The rebuilt folder keeps its
// mark until it stands as "<code>", so after an exchange ".<code>.NUOVO" without a mark is the
// replaced archive.
Passo Prossimo(const Nomi& nomi)
{
    if (Cartella(nomi.nuovo)) {
        if (!Segnata(nomi.nuovo))
            return Esiste(nomi.copia) ? Passo::Bloccato : Passo::ConservaCopia;
        if (!Cartella(nomi.archivio))
            return Passo::Insedia;
        // A mark left in the archive by an earlier swap would follow it into ".<code>.NUOVO".
        if (Segnata(nomi.archivio))
            return Passo::TogliSegno;
        // No swap leaves a copy beside ".<code>.VECCHIO" while the rebuilt folder waits: which of
        // the two is older cannot be told, so neither is touched.
        if (Esiste(nomi.copia))
            return Esiste(nomi.vecchio) ? Passo::Bloccato : Passo::AccantonaCopia;
        return Passo::Scambia;
    }
    if (Esiste(nomi.vecchio))
        return Cartella(nomi.archivio) || Esiste(nomi.copia) ? Passo::EliminaVecchio : Passo::RiprendiCopia;
    if (Cartella(nomi.archivio) && Segnata(nomi.archivio))
        return Passo::TogliSegno;
    return Passo::Nessuno;
}

// What a swap has done before the archive's place was taken, to be put back if it fails.
struct Ritorno
{
    std::vector<std::pair<QString, QString>> rinominati; // (from, to), in order
    bool insediato = false;
};

// Makes one step. False when it could not be made.
bool Esegui(Passo passo, const Nomi& nomi, Ritorno& ritorno)
{
    const auto rinomina = [&](const QString& da, const QString& a) {
        if (!Rinomina(da, a))
            return false;
        ritorno.rinominati.emplace_back(da, a);
        return true;
    };
    switch (passo) {
    case Passo::Nessuno:
    case Passo::Bloccato:
        return false;
    case Passo::AccantonaCopia:
        return rinomina(nomi.copia, nomi.vecchio);
    case Passo::Scambia:
        if ((g_scambio ? g_scambio : ScambioReale)(QFile::encodeName(nomi.archivio), QFile::encodeName(nomi.nuovo))) {
            ritorno.insediato = true;
            return true;
        }
        return rinomina(nomi.archivio, nomi.copia);
    case Passo::Insedia:
        if (!Rinomina(nomi.nuovo, nomi.archivio))
            return false;
        ritorno.insediato = true;
        return true;
    case Passo::ConservaCopia:
        return Rinomina(nomi.nuovo, nomi.copia);
    case Passo::RiprendiCopia:
        return Rinomina(nomi.vecchio, nomi.copia);
    case Passo::EliminaVecchio:
        return EliminaVecchio(nomi);
    case Passo::TogliSegno:
        return QFile::remove(nomi.archivio + u'/' + kSegno);
    }
    return false;
}

// Steps until nothing is half done. False at the first step that fails or is blocked.
bool Avanza(const Nomi& nomi, Ritorno& ritorno)
{
    for (int n = 0; n < kPassiMassimi; ++n) {
        const Passo passo = Prossimo(nomi);
        if (passo == Passo::Nessuno) {
            Rimuovi(nomi.elimina);
            return true;
        }
        if (!Esegui(passo, nomi, ritorno))
            return false;
    }
    return false;
}

bool Blocca(BloccoUso& blocco, const Nomi& nomi)
{
    return !nomi.archivi.isEmpty() && blocco.Prendi(nomi.archivi, BloccoUso::Modo::Esclusivo, kBlocco);
}

} // namespace

bool Completa(const QString& cCodice)
{
    const Nomi nomi(cCodice);
    if (nomi.archivi.isEmpty())
        return true;
    // The usual case, an archive that no swap touched, takes no lock.
    if (Prossimo(nomi) == Passo::Nessuno && !Esiste(nomi.elimina))
        return true;
    BloccoUso blocco;
    Ritorno ritorno;
    return Blocca(blocco, nomi) && Avanza(nomi, ritorno);
}

bool Sostituisci(const QString& cCodice)
{
    const Nomi nomi(cCodice);
    BloccoUso blocco;
    Ritorno precedente;
    if (!Blocca(blocco, nomi) || !Avanza(nomi, precedente) || !Cartella(nomi.ricostruzione))
        return false;
    {
        QFile segno(nomi.ricostruzione + u'/' + kSegno);
        if (!segno.open(QIODevice::WriteOnly))
            return false;
    }
    if (!Rinomina(nomi.ricostruzione, nomi.nuovo))
        return false;
    Ritorno ritorno;
    if (Avanza(nomi, ritorno) || ritorno.insediato)
        return true; // once the archive's place is taken, what is left is finished by the next Completa
    for (auto passo = ritorno.rinominati.crbegin(); passo != ritorno.rinominati.crend(); ++passo)
        Rinomina(passo->second, passo->first);
    Rinomina(nomi.nuovo, nomi.ricostruzione);
    return false;
}

void ImpostaScambio(Scambio scambio)
{
    g_scambio = scambio;
}

} // namespace sostituzioneArchivio
