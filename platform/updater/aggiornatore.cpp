#include "platform/updater/aggiornatore.h"

#include "platform/settings/registry.h"
#include "platform/updater/coda.h"
#include "platform/updater/firma.h"
#include "platform/zip/qozip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace aggiornamento {
namespace {

fs::path percorso(const QString& testo)
{
    return fs::path(QFile::encodeName(testo).toStdString());
}

QString senzaBarra(QString cartella)
{
    while (cartella.size() > 1 && cartella.endsWith(QLatin1Char('/')))
        cartella.chop(1);
    return cartella;
}

struct Installazione {
    QString nome;
    QString cartella;   // the program folder, without a final "/"
    QString eseguibile; // ProgrammaExe
    QString versione;   // ProgrammaVersione, 12 digits
    QString pacchetto;
    QString chiave;
};

// Why an install stopped; empty while it goes on.
using Motivo = QString;

Motivo verificaCopia(const Installazione& installazione, const QString& copia, const QString& firma)
{
    if (!QFile::copy(installazione.pacchetto, copia) || !QFile::copy(installazione.pacchetto + QStringLiteral(".sig"), firma))
        return QStringLiteral("pacchetto di aggiornamento non leggibile");
    if (!PacchettoFirmato(copia, firma, installazione.chiave))
        return QStringLiteral("firma del pacchetto non valida");
    if (!PacchettoPiuRecente(copia, installazione.versione))
        return QStringLiteral("il pacchetto non contiene una versione più recente");
    return {};
}

Motivo preparaNuova(const Installazione& installazione, const QString& copia, const QString& nuova)
{
    const QString relativo = QDir(installazione.cartella).relativeFilePath(installazione.eseguibile);
    if (relativo.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relativo))
        return QStringLiteral("il programma non si trova nella sua cartella");
    std::error_code errore;
    fs::remove_all(percorso(nuova), errore);
    fs::copy(percorso(installazione.cartella), percorso(nuova), fs::copy_options::recursive | fs::copy_options::copy_symlinks, errore);
    if (errore)
        return QStringLiteral("copia della cartella del programma non riuscita (%1)").arg(QString::fromStdString(errore.message()));
    QOZip zip;
    zip.Archivio = copia;
    zip.CartellaDestinazione = nuova;
    zip.OpzioneCartelle = true;
    zip.OpzioneEstrazione = true;
    zip.OpzionePermessi = true;
    if (!zip.Apri() || !zip.Estrai())
        return QStringLiteral("pacchetto non valido (%1)").arg(zip.Errori().value(0));
    // The copy of the old folder already holds the program: only an entry of the package proves
    // that the package brings it where it belongs.
    bool programmaNelPacchetto = false;
    for (int voce = 1; voce <= zip.NumeroVoci() && !programmaNelPacchetto; ++voce)
        programmaNelPacchetto = zip.NomeVoce(voce) == relativo;
    if (!programmaNelPacchetto)
        return QStringLiteral("il pacchetto non contiene il programma %1").arg(relativo);
    if (!QFileInfo(nuova + QLatin1Char('/') + relativo).isExecutable())
        return QStringLiteral("il programma manca nella nuova versione");
    return {};
}

// Puts the folder `nuova` in the place of `cartella`, and the old `cartella` at `precedente`
// (an older one there is removed). With renameat2(RENAME_EXCHANGE) the folder is never missing and
// an older `precedente` goes only after the exchange; where the file system cannot exchange, two
// renames, the first undone when the second fails. False: `cartella` is as before.
bool SostituisciCartella(const QString& cartella, const QString& nuova, const QString& precedente)
{
    std::error_code errore;
    const QByteArray a = QFile::encodeName(cartella), b = QFile::encodeName(nuova), c = QFile::encodeName(precedente);
    // The older kept folder goes only once the exchange has been made.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0) {
        fs::remove_all(percorso(precedente), errore);
        std::rename(b.constData(), c.constData());
        return true;
    }
    fs::remove_all(percorso(precedente), errore);
    if (std::rename(a.constData(), c.constData()) != 0)
        return false;
    if (std::rename(b.constData(), a.constData()) != 0) {
        std::rename(c.constData(), a.constData());
        return false;
    }
    return true;
}

Motivo installa(const Installazione& installazione)
{
    QTemporaryDir privata;
    if (!privata.isValid())
        return QStringLiteral("cartella temporanea non disponibile");
    const QString copia = privata.filePath(QStringLiteral("pacchetto"));
    const QString firma = privata.filePath(QStringLiteral("pacchetto.sig"));
    if (Motivo motivo = verificaCopia(installazione, copia, firma); !motivo.isEmpty())
        return motivo;

    const QFileInfo cartella(installazione.cartella);
    const QString base = cartella.absolutePath() + QStringLiteral("/.") + cartella.fileName();
    const QString nuova = base + QStringLiteral(".nuova");
    const QString precedente = base + QStringLiteral(".precedente");
    Motivo motivo = preparaNuova(installazione, copia, nuova);
    if (motivo.isEmpty() && !SostituisciCartella(installazione.cartella, nuova, precedente))
        motivo = QStringLiteral("sostituzione della cartella del programma non riuscita");
    std::error_code errore;
    fs::remove_all(percorso(nuova), errore);
    return motivo;
}

void avvia(const Installazione& installazione)
{
    QProcess::startDetached(installazione.eseguibile, {}, installazione.cartella);
}

} // namespace

QString CartellaTempProgramma(const QString& cProgramma)
{
    return QDir::tempPath() + QStringLiteral("/%1-%2/").arg(cProgramma.toLower()).arg(::getuid());
}

int EseguiAggiornatore(const QStringList& argomenti, int attesaMs)
{
    static const QRegularExpression comando(QStringLiteral("^/UPDATE:([A-Za-z0-9_]+);$"));
    const QRegularExpressionMatch corrispondenza = argomenti.size() == 1 ? comando.match(argomenti.first()) : QRegularExpressionMatch();
    if (!corrispondenza.hasMatch())
        return 1;

    Installazione installazione;
    installazione.nome = corrispondenza.captured(1);
    QORegistry registro(QStringLiteral("Software\\Tavolent\\") + installazione.nome);
    installazione.cartella = senzaBarra(registro.Valore(QStringLiteral("ProgrammaPath")));
    installazione.eseguibile = registro.Valore(QStringLiteral("ProgrammaExe"));
    installazione.versione = registro.Valore(QStringLiteral("ProgrammaVersione"));
    QString archivi = registro.Valore(QStringLiteral("ArchiviPath"));
    if (!archivi.isEmpty() && !archivi.endsWith(QLatin1Char('/')))
        archivi += QLatin1Char('/');
    installazione.pacchetto = archivi + QStringLiteral("Update/") + installazione.nome + QStringLiteral(".MSI");
    installazione.chiave = ChiaveAggiornamenti(installazione.nome);

    const auto registraFallimento = [&](const QString& motivo) {
        registro.ScriviValore(QStringLiteral("EsitoAggiornamento"), motivo);
        registro.ScriviValore(QStringLiteral("AggiornamentoScartato"), QString::fromLatin1(LeggiFirma(installazione.pacchetto + QStringLiteral(".sig"))));
    };
    if (installazione.cartella.isEmpty() || installazione.eseguibile.isEmpty() || archivi.isEmpty()) {
        registraFallimento(QStringLiteral("dati del programma mancanti"));
        return 1;
    }

    QLockFile blocco(CartellaTempProgramma(installazione.nome) + QStringLiteral("QO-") + installazione.nome + QStringLiteral(".EXEC"));
    // The program holds the lock for its whole run: only its process going away releases it.
    blocco.setStaleLockTime(0);
    if (!blocco.tryLock(attesaMs)) {
        registro.ScriviValore(QStringLiteral("EsitoAggiornamento"), QStringLiteral("il programma non si è chiuso in tempo"));
        return 1;
    }
    // Marked before the install: the program, started again, tells by its own version whether the
    // package took its place, and never hands the same package over a second time.
    registro.ScriviValore(QStringLiteral("AggiornamentoTentato"),
        QString::fromLatin1(LeggiFirma(installazione.pacchetto + QStringLiteral(".sig"))));
    const Motivo motivo = installa(installazione);
    if (!motivo.isEmpty())
        registraFallimento(motivo);
    blocco.unlock();
    avvia(installazione);
    return motivo.isEmpty() ? 0 : 1;
}

} // namespace aggiornamento
