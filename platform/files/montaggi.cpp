#include "platform/files/montaggi.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace QOFileSystem {

namespace {

// Mount points write blanks, tabs, new lines and backslashes as three-digit octal escapes.
QString SenzaEscape(QStringView campo)
{
    QString testo;
    testo.reserve(campo.size());
    for (qsizetype i = 0; i < campo.size(); ++i) {
        const QStringView ottale = campo.mid(i + 1, 3);
        bool ok = false;
        const int codice = ottale.size() == 3 ? ottale.toInt(&ok, 8) : 0;
        if (campo[i] == u'\\' && ok) {
            testo += QChar(codice);
            i += 3;
        } else {
            testo += campo[i];
        }
    }
    return testo;
}

bool DiRete(QStringView tipo)
{
    static const QStringList tipi = {QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs"),
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("sshfs"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("ncpfs"), QStringLiteral("afs"), QStringLiteral("ceph"), QStringLiteral("glusterfs"),
        QStringLiteral("fuse.glusterfs"), QStringLiteral("davfs"), QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.rclone"), QStringLiteral("9p")};
    return tipi.contains(tipo);
}

// The host of a mount source: "//host/share", "host:/export", "user@host:/path", "[v6]:/export".
QString Host(QStringView sorgente)
{
    if (sorgente.startsWith(u"//"))
        return sorgente.mid(2).left(sorgente.mid(2).indexOf(u'/')).toString();
    sorgente = sorgente.mid(sorgente.indexOf(u'@') + 1);
    if (sorgente.startsWith(u'[')) {
        const qsizetype fine = sorgente.indexOf(u']');
        if (fine > 0)
            return sorgente.mid(1, fine - 1).toString();
    }
    const qsizetype duePunti = sorgente.indexOf(u':');
    return (duePunti < 0 ? sorgente : sorgente.left(duePunti)).toString();
}

// True when `punto` is the path itself or one of the folders that hold it.
bool Contiene(const QString& punto, const QString& percorso)
{
    if (punto == u"/")
        return true;
    return percorso.startsWith(punto) && (percorso.size() == punto.size() || percorso[punto.size()] == u'/');
}

} // namespace

QString ServerDiRete(const QString& percorso, QStringView tabellaMontaggi)
{
    const QString cercato = QDir::cleanPath(percorso);
    if (!QDir::isAbsolutePath(cercato))
        return {};
    // The deepest mount point that holds the path decides; of equal ones, the later mount hides
    // the earlier.
    qsizetype profondita = -1;
    QString server;
    for (const QStringView riga : tabellaMontaggi.split(u'\n')) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const QList<QStringView> campi = riga.split(u' ', Qt::SkipEmptyParts);
        const qsizetype separatore = campi.indexOf(u"-");
        if (campi.size() < 5 || separatore < 6 || separatore + 2 >= campi.size())
            continue;
        const QString punto = SenzaEscape(campi[4]);
        if (punto.size() < profondita || !Contiene(punto, cercato))
            continue;
        profondita = punto.size();
        server = DiRete(campi[separatore + 1]) ? Host(campi[separatore + 2]) : QString();
    }
    return server;
}

QString ServerDiRete(const QString& percorso)
{
    QFile tabella(QStringLiteral("/proc/self/mountinfo"));
    if (!tabella.open(QIODevice::ReadOnly))
        return {};
    // The file reports size 0: read it to its end.
    return ServerDiRete(percorso, QString::fromUtf8(tabella.readAll()));
}

} // namespace QOFileSystem
