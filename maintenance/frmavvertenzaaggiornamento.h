#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

// The update notice, shown modal by the command "Aggiornamento" before the version check: what to
// do when the automatic update does not work. "Aggiorna &Programma" sets MainModulo::lAggiorna
// and hides the window; "Chiu&di", Esc and the close box hide it and leave the flag as it was.
class frmAvvertenzaAggiornamento : public QDialog
{
    Q_OBJECT
public:
    explicit frmAvvertenzaAggiornamento(QWidget* parent = nullptr);

    QLabel* etcLabel(int indice) const { return m_etcLabel.at(indice); }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdAnnulla() const { return m_cmdAnnulla; }

private:
    std::array<QLabel*, 10> m_etcLabel{};
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdAnnulla = nullptr;
};
