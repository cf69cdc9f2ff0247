#include "platform/files/bloccouso.h"

#include "platform/files/filesystem.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A folder renamed between the open and the lock leaves the lock on a file that no longer stands
// under the name asked for: the lock then guards nothing and is taken again. Bounded, since each
// round needs another rename to fail.
constexpr int kTentativi = 16;

} // namespace

BloccoUso::~BloccoUso()
{
    Rilascia();
}

bool BloccoUso::Prendi(const QString& cartella, Modo modo, const QString& nomeFile)
{
    Rilascia();
    const QByteArray percorso = QFile::encodeName(cartella + nomeFile);
    for (int tentativo = 0; tentativo < kTentativi; ++tentativo) {
        // O_NOFOLLOW: a link planted in the archive folder never redirects the marker.
        const int fd = ::open(percorso.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            m_motivo = qt_error_string(errno);
            return false;
        }
        struct flock blocco {};
        blocco.l_type = modo == Modo::Esclusivo ? F_WRLCK : F_RDLCK;
        blocco.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &blocco) != 0) {
            const int errore = errno;
            ::close(fd);
            if (errore == EINVAL || errore == ENOLCK || errore == ENOSYS || errore == EOPNOTSUPP) {
                m_senzaSupporto = true;
                return true;
            }
            return false;
        }
        if (QOFileSystem::StessoFile(fd, QFile::decodeName(percorso))) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void BloccoUso::Rilascia()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_senzaSupporto = false;
    m_motivo.clear();
}
