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
#include <QSet>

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

    // libzip writes the new package to a temporary file beside it and renames that over the old
    // package only when everything has been written; until then the old package stays as it was.
    QString reason;
    platform::ZipArchive archive = platform::openZipArchive(package, ZIP_CREATE | ZIP_TRUNCATE, reason);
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
    const QByteArray comment = settingsComment(*this);
    if (comment.size() > 0xffff)
        failPackage(package, QStringLiteral("commento troppo lungo"));
    if (zip_set_archive_comment(archive.get(), comment.constData(), static_cast<zip_uint16_t>(comment.size())) != 0
        || zip_close(archive.get()) != 0)
        failPackage(package, platform::zipErrorText(archive.get()));
    archive.release(); // zip_close has freed it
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
