#include "register/filearchiviato.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <optional>
#include <system_error>

#include <unistd.h>

namespace {

constexpr qint64 kBlocco = 1 << 16;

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

} // namespace

FileArchiviato::FileArchiviato(const QString& sorgente, const QString& cartella)
    : m_cartella(cartella)
{
    const QString nome = QFileInfo(sorgente).fileName();
    QFile origine(sorgente);
    if (!QFileInfo(sorgente).isFile() || !origine.open(QIODevice::ReadOnly))
        Fallisci(QStringLiteral("il file %1 non esiste o non è leggibile").arg(nome));

    QTemporaryFile copia(cartella + QStringLiteral("~pelvora-XXXXXX.tmp"));
    copia.setAutoRemove(false);
    if (!copia.open())
        Fallisci(QStringLiteral("impossibile scrivere nella cartella degli allegati %1").arg(cartella));
    m_temporaneo = copia.fileName();

    const std::optional<Impronta> letta = Leggi(origine, &copia);
    if (!letta || !copia.flush() || ::fsync(copia.handle()) != 0)
        Fallisci(QStringLiteral("copia del file %1 non riuscita").arg(nome));
    copia.close();

    QFile verifica(m_temporaneo);
    if (!verifica.open(QIODevice::ReadOnly) || Leggi(verifica) != letta)
        Fallisci(QStringLiteral("la copia di %1 non corrisponde all'originale").arg(nome));
}

FileArchiviato::~FileArchiviato()
{
    if (!m_temporaneo.isEmpty())
        QFile::remove(m_temporaneo);
}

void FileArchiviato::Rinomina(const QString& nome)
{
    std::error_code errore;
    std::filesystem::rename(m_temporaneo.toStdString(), (m_cartella + nome).toStdString(), errore);
    if (errore)
        Fallisci(QStringLiteral("impossibile archiviare il file come %1").arg(nome));
    m_temporaneo.clear();
}

FileTemporanei::~FileTemporanei()
{
    for (const QString& file : m_file)
        QFile::remove(file);
}
