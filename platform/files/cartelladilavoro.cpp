#include "platform/files/cartelladilavoro.h"

#include "platform/files/filesystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kPrefisso = QStringLiteral("~lavoro-");
// A work folder whose lock cannot be tested is taken as abandoned after a day.
constexpr qint64 kEtaAbbandono = 24 * 60 * 60;

} // namespace

CartellaDiLavoro::CartellaDiLavoro(const QString& cartella)
{
    // A cleanup in another process may take a new folder between its creation and its lock, and
    // remove it: another is made.
    for (int tentativo = 0; tentativo < 3 && m_blocco < 0; ++tentativo) {
        QByteArray nome = QFile::encodeName(cartella + kPrefisso + QStringLiteral("XXXXXX"));
        if (!::mkdtemp(nome.data()))
            throw std::system_error(errno, std::generic_category(), "cartella di lavoro in " + cartella.toStdString());
        const int fd = ::open(nome.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Without locks on the file system the cleanup goes by age.
        const bool bloccata = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (bloccata && QOFileSystem::StessoFile(fd, QFile::decodeName(nome))) {
            m_blocco = fd;
            m_percorso = QFile::decodeName(nome) + u'/';
        } else
            ::close(fd);
    }
    if (m_blocco < 0)
        throw std::system_error(EAGAIN, std::generic_category(), "cartella di lavoro in " + cartella.toStdString());
}

CartellaDiLavoro::~CartellaDiLavoro()
{
    // Removed before the lock goes, so that no cleanup finds it half removed.
    QDir(m_percorso).removeRecursively();
    ::close(m_blocco);
}

void CartellaDiLavoro::RimuoviAbbandonate(const QString& cartella)
{
    const QStringList nomi = QDir(cartella).entryList({kPrefisso + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& nome : nomi)
        QOFileSystem::RimuoviSeAbbandonato(cartella + nome, kEtaAbbandono);
}
