/*
 * Maps registry keys onto groups of one QSettings INI file, opened anew by each call. gruppo turns
 * a key path into the group spelling already in the file, so paths that differ only by case reach
 * the same group. Each write goes through preparaArchivio before and salva after, which keeps the
 * file owner-only. The machine root is the group HKEY_LOCAL_MACHINE; it is read only and has fixed
 * answers behind it.
 */
#include "platform/settings/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString& archivioImpostato()
{
    // Empty means no override, and Archivio then returns the default path.
    static QString percorso;
    return percorso;
}

const QString kGruppoMacchina = QStringLiteral("HKEY_LOCAL_MACHINE");

// The machine-wide values that the program reads, as this system answers them.
QString valoreMacchinaFisso(const QStringList& chiave, const QString& nome)
{
    const QString percorso = chiave.join(u'\\');
    if (percorso.compare(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", Qt::CaseInsensitive) != 0)
        return {};
    if (nome.compare(u"CommonFilesDir", Qt::CaseInsensitive) == 0)
        return QStringLiteral("/usr/share/");
    if (nome.compare(u"ProgramFilesDir", Qt::CaseInsensitive) == 0)
        return QStringLiteral("/usr/lib/");
    return {};
}

bool nomeUtilizzabile(const QString& nome)
{
    // QSettings treats slashes in names as group separators, so such a name would reach into
    // another key.
    return !nome.isEmpty() && !nome.contains(u'/') && !nome.contains(u'\\');
}

QString trova(const QStringList& nomi, const QString& cercato)
{
    for (const QString& nome : nomi) {
        if (nome.compare(cercato, Qt::CaseInsensitive) == 0)
            return nome;
    }
    return {};
}

// The group path of a key as it is spelled in the file, segment by segment without regard to
// case; segments that do not exist yet keep the caller's spelling. `esiste` tells whether the
// whole path was found.
QString gruppo(QSettings& impostazioni, const QStringList& parti, bool* esiste = nullptr)
{
    QStringList trovate;
    // Once a segment is missing, no later one is looked up, since a missing group has no children.
    // For example, with the file holding "software/Tavolent", the key Software\Tavolent\Pelvora
    // gives "software/Tavolent/Pelvora" and esiste false.
    bool trovato = true;
    for (const QString& parte : parti) {
        QString nome;
        if (trovato) {
            impostazioni.beginGroup(trovate.join(u'/'));
            nome = trova(impostazioni.childGroups(), parte);
            impostazioni.endGroup();
        }
        if (nome.isEmpty()) {
            trovato = false;
            nome = parte;
        }
        trovate.append(nome);
    }
    if (esiste)
        *esiste = trovato;
    return trovate.join(u'/');
}

// A settings file that holds secrets is created readable by its owner alone, before QSettings
// first writes it, and kept so afterwards.
bool preparaArchivio(const QString& file)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // O_CREAT applies the 0600 mode only when the file is new; an existing file keeps its mode
    // until salva sets it.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool salva(QSettings& impostazioni)
{
    impostazioni.sync();
    const bool riuscito = impostazioni.status() == QSettings::NoError;
    // Runs even when sync failed, so the file is left owner-only in both outcomes.
    QFile::setPermissions(impostazioni.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return riuscito;
}

} // namespace

// Backslashes become slashes and empty segments are dropped, so "Software\Tavolent\" and
// "/Software/Tavolent" give the same two segments.
QORegistry::QORegistry(QString chiave, Radice radice)
    : m_chiave(chiave.replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts))
    , m_radice(radice)
{
    if (m_radice == Radice::HKEY_LOCAL_MACHINE)
        m_chiave.prepend(kGruppoMacchina);
}

QString QORegistry::Archivio()
{
    if (!archivioImpostato().isEmpty())
        return archivioImpostato();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tavolent/Pelvora.ini");
}

void QORegistry::ImpostaArchivio(const QString& percorsoFile)
{
    archivioImpostato() = percorsoFile;
}

QString QORegistry::Valore(const QString& nomeValore, const QString& predefinito) const
{
    if (nomeUtilizzabile(nomeValore)) {
        QSettings impostazioni(Archivio(), QSettings::IniFormat);
        bool esiste = false;
        impostazioni.beginGroup(gruppo(impostazioni, m_chiave, &esiste));
        const QString nome = esiste ? trova(impostazioni.childKeys(), nomeValore) : QString();
        if (!nome.isEmpty())
            return impostazioni.value(nome).toString();
    }
    if (m_radice == Radice::HKEY_LOCAL_MACHINE) {
        // mid(1) drops the HKEY_LOCAL_MACHINE group added by the constructor. Fixed answers come
        // only after a value stored in the file.
        const QString fisso = valoreMacchinaFisso(m_chiave.mid(1), nomeValore);
        if (!fisso.isEmpty())
            return fisso;
    }
    return predefinito;
}

bool QORegistry::ScriviValore(const QString& nomeValore, const QString& valore)
{
    if (m_radice != Radice::HKEY_CURRENT_USER || !nomeUtilizzabile(nomeValore)
        || !preparaArchivio(Archivio()))
        return false;
    QSettings impostazioni(Archivio(), QSettings::IniFormat);
    impostazioni.beginGroup(gruppo(impostazioni, m_chiave));
    const QString esistente = trova(impostazioni.childKeys(), nomeValore);
    // Reusing the spelling found in the file overwrites a key that differs only by case, instead
    // of adding a second one.
    impostazioni.setValue(esistente.isEmpty() ? nomeValore : esistente, valore);
    impostazioni.endGroup();
    return salva(impostazioni);
}

std::optional<QStringList> QORegistry::ElencaSottochiavi() const
{
    QSettings impostazioni(Archivio(), QSettings::IniFormat);
    bool esiste = false;
    const QString percorso = gruppo(impostazioni, m_chiave, &esiste);
    if (!esiste)
        return std::nullopt;
    impostazioni.beginGroup(percorso);
    return impostazioni.childGroups();
}

bool QORegistry::EliminaChiave()
{
    // An empty path would give an empty group, and QSettings::remove of an empty key clears every
    // key of the current group, here the whole file.
    if (m_radice != Radice::HKEY_CURRENT_USER || m_chiave.isEmpty())
        return false;
    QSettings impostazioni(Archivio(), QSettings::IniFormat);
    bool esiste = false;
    const QString percorso = gruppo(impostazioni, m_chiave, &esiste);
    if (!esiste)
        return false;
    impostazioni.remove(percorso);
    return salva(impostazioni);
}
