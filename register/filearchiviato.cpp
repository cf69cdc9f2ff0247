#include "register/filearchiviato.h"

#include "platform/files/filesystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kBlocco = 1 << 16;
// A temporary copy that cannot be tested for its lock is taken as abandoned after a day.
constexpr qint64 kEtaAbbandono = 24 * 60 * 60;

[[noreturn]] void Fallisci(const QString& testo)
{
    throw FileArchiviato::Errore(testo.toStdString());
}

struct Impronta
{
    QByteArray sha256;
    qint64 dimensione = 0;
    bool operator==(const Impronta&) const = default;
};

// Reads the open file to its end, writing each block to `copia` when given; nullopt when a read or
// a write fails.
std::optional<Impronta> Leggi(QFile& file, QFile* copia = nullptr)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Impronta impronta;
    while (!file.atEnd()) {
        const QByteArray blocco = file.read(kBlocco);
        if (blocco.isEmpty() && file.error() != QFileDevice::NoError)
            return std::nullopt;
        if (copia && copia->write(blocco) != blocco.size())
            return std::nullopt;
        hash.addData(blocco);
        impronta.dimensione += blocco.size();
    }
    impronta.sha256 = hash.result();
    return impronta;
}

// The mode of a new file under the user's umask, which the stored files take: on a data folder
// shared by several accounts the other workstations must be able to open them. The umask is read
// without changing it where the system tells it, since other threads may be creating files.
mode_t ModoNuovoFile()
{
    QFile stato(QStringLiteral("/proc/self/status"));
    if (stato.open(QIODevice::ReadOnly))
        for (QByteArray riga = stato.readLine(); !riga.isEmpty(); riga = stato.readLine())
            if (riga.startsWith("Umask:")) {
                bool valido = false;
                const uint maschera = riga.mid(6).trimmed().toUInt(&valido, 8);
                if (valido)
                    return static_cast<mode_t>(0666 & ~maschera);
            }
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    return static_cast<mode_t>(0666 & ~maschera);
}

} // namespace

FileArchiviato::FileArchiviato(const QString& sorgente, const QString& cartella)
    : m_cartella(cartella)
{
    try {
        Copia(sorgente);
    } catch (const Errore&) {
        Rilascia();
        throw;
    }
}

void FileArchiviato::Copia(const QString& sorgente)
{
    const QString nome = QFileInfo(sorgente).fileName();
    QFile origine(sorgente);
    if (!QFileInfo(sorgente).isFile() || !origine.open(QIODevice::ReadOnly))
        Fallisci(QStringLiteral("il file %1 non esiste o non è leggibile").arg(nome));

    // A cleaner may take a copy between its creation and its lock, and remove it: another is made.
    std::unique_ptr<QTemporaryFile> copia;
    for (int tentativo = 0; m_blocco < 0; ++tentativo) {
        copia = std::make_unique<QTemporaryFile>(m_cartella + QOFileSystem::kModelloCopiaTemporanea);
        copia->setAutoRemove(false);
        if (tentativo == 3 || !copia->open())
            Fallisci(QStringLiteral("impossibile scrivere nella cartella degli allegati %1").arg(m_cartella));
        m_temporaneo = copia->fileName();
        m_blocco = ::open(QFile::encodeName(m_temporaneo).constData(), O_RDONLY | O_CLOEXEC);
        if (m_blocco >= 0) {
            ::flock(m_blocco, LOCK_EX); // without locks on the file system the cleaner goes by age
            if (QOFileSystem::StessoFile(m_blocco, m_temporaneo))
                break;
        }
        m_temporaneo.clear();
        if (m_blocco >= 0)
            ::close(m_blocco);
        m_blocco = -1;
    }

    const std::optional<Impronta> letta = Leggi(origine, copia.get());
    if (!letta || !copia->flush() || ::fchmod(copia->handle(), ModoNuovoFile()) != 0 || ::fsync(copia->handle()) != 0)
        Fallisci(QStringLiteral("copia del file %1 non riuscita").arg(nome));
    copia->close();

    QFile verifica(m_temporaneo);
    if (!verifica.open(QIODevice::ReadOnly) || Leggi(verifica) != letta)
        Fallisci(QStringLiteral("la copia di %1 non corrisponde all'originale").arg(nome));
}

FileArchiviato::~FileArchiviato()
{
    Rilascia();
}

void FileArchiviato::Rilascia() noexcept
{
    if (!m_temporaneo.isEmpty())
        QFile::remove(m_temporaneo);
    if (m_blocco >= 0)
        ::close(m_blocco);
    m_blocco = -1;
}

void FileArchiviato::Rinomina(const QString& nome)
{
    if (!QOFileSystem::RinominaSenzaSostituire(m_temporaneo, m_cartella + nome))
        Fallisci(QStringLiteral("impossibile archiviare il file come %1").arg(nome));
    m_temporaneo.clear();
}

void FileArchiviato::PulisciTemporanei(const QString& cartella, const QStringList& nomi)
{
    for (const QString& nome : nomi)
        if (QOFileSystem::CopiaTemporanea(nome))
            QOFileSystem::RimuoviSeAbbandonato(QDir(cartella).filePath(nome), kEtaAbbandono);
}

FileTemporanei::~FileTemporanei()
{
    for (const QString& file : m_file)
        QFile::remove(file);
}
