/*
 * Replaces named marks in a text by the text of looked-up values, one lookup per distinct name.
 * RisolviDatiGlobali feeds Risolvi from the session-data store, and TestoValore writes each value,
 * so Booleans always come out as "True" or "False".
 */
#include "framework/segnaposto.h"

#include "core/datiglobali.h"

#include <QHash>

namespace segnaposto {

QString TestoValore(const QVariant& valore)
{
    // Checked before toString, which would give lowercase "true" or "false".
    if (valore.typeId() == QMetaType::Bool)
        return valore.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return valore.toString();
}

QString Risolvi(const QString& testo, QChar apertura, QChar chiusura,
                const std::function<QVariant(const QString&)>& valore)
{
    // Cache keyed by the name between the marks, so "a[x]b[x]" with x giving 1 calls `valore` once
    // and yields "a1b1".
    QHash<QString, QString> risolti;
    QString risultato;
    qsizetype da = 0;
    while (da < testo.size()) {
        const qsizetype inizio = testo.indexOf(apertura, da);
        const qsizetype fine = inizio < 0 ? -1 : testo.indexOf(chiusura, inizio + 1);
        // With no complete pair left, the loop stops and the rest, any lone opening mark included,
        // is copied unchanged below.
        if (fine < 0)
            break;
        const QString nome = testo.mid(inizio + 1, fine - inizio - 1);
        auto trovato = risolti.constFind(nome);
        if (trovato == risolti.cend())
            trovato = risolti.insert(nome, TestoValore(valore(nome)));
        risultato += QStringView(testo).mid(da, inizio - da);
        risultato += *trovato;
        da = fine + 1;
    }
    risultato += QStringView(testo).mid(da);
    return risultato;
}

QString RisolviDatiGlobali(const QString& testo, QChar apertura, QChar chiusura)
{
    return Risolvi(testo, apertura, chiusura,
                   [](const QString& nome) { return mDittaInLinea::colDatiGlobali().Item(nome); });
}

} // namespace segnaposto
