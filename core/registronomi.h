#pragma once

#include "platform/db/error.h"

#include <QString>

#include <string>
#include <unordered_map>
#include <utility>

namespace qoGestioneTabelle {

// Objects kept by name, compared without regard to case, with the name of the last one opened or
// asked for again: the registries of connections (by key) and of recordsets (by alias). References
// to an entry stay valid until it is removed.
template <typename Voce>
class RegistroNomi
{
public:
    // `genere` names the kind of entry in errors ("connessione", "tabella").
    explicit RegistroNomi(std::string genere)
        : m_genere(std::move(genere))
    {
    }

    bool contiene(const QString& nome) const { return m_voci.contains(nome.toCaseFolded()); }

    // Registers `voce` unless the name is taken meanwhile; either way the name becomes current.
    // True when `voce` was registered.
    bool registra(const QString& nome, Voce&& voce)
    {
        m_corrente = nome;
        return m_voci.try_emplace(nome.toCaseFolded(), std::move(voce)).second;
    }

    // Throws db::Error (errc::ItemNotFound) when the name is not registered.
    Voce& voce(const QString& nome)
    {
        const auto trovata = m_voci.find(nome.toCaseFolded());
        if (trovata == m_voci.end())
            mancante(nome);
        return trovata->second;
    }

    // Removes the entry (which closes it) and empties the current name. Throws db::Error
    // (errc::ItemNotFound) when the name is not registered.
    void rimuovi(const QString& nome)
    {
        if (m_voci.erase(nome.toCaseFolded()) == 0)
            mancante(nome);
        m_corrente.clear();
    }

    const QString& corrente() const { return m_corrente; }
    void rendiCorrente(const QString& nome) { m_corrente = nome; }

private:
    [[noreturn]] void mancante(const QString& nome) const
    {
        throw db::Error(db::errc::ItemNotFound, m_genere + " '" + nome.toStdString() + "'", m_genere + " non aperta");
    }

    std::string m_genere;
    std::unordered_map<QString, Voce> m_voci; // by case-folded name; nodes never move
    QString m_corrente;
};

} // namespace qoGestioneTabelle
