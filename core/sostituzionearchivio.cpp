#include "core/sostituzionearchivio.h"

#include "core/percorsi.h"
#include "platform/files/bloccouso.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace sostituzioneArchivio {
namespace {

const QString kSegno = QStringLiteral(".ripristino");
// Beside the mark, in a rebuilt folder whose swap sets the archive aside as not valid.
const QString kSegnoScarto = QStringLiteral(".nonvalido");
const QString kBlocco = QStringLiteral(".ripristino.uso");
const QString kArchivioInUso = QStringLiteral("Archivio in uso su un'altra postazione");
// More steps than any swap takes: a step that reports success without changing anything cannot
// keep the loop going.
constexpr int kPassiMassimi = 12;
// Another workstation's swap holds the lock of the archives folder for a few renames and the
// deletion of an older kept copy: a swap waits its turn up to this long, trying again after each
// pause.
constexpr std::chrono::milliseconds kAttesaBlocco{10000};
constexpr unsigned long kPausaBloccoMs = 50;
const QString kLasciataAMeta = QStringLiteral(
    "la sostituzione dell'archivio lasciata a metà da un ripristino precedente non può essere completata");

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
          elimina(archivi + u'.' + codice + QStringLiteral(".ELIMINA")),
          nonValido(archivio + QStringLiteral(".NONVALIDO")),
          bloccoRipristino(u'.' + codice + kBlocco)
    {
    }
    QString archivi, archivio, copia, ricostruzione, nuovo, vecchio, elimina, nonValido;
    QString bloccoRipristino; // file name in the archives folder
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

bool Scartante(const QString& cartella)
{
    return Esiste(cartella + u'/' + kSegnoScarto);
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
    Scarta,         // "<code>" -> "<code>.NONVALIDO", for a rebuilt folder that keeps the copy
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
        if (Scartante(nomi.nuovo))
            return Passo::Scarta;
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

// An older "<code>.NONVALIDO" goes the way of an older kept copy before the archive takes its name.
bool Scarta(const Nomi& nomi, const std::function<bool(const QString&, const QString&)>& rinomina)
{
    Rimuovi(nomi.elimina);
    if (Esiste(nomi.nonValido)) {
        if (!Rinomina(nomi.nonValido, nomi.elimina))
            return false;
        Rimuovi(nomi.elimina);
    }
    return rinomina(nomi.archivio, nomi.nonValido);
}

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
    case Passo::Scarta:
        return Scarta(nomi, rinomina);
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
        // The mark goes last: while it stays, the step is made again.
        QFile::remove(nomi.archivio + u'/' + kSegnoScarto);
        return QFile::remove(nomi.archivio + u'/' + kSegno);
    }
    return false;
}

// Steps until nothing is half done. False at the first step that fails or is blocked. No step is
// made while another workstation has the archive folder in line: `uso` is the caller's exclusive
// use of it, when it holds it; otherwise the steps take it for themselves.
bool Avanza(const Nomi& nomi, Ritorno& ritorno, const BloccoUso* uso = nullptr)
{
    BloccoUso proprio;
    for (int n = 0; n < kPassiMassimi; ++n) {
        const Passo passo = Prossimo(nomi);
        if (passo == Passo::Nessuno) {
            Rimuovi(nomi.elimina);
            return true;
        }
        if (Cartella(nomi.archivio) && !(uso && uso->Preso()) && !proprio.Preso()
            && !proprio.Prendi(nomi.archivio + u'/', BloccoUso::Modo::Esclusivo))
            return false;
        if (!Esegui(passo, nomi, ritorno))
            return false;
    }
    return false;
}

bool Blocca(BloccoUso& blocco, const Nomi& nomi)
{
    return !nomi.archivi.isEmpty() && blocco.Prendi(nomi.archivi, BloccoUso::Modo::Esclusivo, kBlocco);
}

// Why the lock file `nome` of `cartella` (as the user knows that folder) could not be opened.
QString FileNonCreato(const QString& nome, const QString& cartella, const BloccoUso& blocco)
{
    return QStringLiteral("il file \"") + nome + QStringLiteral("\" non può essere creato nella ") + cartella
           + QStringLiteral(" (") + blocco.Motivo() + u')';
}

const QString kCartellaArchivi = QStringLiteral("cartella degli archivi");

// Takes `blocco` as Blocca does, waiting for another workstation's swap up to kAttesaBlocco. Empty
// when taken; otherwise why not, for the user.
QString AttendiBlocco(BloccoUso& blocco, const Nomi& nomi)
{
    const QDeadlineTimer scadenza(kAttesaBlocco);
    while (!Blocca(blocco, nomi)) {
        if (!blocco.Motivo().isEmpty())
            return FileNonCreato(kBlocco, kCartellaArchivi, blocco);
        if (nomi.archivi.isEmpty() || scadenza.hasExpired())
            return QStringLiteral("sostituzione di un altro archivio in corso su un'altra postazione");
        QThread::msleep(kPausaBloccoMs);
    }
    return {};
}

// Why the rebuilt folder did not take the archive's place, from the system's `errore` of the step
// that failed.
QString NonInsediato(int errore)
{
    return QStringLiteral("la cartella dell'archivio ricostruito non può prendere il posto dell'archivio (")
           + qt_error_string(errore) + u')';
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

QString Possesso::Prendi(const QString& cCodice)
{
    Rilascia();
    const Nomi nomi(cCodice);
    const auto rifiuto = [this](const QString& causa) {
        Rilascia();
        return causa;
    };
    if (!m_ripristino.Prendi(nomi.archivi, BloccoUso::Modo::Esclusivo, nomi.bloccoRipristino))
        return rifiuto(m_ripristino.Motivo().isEmpty()
                           ? QStringLiteral("ripristino o copia di sicurezza dell'archivio in corso su un'altra postazione")
                           : FileNonCreato(nomi.bloccoRipristino, kCartellaArchivi, m_ripristino));
    if (!Completa(cCodice))
        return rifiuto(kLasciataAMeta);
    if (Cartella(nomi.archivio) && !m_uso.Prendi(nomi.archivio + u'/', BloccoUso::Modo::Esclusivo))
        return rifiuto(m_uso.Motivo().isEmpty()
                           ? kArchivioInUso
                           : FileNonCreato(BloccoUso::kNomeFile, QStringLiteral("cartella dell'archivio"), m_uso));
    m_codice = cCodice;
    return {};
}

void Possesso::Rilascia()
{
    m_uso.Rilascia();
    m_ripristino.Rilascia();
    m_codice.clear();
}

QString Possesso::Sostituisci(Sostituito sostituito)
{
    if (m_codice.isEmpty())
        return QStringLiteral("l'archivio non è riservato al ripristino");
    const Nomi nomi(m_codice);
    BloccoUso blocco;
    if (const QString causa = AttendiBlocco(blocco, nomi); !causa.isEmpty())
        return causa;
    Ritorno precedente;
    if (!Avanza(nomi, precedente, &m_uso))
        return kLasciataAMeta;
    if (!Cartella(nomi.ricostruzione))
        return NonInsediato(ENOENT);
    const auto segna = [&](const QString& nome) {
        QFile segno(nomi.ricostruzione + u'/' + nome);
        return segno.open(QIODevice::WriteOnly);
    };
    // The mark of the swap's kind goes first (a failed swap of the other kind may have left one):
    // the rebuilt folder counts as ready only once marked.
    const QString scarto = nomi.ricostruzione + u'/' + kSegnoScarto;
    if (sostituito == Sostituito::Scartato ? !segna(kSegnoScarto) : Esiste(scarto) && !QFile::remove(scarto))
        return NonInsediato(errno);
    if (!segna(kSegno) || !Rinomina(nomi.ricostruzione, nomi.nuovo))
        return NonInsediato(errno);
    Ritorno ritorno;
    if (Avanza(nomi, ritorno, &m_uso) || ritorno.insediato)
        return {}; // once the archive's place is taken, what is left is finished by the next Completa
    const int errore = errno;
    for (auto passo = ritorno.rinominati.crbegin(); passo != ritorno.rinominati.crend(); ++passo)
        Rinomina(passo->second, passo->first);
    Rinomina(nomi.nuovo, nomi.ricostruzione);
    return NonInsediato(errore);
}

QString PrendiPerCopia(BloccoUso& blocco, const QString& cCodice)
{
    const Nomi nomi(cCodice);
    if (blocco.Prendi(nomi.archivi, BloccoUso::Modo::Condiviso, nomi.bloccoRipristino))
        return {};
    return blocco.Motivo().isEmpty() ? QStringLiteral("ripristino dell'archivio in corso su un'altra postazione")
                                     : FileNonCreato(nomi.bloccoRipristino, kCartellaArchivi, blocco);
}

void ImpostaScambio(Scambio scambio)
{
    g_scambio = scambio;
}

} // namespace sostituzioneArchivio
