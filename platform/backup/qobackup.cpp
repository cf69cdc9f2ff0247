#include "platform/backup/qobackup.h"

#include "platform/backup/windows_wildcard.h"
#include "platform/zip/qozip.h"
#include "platform/zip/zip_handle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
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

[[noreturn]] void failPackage(const QString& package, const QString& reason)
{
    throw QOBackupError(QStringLiteral("Pacchetto %1 non creato: %2").arg(package, reason).toStdString());
}

// A package's file under construction: "<package>.<random>.tmp" beside it, removed unless it
// has been put in place. It is not created here: libzip makes it with the usual permissions.
struct TemporaryPackage {
    explicit TemporaryPackage(const QString& target)
        : package(target),
          path(target + u'.' + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp"))
    {
    }
    TemporaryPackage(const TemporaryPackage&) = delete;
    TemporaryPackage& operator=(const TemporaryPackage&) = delete;
    ~TemporaryPackage()
    {
        if (!committed)
            QFile::remove(path);
    }

    // On disk first, then under the package's name (replacing the previous package in one step).
    QString commit()
    {
        const QByteArray from = QFile::encodeName(path);
        const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        int error = fd < 0 || ::fsync(fd) != 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        if (error == 0 && std::rename(from.constData(), QFile::encodeName(package).constData()) != 0)
            error = errno;
        if (error != 0)
            return qt_error_string(error);
        committed = true;
        return {};
    }

    QString package;
    QString path;
    bool committed = false;
};

// Writes every file into a new zip archive at `path`; the reason of a failure, empty on success.
QString writePackage(const QString& path, const QList<PackedFile>& files, const QByteArray& comment)
{
    QString reason;
    platform::ZipArchive archive = platform::openZipArchive(path, ZIP_CREATE | ZIP_EXCL, reason);
    if (!archive)
        return reason;
    for (const PackedFile& file : files) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_file_create(QFile::encodeName(file.path).constData(), 0, -1, &error);
        if (!source) {
            reason = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            return QStringLiteral("%1: %2").arg(file.path, reason);
        }
        const QByteArray name = file.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return QStringLiteral("%1: %2").arg(file.path, platform::zipErrorText(archive.get()));
        }
        const QByteArray group = file.group.toUtf8();
        zip_file_set_comment(archive.get(), static_cast<zip_uint64_t>(index), group.constData(),
                             static_cast<zip_uint16_t>(qMin<qsizetype>(group.size(), 0xffff)), ZIP_FL_ENC_UTF_8);
    }
    if (comment.size() > 0xffff)
        return QStringLiteral("commento troppo lungo");
    if (zip_set_archive_comment(archive.get(), comment.constData(), static_cast<zip_uint16_t>(comment.size())) != 0
        || zip_close(archive.get()) != 0)
        return platform::zipErrorText(archive.get());
    archive.release(); // zip_close has freed it
    return {};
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
    TemporaryPackage temporary(package);
    const QByteArray comment = settingsComment(*this);
    if (const QString reason = writePackage(temporary.path, files, comment); !reason.isEmpty())
        failPackage(package, reason);
    if (const QString reason = readBack(temporary.path, files, comment); !reason.isEmpty())
        failPackage(package, QStringLiteral("la copia scritta non si rilegge (%1)").arg(reason));
    if (const QString reason = temporary.commit(); !reason.isEmpty())
        failPackage(package, reason);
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
