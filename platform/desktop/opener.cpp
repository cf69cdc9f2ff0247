/*
 * Checks a document path or an address, and only then hands a URL to the launcher. ApriDocumento
 * refuses missing, linked and non-regular paths, then any file whose kind by name or by content is
 * executable; ApriIndirizzo refuses every scheme but http, https and mailto. Both share the
 * launcher, a function-local static that is empty by default, in which case QDesktopServices opens
 * the URL.
 */
#include "platform/desktop/opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>

namespace apertura {
namespace {

Lanciatore& lanciatore()
{
    static Lanciatore inUso;
    return inUso;
}

bool lancia(const QUrl& indirizzo)
{
    // An empty launcher means the desktop's own opener.
    return lanciatore() ? lanciatore()(indirizzo) : QDesktopServices::openUrl(indirizzo);
}

// Kinds that run something when opened. Most scripts are also registered as sub-kinds of
// application/x-executable, which the first line covers.
const QStringList kTipiEseguibili = {
    QStringLiteral("application/x-executable"),
    QStringLiteral("application/x-sharedlib"),
    QStringLiteral("application/x-pie-executable"),
    QStringLiteral("application/x-shellscript"),
    QStringLiteral("application/x-desktop"),
    QStringLiteral("application/x-ms-dos-executable"),
    QStringLiteral("application/vnd.microsoft.portable-executable"),
    QStringLiteral("application/x-msdownload"),
    QStringLiteral("application/x-msi"),
    QStringLiteral("application/x-ms-shortcut"),
    QStringLiteral("application/x-bat"),
    QStringLiteral("application/x-java-archive"),
    QStringLiteral("application/x-java-jnlp-file"),
    QStringLiteral("application/x-appimage"),
    QStringLiteral("application/x-perl"),
    QStringLiteral("application/x-ruby"),
    QStringLiteral("application/x-php"),
    QStringLiteral("application/javascript"),
    QStringLiteral("text/x-python"),
    QStringLiteral("text/x-python3"),
    QStringLiteral("text/vbscript"),
    QStringLiteral("application/x-powershell"),
};

bool eseguibile(const QMimeType& tipo)
{
    for (const QString& nome : kTipiEseguibili) {
        // inherits also matches sub-kinds, so a kind derived from any listed one counts as
        // executable.
        if (tipo.inherits(nome))
            return true;
    }
    return false;
}

} // namespace

bool TipoEseguibile(const QString& percorso)
{
    // Judged by the name and by the content apart, so that neither can hide the other.
    const QMimeDatabase tipi;
    // A script renamed to .txt is still caught by its content, and a file with an executable
    // extension by its name.
    return eseguibile(tipi.mimeTypeForFile(percorso, QMimeDatabase::MatchExtension))
        || eseguibile(tipi.mimeTypeForFile(percorso, QMimeDatabase::MatchContent));
}

Esito ApriDocumento(const QString& percorso)
{
    const QFileInfo file(percorso);
    // A symbolic link is refused even when it points to a regular file.
    if (percorso.isEmpty() || file.isSymLink() || !file.isFile())
        return Esito::FileMancante;
    if (TipoEseguibile(percorso))
        return Esito::TipoRifiutato;
    return lancia(QUrl::fromLocalFile(file.absoluteFilePath())) ? Esito::Aperto : Esito::NonAperto;
}

Esito ApriIndirizzo(const QUrl& indirizzo)
{
    const QString schema = indirizzo.scheme().toLower();
    // The scheme is lower-cased, so "HTTPS" passes as https.
    if (!indirizzo.isValid() || (schema != u"http" && schema != u"https" && schema != u"mailto"))
        return Esito::IndirizzoRifiutato;
    return lancia(indirizzo) ? Esito::Aperto : Esito::NonAperto;
}

void ImpostaLanciatore(Lanciatore nuovo)
{
    // Moving an empty function in restores QDesktopServices.
    lanciatore() = std::move(nuovo);
}

} // namespace apertura
