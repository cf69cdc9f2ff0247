#include "maintenance/informazioni.h"

#include "core/servizishell.h"
#include "framework/twips.h"
#include "platform/settings/registry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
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

void ImpostaDialogo(QDialog& dialogo, const QString& nome, const QString& titolo, int larghezza, int altezza)
{
    dialogo.setObjectName(nome);
    dialogo.setWindowTitle(titolo);
    dialogo.setFixedSize(Px(larghezza), Px(altezza));
}

} // namespace manutenzione
