/*
 * Keeps the program's loaded windows in load order, together with shared restore settings and the
 * account-in-use query. Windows are held by QPointer, and each access through Elenco first drops
 * those that have been destroyed, so callers see only live windows. Azzera resets the list and
 * every shared setting together.
 */
#include "framework/finestre.h"

namespace finestre {

namespace {

QList<QPointer<QWidget>>& Elenco()
{
    static QList<QPointer<QWidget>> elenco;
    elenco.removeIf([](const QPointer<QWidget>& finestra) { return finestra.isNull(); });
    return elenco;
}

FonteAccount& Account()
{
    static FonteAccount fonte;
    return fonte;
}

} // namespace

bool ApertoDaComandoMenu = false;
std::int32_t nRipristinoVisualizza = 0;
std::uint8_t nRipristinoPosizione = 0;
std::int32_t nRipristinoRecord = 0;

void Carica(QWidget* finestra)
{
    // A window already listed keeps its place, and null is ignored.
    if (finestra && !Elenco().contains(finestra))
        Elenco().append(finestra);
}

void Scarica(QWidget* finestra)
{
    Elenco().removeAll(finestra);
}

QList<QWidget*> Caricate()
{
    QList<QWidget*> caricate;
    for (const QPointer<QWidget>& finestra : Elenco())
        caricate.append(finestra.data());
    return caricate;
}

QWidget* Precedente(QWidget* finestra)
{
    const QList<QWidget*> caricate = Caricate();
    const qsizetype posizione = caricate.indexOf(finestra);
    // The first window, or one that is not listed, has no predecessor.
    return posizione > 0 ? caricate[posizione - 1] : nullptr;
}

void Azzera()
{
    Elenco().clear();
    ApertoDaComandoMenu = false;
    nRipristinoVisualizza = 0;
    nRipristinoPosizione = 0;
    nRipristinoRecord = 0;
}

void ImpostaAccountInUso(FonteAccount fonte)
{
    Account() = std::move(fonte);
}

bool AccountInUso()
{
    // This is false when no source has been set; otherwise it is whatever the source reports.
    return Account() && Account()();
}

} // namespace finestre
