#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

#include <functional>

class QLineEdit;

// "Elimina Archivio": deletes the archive in line after its administrator password has been
// typed again. The archive's folder takes the name of its code followed by ".BAK" (an older folder
// of that name is removed) and its catalogue row goes; all of it or nothing.
class frmElimina : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmElimina(QWidget* parent = nullptr);

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;

    // Renames a folder (never onto an existing name). False with the error's number and
    // description in `errore`. Replaceable for tests; an empty function restores the real one.
    using Rinomina = std::function<bool(const QString& da, const QString& a, QString& errore)>;
    static void ImpostaRinomina(Rinomina rinomina);

    qoExplorerBar* qoExplorerBar1 = nullptr;

protected:
    void hideEvent(QHideEvent* evento) override;

private:
    QLineEdit* txtDescrizione;
    QString m_codice; // the archive in line when the card was cleared
};
