/*
 * Provides folder lookups from the program's registry key with fallbacks, the private temporary
 * folder, and the two-pass scrambler. Settings pass through impostazione, which ends any non-empty
 * folder with "/". CartellaTemp makes and checks its folder once and caches the path. Trasforma
 * reads its offset from OffsetTrasforma, so scrambling and reading back must see the same setting.
 */
#include "core/sistema.h"

#include "core/stringhe.h"
#include "platform/files/cartelladilavoro.h"
#include "platform/settings/registry.h"
#include "platform/text/ansi.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTreeView>

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kChiaveProgramma = QStringLiteral("Software\\Tavolent\\Pelvora");

QString impostazione(const QString& nome, const QString& predefinito)
{
    QString valore = QORegistry(kChiaveProgramma).Valore(nome, predefinito);
    // An empty value is returned as is, since AggiungiBarra would turn it into "/".
    if (valore.isEmpty())
        return valore;
    qoSistema::AggiungiBarra(valore);
    return valore;
}

// A folder that only this user can enter: created 0700, or an existing one that this user owns
// and that is a real folder, brought back to 0700.
bool cartellaPrivata(const QString& percorso)
{
    const QByteArray nome = QFile::encodeName(percorso);
    // EEXIST is accepted: an existing folder is then checked below instead of made.
    if (::mkdir(nome.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat does not follow links, so a link to a folder fails the folder test; a folder owned by
    // another user is refused too.
    if (::lstat(nome.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // The mode is changed only when its permission bits differ from 0700.
    return (info.st_mode & 0777) == 0700 || ::chmod(nome.constData(), 0700) == 0;
}

} // namespace

namespace qoVersioni {

QString CartellaTemp()
{
    // If the lambda throws, the static stays uninitialised and the next call tries again.
    static const QString cartella = [] {
        const QString percorso = QDir::tempPath() + QStringLiteral("/pelvora-%1").arg(::getuid());
        if (!cartellaPrivata(percorso))
            throw std::runtime_error("cannot make the private temporary folder " + percorso.toStdString());
        // What operations stopped by a kill or a power cut left there goes at the program's start.
        CartellaDiLavoro::RimuoviAbbandonate(percorso + u'/');
        return percorso + u'/';
    }();
    return cartella;
}

QString TroncaAlNul(const QString& cTesto)
{
    // Without a NUL, the whole text comes back.
    return cTesto.section(QChar(0), 0, 0);
}

QString CartellaWindows()
{
    return impostazione(QStringLiteral("CartellaWindows"),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavolent/Pelvora/"));
}

bool ScriviChiusuraRegolare(bool bValore)
{
    QORegistry chiave(kChiaveProgramma);
    const QString valore = QStringLiteral("ChiusuraRegolare");
    const bool precedente =
        chiave.Valore(valore, QStringLiteral("True")).trimmed().compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0;
    chiave.ScriviValore(valore, bValore ? QStringLiteral("True") : QStringLiteral("False"));
    return precedente;
}

} // namespace qoVersioni

namespace qoSistema {

QString CartellaSistema()
{
    return impostazione(QStringLiteral("CartellaSistema"), QStringLiteral("/usr/bin/"));
}

QString CartellaFileComuni()
{
    const QORegistry macchina(QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
        QORegistry::Radice::HKEY_LOCAL_MACHINE);
    QString cartella = macchina.Valore(QStringLiteral("CommonFilesDir"));
    if (cartella.isEmpty())
        cartella = macchina.Valore(QStringLiteral("ProgramFilesDir"));
    if (!cartella.isEmpty())
        AggiungiBarra(cartella);
    return cartella;
}

void AggiungiBarra(QString& cPercorso)
{
    // Worked: "dati  " becomes "dati/", "dati\" stays as it is, and an empty path becomes "/".
    while (cPercorso.endsWith(u' '))
        cPercorso.chop(1);
    if (!cPercorso.endsWith(u'/') && !cPercorso.endsWith(u'\\'))
        cPercorso.append(u'/');
}

bool EsisteFile(const QString& cPercorso)
{
    return !qoGestioneStringhe::DirProtetta(cPercorso, qoGestioneStringhe::kAttributoCartella).isEmpty();
}

void AdattaColonne(QTreeView* objListView)
{
    for (int colonna = 0; colonna < objListView->header()->count(); ++colonna)
        objListView->resizeColumnToContents(colonna);
}

int OffsetTrasforma()
{
    bool ok = false;
    const int offset = QORegistry(kChiaveProgramma).Valore(QStringLiteral("OffsetTrasforma")).toInt(&ok);
    // A missing or non-numeric setting gives 96.
    return ok ? offset : 96;
}

QString Trasforma(int nSegno, const QString& cTesto, const QString& cChiaveTrasforma, const QString& cCifre)
{
    const QByteArray testo = ansi::codifica(cTesto);
    const QByteArray chiave = ansi::codifica(cChiaveTrasforma);
    const int offset = OffsetTrasforma();

    QByteArray primo;
    int k = 0;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        // An empty key leaves k at 0, so every code moves by nSegno times the offset.
        if (!chiave.isEmpty())
            k = static_cast<unsigned char>(chiave[i % chiave.size()]);
        // Worked with offset 96: code 100, key code 98 and digit 3 give 100 - 2 = 98, then 98 + 3
        // = 101. Reading back gives 101 + 2 = 103, then 103 - 3 = 100.
        const int codice = static_cast<unsigned char>(testo[i]) - nSegno * (k - offset);
        if (codice >= 0 && codice <= 255)
            primo.append(static_cast<char>(codice));
    }

    QByteArray secondo;
    int d = 0;
    // Digits index the first pass's output, while the key indexes the input. Reading back restores
    // each code only when scrambling dropped no character, since a drop moves later characters to
    // other key and digit positions.
    for (qsizetype i = 0; i < primo.size(); ++i) {
        if (!cCifre.isEmpty()) {
            const QChar cifra = cCifre[i % cCifre.size()];
            if (cifra >= u'0' && cifra <= u'9')
                d = cifra.unicode() - u'0';
        }
        const int codice = static_cast<unsigned char>(primo[i]) + nSegno * d;
        if (codice >= 0 && codice <= 255)
            secondo.append(static_cast<char>(codice));
    }
    return ansi::decodifica(secondo);
}

QString Decifra(const QString& cTesto, const QString& cChiaveTrasforma, const QString& cCifre)
{
    return Trasforma(-1, cTesto, cChiaveTrasforma, cCifre);
}

} // namespace qoSistema
