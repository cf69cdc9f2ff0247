#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <stdexcept>

// The session-data store: current values that several windows share (user kind, reserved-documents
// state, register filters, message-box parameters), program-wide, by key. Keys compare without
// regard to case; each value keeps the type it was stored with and is a copy of what was stored.
namespace mDittaInLinea {

// Reading a key that the store does not hold.
class DatoMancante : public std::out_of_range
{
public:
    explicit DatoMancante(const QString& chiave);
};

class DatiGlobali
{
public:
    // The value under the key; throws DatoMancante when there is none (the store has no defaults).
    const QVariant& Item(const QString& chiave) const;
    bool Contiene(const QString& chiave) const;
    qsizetype Count() const { return m_valori.size(); }

    void Imposta(const QString& chiave, const QVariant& valore);
    // The store as at start: nothing at all, not even TipoUtente.
    void Svuota() { m_valori.clear(); }

private:
    struct Voce
    {
        QString chiave;
        QVariant valore;
    };
    QHash<QString, Voce> m_valori; // by case-folded key
};

// The program's store, empty at start until the first archive open resets it.
DatiGlobali& colDatiGlobali();

// Stores `vValore` under `cNomeDato`, replacing any value held there. The empty key replaces the
// whole store by one that holds only TipoUtente = 255 (a 16-bit integer), whatever `vValore` is.
void ImpostaDatoGlobale(const QString& cNomeDato, const QVariant& vValore = {});

// Stores ProtocolloVisibile, the register's table as its lists read it (the [ProtocolloVisibile]
// of their pages' FROM): "Protocollo" itself, or, while the archive has a reserved-documents
// password (PasswordRiservati stored and not empty), a query named Protocollo with the same columns
// in which a reserved entry's Oggetto reads "Documento riservato" and its Note is Null, so that no
// list, filter, search or order reaches what the password hides. The password never enters a query.
void ImpostaRiservatiProtetti();

} // namespace mDittaInLinea
