/*
 * Shared helpers for the maintenance windows: version text built from a dotted version and a date,
 * the executable's modification date, and settings read and written under the program's registry
 * key. They also give the main window as the shell's services report it, twip-to-pixel sizing for
 * fixed windows, a development-mode caption, a grey input card and link handling in a page viewer.
 */
#include "maintenance/informazioni.h"

#include "core/servizishell.h"
#include "framework/finestrafissa.h"
#include "framework/twips.h"
#include "platform/desktop/opener.h"
#include "platform/settings/registry.h"
#include "shell/mainmodulo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QTextBrowser>
#include <QUrl>
#include <QStringList>

#include <stdexcept>

namespace manutenzione {
namespace {

const QString kChiaveProgramma = QStringLiteral("Software/Tavolent/Pelvora");

} // namespace

QString VersioneConData(const QString& versione, const QDate& data)
{
    static const QStringList kMesi{QStringLiteral("gennaio"), QStringLiteral("febbraio"), QStringLiteral("marzo"),
        QStringLiteral("aprile"), QStringLiteral("maggio"), QStringLiteral("giugno"), QStringLiteral("luglio"),
        QStringLiteral("agosto"), QStringLiteral("settembre"), QStringLiteral("ottobre"),
        QStringLiteral("novembre"), QStringLiteral("dicembre")};
    // Each part is trimmed before conversion, so "1. 2 .34" is accepted. The revision is padded to
    // at least four digits: 34 becomes 0034, while 12345 stays as it is.
    const QStringList parti = versione.split(QLatin1Char('.'));
    if (parti.size() != 3)
        return {};
    int numeri[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numeri[i] = parti[i].trimmed().toInt(&ok);
        if (!ok || numeri[i] < 0)
            return {};
    }
    QString testo = QStringLiteral("%1.%2.%3").arg(numeri[0]).arg(numeri[1]).arg(numeri[2], 4, 10, QLatin1Char('0'));
    if (data.isValid())
        testo += QStringLiteral(" (%1 %2 %3)").arg(data.day()).arg(kMesi[data.month() - 1]).arg(data.year());
    return testo;
}

QString TestoVersione(const QString& versione, const QDate& data)
{
    const QString testo = VersioneConData(versione, data);
    return testo.isEmpty() ? QString() : QStringLiteral("Versione ") + testo;
}

QDate DataEseguibile()
{
    const QFileInfo eseguibile(QCoreApplication::applicationFilePath());
    return eseguibile.exists() ? eseguibile.lastModified().date() : QDate();
}

QString Impostazione(const QString& nome)
{
    return QORegistry(kChiaveProgramma).Valore(nome).trimmed();
}

bool ScriviImpostazione(const QString& nome, const QString& valore)
{
    return QORegistry(kChiaveProgramma).ScriviValore(nome, valore);
}

QWidget* FinestraPrincipale()
{
    // Only std::logic_error becomes nullptr; any other exception reaches the caller.
    try {
        return shell::servizi().FinestraPrincipale();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

int Px(int twip)
{
    return twips::InPixel(twip, twips::PerPixel());
}

void ImpostaFinestra(QWidget& finestra, const QString& nome, const QString& titolo, int larghezza, int altezza)
{
    finestra.setObjectName(nome);
    finestra.setWindowTitle(titolo);
    // Both sizes are given in twips and converted through Px on this screen.
    finestre::DimensioneFissa(finestra, QSize(Px(larghezza), Px(altezza)));
}

void TitoloSviluppo(QWidget& finestra)
{
    if (MainModulo::lSviluppo)
        finestra.setWindowTitle(finestra.windowTitle() + QStringLiteral(" - ") + finestra.objectName());
}

QGroupBox* SchedaInput(QWidget& finestra, const QString& titolo)
{
    auto* scheda = new QGroupBox(titolo, &finestra);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", 0);
    scheda->setFlat(true);
    QPalette colori = scheda->palette();
    colori.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    scheda->setPalette(colori);
    scheda->setAutoFillBackground(true);
    return scheda;
}

void SeguiCollegamento(QTextBrowser& pagina, const QUrl& indirizzo)
{
    const QString schema = indirizzo.scheme().toLower();
    if (schema == QLatin1String("http") || schema == QLatin1String("https") || schema == QLatin1String("mailto")) {
        apertura::ApriIndirizzo(indirizzo);
        return;
    }
    // A relative link resolves against the page shown, so "aiuto.htm" on a local page opens the
    // file beside it.
    const QUrl risolto = pagina.source().resolved(indirizzo);
    if (!risolto.isLocalFile())
        return;
    const QFileInfo file(risolto.toLocalFile());
    const QString suffisso = file.suffix().toLower();
    // Folders and local files other than .htm or .html are ignored.
    if (file.isFile() && (suffisso == QLatin1String("htm") || suffisso == QLatin1String("html")))
        pagina.setSource(risolto);
}

} // namespace manutenzione
