#pragma once

#include "framework/datoscheda.h"
#include "maintenance/copiaarchivi.h"
#include "shell/uscita.h"

#include <QDialog>

#include <array>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTextBrowser;

// The window of "CopiaArchiviQo": copies the folder "ARCHIVI.QO" into "Archivi.QO <date time>"
// under a chosen destination (kept in Software/Tavolent, value "CopiaArchiviQO"), with a progress
// window that can cancel, and records the start and end of a complete copy. Closing is refused
// while a copy runs; an end of session cancels the copy first.
class frmCopiaArchiviQo : public QDialog, public MainModulo::ConsensoUscita
{
    Q_OBJECT
public:
    explicit frmCopiaArchiviQo(QWidget* parent = nullptr);

    QLabel* etcOrigine() const { return m_etcOrigine; }
    QLabel* etcLabel(int indice) const { return m_etcLabel.at(indice); }
    QLineEdit* txtTarget() const { return m_txtTarget; }
    QPushButton* cmdSfoglia() const { return m_cmdSfoglia; }
    QDialogButtonBox* QOButton1() const { return m_QOButton1; }
    QTextBrowser* html() const { return m_html; }
    QLabel* etcGuida() const { return m_etcGuida; }
    DatoScheda& Dato() { return m_DatoScheda; }
    // The copy under way (tests cancel it from its progress signal).
    copiaArchivi::CopiaAlbero& Copia() { return m_copia; }

    bool ConsentiUscita() override;

    // OK: the copy.
    void accept() override;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    void MostraUltimaCopia();
    void Sfoglia();
    // Gives the destination's message, or the empty text when it can take the copy.
    QString ControllaDestinazione(const QString& destinazione) const;
    void EseguiCopia(const QString& destinazione);

    QString m_origine;
    QLabel* m_etcOrigine = nullptr;
    std::array<QLabel*, 6> m_etcLabel{};
    QTextBrowser* m_html = nullptr;
    QLabel* m_etcGuida = nullptr;
    QLineEdit* m_txtTarget = nullptr;
    QPushButton* m_cmdSfoglia = nullptr;
    QDialogButtonBox* m_QOButton1 = nullptr;
    DatoScheda m_DatoScheda;
    copiaArchivi::CopiaAlbero m_copia;
    bool m_chiudiDopoCopia = false;
};
