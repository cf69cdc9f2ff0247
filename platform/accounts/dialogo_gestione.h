#pragma once

#include "platform/accounts/finestra.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTableWidget;

namespace utenti {

// User management. While accounts are off it only offers to switch them on with an administrator
// (made when there is none yet); while they are on, for an administrator: the users, each with
// name, password, administrator flag and the rights per menu command, and the switch off.
class DialogoGestione : public Finestra {
    Q_OBJECT
public:
    DialogoGestione(QOUserAccounts& conti, QWidget* proprietario);

private:
    QWidget* paginaSpenti();
    QWidget* paginaAccesi();
    QTableWidget* tabellaDiritti();

    void attiva();
    void disattiva();
    void rileggi(int idDaSelezionare);
    void mostraUtente(const Utente& utente);
    void salva();
    void elimina();
    QByteArray dirittiScelti() const;
    bool chiede(const QString& domanda);

    QList<VoceMenu> m_voci;
    QList<Utente> m_elenco;  // the rows of the list, in order
    Utente m_corrente;

    QStackedWidget* m_pagine;
    QLineEdit* m_amministratore;
    QLineEdit* m_passwordAmministratore;
    QLineEdit* m_confermaAmministratore;
    QListWidget* m_utenti;
    QLineEdit* m_nome;
    QLineEdit* m_password;
    QLineEdit* m_conferma;
    QCheckBox* m_eAmministratore;
    QTableWidget* m_diritti;
};

} // namespace utenti
