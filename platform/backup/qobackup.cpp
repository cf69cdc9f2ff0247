#include "platform/backup/qobackup.h"

#include "platform/backup/windows_wildcard.h"
#include "platform/files/filesystem.h"
#include "platform/zip/qozip.h"
#include "platform/zip/zip_handle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::shared_ptr<platform::PackageChooser>& chooserOverride()
{
    static std::shared_ptr<platform::PackageChooser> chooser;
    return chooser;
}

struct PackedFile {
    QString path;
    QString name;
    QString group;
};

bool hasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The files that `pattern` names, sorted by name; a name without wildcards must exist.
QList<QFileInfo> filesMatching(const QString& pattern)
{
    const QFileInfo pieces(pattern);
    const QString namePattern = pieces.fileName();
    QList<QFileInfo> found;
    for (const QFileInfo& file : QDir(pieces.path()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (platform::matchesWindowsWildcard(namePattern, file.fileName()))
            found << file;
    if (found.isEmpty() && !hasWildcard(namePattern))
        throw QOBackupError(QStringLiteral("File non trovato: %1").arg(pattern).toStdString());
    return found;
}

QByteArray settingsComment(const QOBackup& engine)
{
    const QJsonObject settings{{QStringLiteral("Programma"), engine.Programma},
                               {QStringLiteral("DescrizioneProgramma"), engine.DescrizioneProgramma},
                               {QStringLiteral("Titolo"), engine.Titolo},
                               {QStringLiteral("Versione"), engine.Versione},
                               {QStringLiteral("Commento"), engine.Commento},
                               {QStringLiteral("Modalita"), engine.Modalita}};
    return QJsonDocument(settings).toJson(QJsonDocument::Compact);
}

platform::PackageContents readContents(const QOZip& zip)
{
    const QJsonObject settings = QJsonDocument::fromJson(zip.Commento().toUtf8()).object();
    platform::PackageContents contents;
    contents.program = settings.value(QStringLiteral("Programma")).toString();
    contents.programDescription = settings.value(QStringLiteral("DescrizioneProgramma")).toString();
    contents.title = settings.value(QStringLiteral("Titolo")).toString();
    contents.version = settings.value(QStringLiteral("Versione")).toString();
    contents.comment = settings.value(QStringLiteral("Commento")).toString();
    for (int n = 1; n <= zip.NumeroVoci(); ++n)
        contents.entries.append({zip.NomeVoce(n), zip.CommentoVoce(n)});
    return contents;
}

// The age after which the leftover of a backup whose lock cannot be tested goes.
constexpr qint64 kLeftoverAge = 24 * 60 * 60;

[[noreturn]] void failPackage(const QString& package, const QString& reason, int writeError = 0)
{
    throw QOBackupError(QStringLiteral("Pacchetto %1 non creato: %2").arg(package, reason).toStdString(), writeError);
}

// A backup's names beside the package "<package>": "<package>.<run>.uso", the lock that the backup
// holds while it runs, "<package>.<run>.tmp", the package under construction, and
// "<package>.<run>.tmp.<xxxxxx>", libzip's own temporary while it writes that one. <run> is random.
QRegularExpression runNames(const QString& package)
{
    return QRegularExpression(u'^' + QRegularExpression::escape(QFileInfo(package).fileName())
                              + QStringLiteral(R"(\.([0-9a-z]{1,13})\.(uso|tmp|tmp\.[0-9A-Za-z]{6})$)"));
}

// Removes what backups stopped by a kill or a power cut left beside the package: the names of a run
// whose lock file is gone, or held by nobody. A running backup creates its lock file before any
// other name and removes it after all of them, so names without a lock file are leftovers.
void removeLeftovers(const QString& package)
{
    const QDir folder = QFileInfo(package).dir();
    const QRegularExpression names = runNames(package);
    QHash<QString, QStringList> byRun;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (const QRegularExpressionMatch match = names.match(name); match.hasMatch())
            byRun[match.captured(1)] << folder.filePath(name);
    for (auto run = byRun.cbegin(); run != byRun.cend(); ++run) {
        const QString lock = package + u'.' + run.key() + QStringLiteral(".uso");
        if (QFileInfo::exists(lock) && !QOFileSystem::RimuoviSeAbbandonato(lock, kLeftoverAge))
            continue;
        for (const QString& path : run.value())
            QFile::remove(path);
    }
}

// A package under construction: "<package>.<run>.tmp" beside it, with the run's lock held while
// it lives, and both removed when it goes, unless the package has been put in place. The package
// file is not created here: libzip makes it with the usual permissions.
class TemporaryPackage
{
public:
    explicit TemporaryPackage(const QString& target) : m_package(target)
    {
        // A cleanup in another process may take a lock file between its creation and its lock, and
        // remove it: another run name is drawn.
        for (int attempt = 0; attempt < 3 && m_lock < 0; ++attempt) {
            // From the system's source: processes forked from one parent draw different names.
            m_run = m_package + u'.' + QString::number(QRandomGenerator::system()->generate64(), 36);
            const QByteArray lock = QFile::encodeName(lockPath());
            const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0) {
                const int error = errno;
                if (error == EEXIST)
                    continue;
                failPackage(m_package, qt_error_string(error), error);
            }
            // Without locks on the file system the cleanup goes by age.
            const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
            if (locked && QOFileSystem::StessoFile(fd, lockPath()))
                m_lock = fd;
            else
                ::close(fd);
        }
        if (m_lock < 0)
            failPackage(m_package, QStringLiteral("file di lavoro non creato"));
    }
    TemporaryPackage(const TemporaryPackage&) = delete;
    TemporaryPackage& operator=(const TemporaryPackage&) = delete;
    ~TemporaryPackage()
    {
        if (!m_committed)
            QFile::remove(path());
        QFile::remove(lockPath());
        ::close(m_lock);
    }

    QString path() const { return m_run + QStringLiteral(".tmp"); }

    // On disk first, then under the package's name (replacing the previous package in one step),
    // and the folder on disk with the new name.
    void commit()
    {
        if (const int error = flush(path(), O_RDONLY); error != 0)
            failPackage(m_package, qt_error_string(error), error);
        if (std::rename(QFile::encodeName(path()).constData(), QFile::encodeName(m_package).constData()) != 0) {
            const int error = errno;
            failPackage(m_package, qt_error_string(error), error);
        }
        m_committed = true;
        // A file system that cannot flush a folder keeps its names its own way.
        const int error = flush(QFileInfo(m_package).absolutePath(), O_RDONLY | O_DIRECTORY);
        if (error != 0 && error != EINVAL)
            failPackage(m_package, qt_error_string(error), error);
    }

private:
    QString lockPath() const { return m_run + QStringLiteral(".uso"); }

    // fsync of the file or folder `path`: the system's error, 0 when done.
    static int flush(const QString& path, int flags)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
        const int error = fd < 0 || ::fsync(fd) != 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        return error;
    }

    QString m_package;
    QString m_run; // "<package>.<run>"
    int m_lock = -1;
    bool m_committed = false;
};

// A failure of libzip while it writes the package: the system's error when it was writing in the
// package's folder, 0 when it was reading a file to add.
int writeError(zip_t* archive)
{
    const zip_error_t* error = zip_get_error(archive);
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_WRITE:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
        return zip_error_code_system(error);
    default:
        return 0;
    }
}

// Writes every file into a new zip archive at the temporary's path.
void writePackage(const QString& package, const TemporaryPackage& temporary, const QList<PackedFile>& files,
                  const QByteArray& comment)
{
    QString reason;
    platform::ZipArchive archive = platform::openZipArchive(temporary.path(), ZIP_CREATE | ZIP_EXCL, reason);
    if (!archive)
        failPackage(package, reason);
    for (const PackedFile& file : files) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_file_create(QFile::encodeName(file.path).constData(), 0, -1, &error);
        if (!source) {
            reason = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            failPackage(package, QStringLiteral("%1: %2").arg(file.path, reason));
        }
        const QByteArray name = file.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            failPackage(package, QStringLiteral("%1: %2").arg(file.path, platform::zipErrorText(archive.get())));
        }
        const QByteArray group = file.group.toUtf8();
        zip_file_set_comment(archive.get(), static_cast<zip_uint64_t>(index), group.constData(),
                             static_cast<zip_uint16_t>(qMin<qsizetype>(group.size(), 0xffff)), ZIP_FL_ENC_UTF_8);
    }
    if (comment.size() > 0xffff)
        failPackage(package, QStringLiteral("commento troppo lungo"));
    if (zip_set_archive_comment(archive.get(), comment.constData(), static_cast<zip_uint16_t>(comment.size())) != 0
        || zip_close(archive.get()) != 0)
        failPackage(package, platform::zipErrorText(archive.get()), writeError(archive.get()));
    archive.release(); // zip_close has freed it
}

// Reads the written archive back: the files under their names and in their order, each entry's
// data whole (libzip checks its CRC at the end), and the comment. The reason of a failure, empty
// when it is sound.
QString readBack(const QString& path, const QList<PackedFile>& files, const QByteArray& comment)
{
    QString reason;
    platform::ZipArchive archive = platform::openZipArchive(path, ZIP_RDONLY | ZIP_CHECKCONS, reason);
    if (!archive)
        return reason;
    if (zip_get_num_entries(archive.get(), 0) != files.size())
        return QStringLiteral("numero di file diverso");
    int length = 0;
    const char* written = zip_get_archive_comment(archive.get(), &length, ZIP_FL_ENC_RAW);
    if (QByteArray(written, length) != comment)
        return QStringLiteral("commento diverso");
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(files.size()); ++index) {
        const QString expected = files.at(static_cast<qsizetype>(index)).name;
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || QString::fromUtf8(stat.name) != expected)
            return QStringLiteral("%1 mancante").arg(expected);
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(archive.get(), index, 0), &zip_fclose);
        if (!entry)
            return QStringLiteral("%1: %2").arg(expected, platform::zipErrorText(archive.get()));
        char block[64 * 1024];
        zip_uint64_t total = 0;
        zip_int64_t read = 0;
        while ((read = zip_fread(entry.get(), block, sizeof block)) > 0)
            total += static_cast<zip_uint64_t>(read);
        if (read < 0)
            return QStringLiteral("%1: %2").arg(expected, QString::fromUtf8(zip_error_strerror(zip_file_get_error(entry.get()))));
        if (total != stat.size)
            return QStringLiteral("%1 incompleto").arg(expected);
    }
    return {};
}

} // namespace

void QOBackup::ImpostaScelta(std::shared_ptr<platform::PackageChooser> scelta)
{
    chooserOverride() = std::move(scelta);
}

QString QOBackup::Pacchetto() const
{
    return QDir(Cartella).filePath(Programma + QStringLiteral(".QOB"));
}

void QOBackup::AggiungiFile(const QString& percorso, const QString& descrizione)
{
    m_aggiunte.append({percorso, descrizione});
}

void QOBackup::CreaPacchetto()
{
    const QString package = Pacchetto();
    if (Programma.isEmpty() || Cartella.isEmpty())
        failPackage(package, QStringLiteral("programma o cartella non indicati"));

    QList<PackedFile> files;
    QHash<QString, QString> pathByName;
    for (const Aggiunta& aggiunta : m_aggiunte) {
        for (const QFileInfo& file : filesMatching(aggiunta.percorso)) {
            const QString path = file.absoluteFilePath();
            const auto known = pathByName.constFind(file.fileName());
            if (known != pathByName.constEnd()) {
                if (*known != path)
                    failPackage(package, QStringLiteral("due file diversi di nome %1").arg(file.fileName()));
                continue;
            }
            pathByName.insert(file.fileName(), path);
            files.append({path, file.fileName(), aggiunta.descrizione});
        }
    }

    if (files.isEmpty())
        failPackage(package, QStringLiteral("nessun file da inserire"));

    // The package is written under a name of its own beside its place, read back whole, and only
    // then put in the place of the previous one, which stays as it was on every failure.
    removeLeftovers(package);
    TemporaryPackage temporary(package);
    const QByteArray comment = settingsComment(*this);
    writePackage(package, temporary, files, comment);
    if (const QString reason = readBack(temporary.path(), files, comment); !reason.isEmpty())
        failPackage(package, QStringLiteral("la copia scritta non si rilegge (%1)").arg(reason));
    temporary.commit();
}

bool QOBackup::Ripristina()
{
    platform::DialogPackageChooser dialogs;
    platform::PackageChooser& chooser = chooserOverride() ? *chooserOverride() : dialogs;

    const QString package = chooser.choosePackage(FinestraPadre, Programma);
    if (package.isEmpty())
        return false;
    QOZip zip;
    zip.Archivio = package;
    if (!zip.Apri())
        throw QOBackupError(QStringLiteral("Copia %1 non leggibile").arg(package).toStdString());
    const QStringList chosenList = chooser.chooseEntries(FinestraPadre, readContents(zip));
    if (chosenList.isEmpty())
        return false;
    const QSet<QString> chosen(chosenList.cbegin(), chosenList.cend());

    for (int n = 1; n <= zip.NumeroVoci(); ++n)
        zip.Seleziona(n, chosen.contains(zip.NomeVoce(n)));
    zip.CartellaDestinazione = Cartella;
    zip.OpzioneCartelle = false;
    zip.OpzioneEstrazione = true;
    if (!zip.Estrai())
        throw QOBackupError(QStringLiteral("Ripristino da %1 non riuscito: %2").arg(package, zip.Errori().join(QStringLiteral("; "))).toStdString());
    return true;
}
