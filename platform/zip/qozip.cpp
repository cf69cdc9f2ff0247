/*
 * Opens a zip archive with libzip and extracts the chosen entries into CartellaDestinazione; when
 * none has been chosen, all are extracted. Apri must run first: it resets errors and selection and
 * sizes m_selezionate to the entry count, which also bounds the 1-based indices of NomeVoce,
 * CommentoVoce and Seleziona. Estrai checks declared sizes against the limits and free space, then
 * passes each entry to estraiVoce, which checks its name and builds folders, and to scriviFile,
 * which streams the data into a temporary file renamed into place. Messages gather in m_errori,
 * and a failing entry does not stop the rest.
 */
#include "platform/zip/qozip.h"

#include "platform/zip/entry_name.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path)
{
    // encodeName gives the bytes the file system expects for the name.
    return fs::path(QFile::encodeName(path).toStdString());
}

bool isLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // A Unix entry keeps its st_mode in the upper 16 bits of the external attributes. Attributes
    // that cannot be read count as no link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The permission bits a Unix system stored with the entry, within 0755; nullopt for entries of
// other systems or without bits.
std::optional<mode_t> unixPermissions(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return std::nullopt;
    // Masking with 0755 drops setuid, setgid, sticky and group/other write bits. For example,
    // 04777 becomes 0755 and 0644 stays 0644.
    const mode_t mode = (attributes >> 16) & 0755u;
    return mode == 0 ? std::nullopt : std::optional<mode_t>(mode);
}

// Walks `folders` below `base`, creating what is missing. Fails when a component exists as
// anything but a real folder: following a link there could lead outside the target.
bool ensureFolders(QString& path, const QStringList& folders)
{
    for (const QString& folder : folders) {
        // path grows in place, so the caller continues from the deepest folder.
        path += QLatin1Char('/') + folder;
        std::error_code error;
        // symlink_status does not follow links, so a link standing at a component is seen as a
        // link and refused.
        const fs::file_status status = fs::symlink_status(toPath(path), error);
        if (status.type() == fs::file_type::not_found) {
            if (!fs::create_directory(toPath(path), error))
                return false;
        } else if (status.type() != fs::file_type::directory) {
            return false;
        }
    }
    return true;
}

} // namespace

QOZip::QOZip() = default;
QOZip::~QOZip() = default;

bool QOZip::Apri()
{
    // Apri starts from a clean state, so a failed reopen leaves NumeroVoci at 0 and every index
    // out of range.
    m_errori.clear();
    m_selezionate.clear();
    m_selezioneFatta = false;
    QString motivo;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening.
    m_archivio = platform::openZipArchive(Archivio, ZIP_RDONLY | ZIP_CHECKCONS, motivo);
    if (!m_archivio) {
        m_errori << QStringLiteral("%1: archivio non leggibile (%2)").arg(Archivio, motivo);
        return false;
    }
    m_selezionate.assign(static_cast<size_t>(zip_get_num_entries(m_archivio.get(), 0)), false);
    return true;
}

int QOZip::NumeroVoci() const
{
    return static_cast<int>(m_selezionate.size());
}

QString QOZip::NomeVoce(int n) const
{
    if (n < 1 || n > NumeroVoci())
        return {};
    // Index n maps to libzip's 0-based n - 1. ZIP_FL_ENC_GUESS returns the name converted to
    // UTF-8.
    return QString::fromUtf8(zip_get_name(m_archivio.get(), static_cast<zip_uint64_t>(n - 1), ZIP_FL_ENC_GUESS));
}

QString QOZip::CommentoVoce(int n) const
{
    if (n < 1 || n > NumeroVoci())
        return {};
    zip_uint32_t length = 0;
    const char* text = zip_file_get_comment(m_archivio.get(), static_cast<zip_uint64_t>(n - 1), &length, ZIP_FL_ENC_GUESS);
    // The comment is read with its explicit length, not up to a terminating zero.
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString();
}

QString QOZip::Commento() const
{
    if (!m_archivio)
        return {};
    int length = 0;
    const char* text = zip_get_archive_comment(m_archivio.get(), &length, ZIP_FL_ENC_GUESS);
    return text ? QString::fromUtf8(text, length) : QString();
}

void QOZip::Seleziona(int n, bool selezionata)
{
    if (n < 1 || n > NumeroVoci())
        return;
    m_selezionate[static_cast<size_t>(n - 1)] = selezionata;
    // After any call, only entries marked true are extracted. For example, a single Seleziona(3,
    // false) leaves nothing to extract.
    m_selezioneFatta = true;
}

bool QOZip::Estrai()
{
    m_errori.clear();
    if (!m_archivio) {
        m_errori << QStringLiteral("nessun archivio aperto");
        return false;
    }
    if (!QDir().mkpath(CartellaDestinazione)) {
        m_errori << QStringLiteral("%1: cartella di destinazione non creata").arg(CartellaDestinazione);
        return false;
    }
    // Limits are checked before anything is written, so a refused archive leaves the target
    // untouched.
    if (!entroILimiti())
        return false;
    bool riuscita = true;
    QSet<QString> scritti;  // without folders: the files already given a place
    for (size_t i = 0; i < m_selezionate.size(); ++i) {
        if (m_selezioneFatta && !m_selezionate[i])
            continue;
        const QString nome = NomeVoce(static_cast<int>(i) + 1);
        // Without folders every file lands directly in the target. For "a/x.txt" and "b/x.txt",
        // the second is refused rather than overwrite the first.
        if (!OpzioneCartelle && !nome.endsWith(QLatin1Char('/'))) {
            const QString file = nome.section(QLatin1Char('/'), -1);
            if (scritti.contains(file)) {
                m_errori << QStringLiteral("%1: un'altra voce ha lo stesso nome di file").arg(nome);
                riuscita = false;
                continue;
            }
            scritti.insert(file);
        }
        // A failed entry marks the result false but extraction goes on.
        if (!estraiVoce(i, nome))
            riuscita = false;
    }
    return riuscita;
}

bool QOZip::entroILimiti()
{
    zip_uint64_t totale = 0;
    for (size_t i = 0; i < m_selezionate.size(); ++i) {
        zip_stat_t stato;
        // Unselected entries and entries without a known size are left out of the total.
        if ((m_selezioneFatta && !m_selezionate[i]) || zip_stat_index(m_archivio.get(), i, 0, &stato) != 0 ||
            !(stato.valid & ZIP_STAT_SIZE))
            continue;
        // Each entry's data are bounded by the size it declares, and larger entries are refused
        // (see scriviFile).
        if (stato.size <= zip_uint64_t(DimensioneMassimaVoce))
            totale += stato.size;
    }
    if (totale > zip_uint64_t(DimensioneMassimaTotale)) {
        m_errori << QStringLiteral("%1: contenuto troppo grande (%2 byte)").arg(Archivio).arg(totale);
        return false;
    }
    const QStorageInfo disco(CartellaDestinazione);
    // A negative free-space figure is taken as 0. The space check is skipped when the volume
    // cannot be queried.
    if (disco.isValid() && totale > zip_uint64_t(std::max<qint64>(disco.bytesAvailable(), 0))) {
        m_errori << QStringLiteral("%1: spazio insufficiente (%2 byte necessari, %3 liberi)")
                        .arg(CartellaDestinazione)
                        .arg(totale)
                        .arg(disco.bytesAvailable());
        return false;
    }
    return true;
}

bool QOZip::estraiVoce(zip_uint64_t index, const QString& nome)
{
    const std::optional<QStringList> parti = platform::safeEntryPath(nome);
    // Links are refused whatever their name, since writing one could redirect later entries.
    if (!parti || isLink(m_archivio.get(), index)) {
        m_errori << QStringLiteral("%1: nome di voce non ammesso").arg(nome);
        return false;
    }
    QString percorso = CartellaDestinazione;
    // A folder entry creates its folders only with OpzioneCartelle; otherwise it is done with
    // nothing written.
    if (nome.endsWith(QLatin1Char('/'))) {
        if (OpzioneCartelle && !ensureFolders(percorso, *parti)) {
            m_errori << QStringLiteral("%1: cartella non creata").arg(nome);
            return false;
        }
        return true;
    }
    // Only the parent folders are built here; the last component is the file itself.
    if (OpzioneCartelle && !ensureFolders(percorso, parti->mid(0, parti->size() - 1))) {
        m_errori << QStringLiteral("%1: cartella non creata").arg(nome);
        return false;
    }
    percorso += QLatin1Char('/') + parti->last();

    std::error_code error;
    const fs::file_status esistente = fs::symlink_status(toPath(percorso), error);
    if (esistente.type() == fs::file_type::directory) {
        m_errori << QStringLiteral("%1: al suo posto c'è una cartella").arg(nome);
        return false;
    }
    // An existing file or link is kept, and counted as success, unless OpzioneEstrazione allows
    // replacing it.
    if (esistente.type() != fs::file_type::not_found && !OpzioneEstrazione)
        return true;
    return scriviFile(index, nome, percorso);
}

// Writes the entry to a fresh file beside its place and renames it over the old one, so a link
// that stands at the place is replaced, never followed, and a broken entry leaves no half file.
bool QOZip::scriviFile(zip_uint64_t index, const QString& nome, const QString& percorso)
{
    zip_stat_t stato;
    if (zip_stat_index(m_archivio.get(), index, 0, &stato) != 0) {
        m_errori << QStringLiteral("%1: %2").arg(nome, platform::zipErrorText(m_archivio.get()));
        return false;
    }
    // The per-entry limit is enforced again here, against the size libzip reports.
    if (stato.size > static_cast<zip_uint64_t>(DimensioneMassimaVoce)) {
        m_errori << QStringLiteral("%1: voce troppo grande (%2 byte)").arg(nome).arg(stato.size);
        return false;
    }
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> voce(zip_fopen_index(m_archivio.get(), index, 0), &zip_fclose);
    if (!voce) {
        m_errori << QStringLiteral("%1: %2").arg(nome, platform::zipErrorText(m_archivio.get()));
        return false;
    }

    const QString temporaneo = QStringLiteral("%1.%2.part").arg(percorso).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QFile file(temporaneo);
    // NewOnly fails when the temporary name already exists, so no existing file or link is ever
    // opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_errori << QStringLiteral("%1: %2").arg(nome, file.errorString());
        return false;
    }
    QString problema;
    char blocco[64 * 1024];
    zip_uint64_t scritti = 0;
    for (;;) {
        const zip_int64_t letti = zip_fread(voce.get(), blocco, sizeof blocco);
        if (letti < 0) {
            problema = QString::fromUtf8(zip_error_strerror(zip_file_get_error(voce.get())));
            break;
        }
        if (letti == 0)
            break;
        scritti += static_cast<zip_uint64_t>(letti);
        // Reading stops as soon as the data exceed the declared size, so the temporary file never
        // grows past it.
        if (scritti > stato.size) {
            problema = QStringLiteral("dati più lunghi della dimensione dichiarata");
            break;
        }
        if (file.write(blocco, letti) != letti) {
            problema = file.errorString();
            break;
        }
    }
    // Fewer bytes than declared also count as a broken entry.
    if (problema.isEmpty() && scritti != stato.size)
        problema = QStringLiteral("dati incompleti");
    if (problema.isEmpty() && !file.flush())
        problema = file.errorString();
    if (problema.isEmpty())
        file.setFileTime(QDateTime::fromSecsSinceEpoch(stato.mtime), QFileDevice::FileModificationTime);
    if (problema.isEmpty() && OpzionePermessi) {
        // fchmod acts on the open handle, not on a path that could have been swapped.
        if (const auto permessi = unixPermissions(m_archivio.get(), index); permessi && ::fchmod(file.handle(), *permessi) != 0)
            problema = QString::fromLocal8Bit(std::strerror(errno));
    }
    file.close();

    std::error_code error;
    if (problema.isEmpty()) {
        // fs::rename replaces a file or link standing at percorso without following it.
        fs::rename(toPath(temporaneo), toPath(percorso), error);
        if (error)
            problema = QString::fromStdString(error.message());
    }
    if (!problema.isEmpty()) {
        // On any problem the temporary file is removed, so no half-written file remains.
        fs::remove(toPath(temporaneo), error);
        m_errori << QStringLiteral("%1: %2").arg(nome, problema);
        return false;
    }
    return true;
}
