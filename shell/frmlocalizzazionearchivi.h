#pragma once

#include "framework/qoexplorerbar.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The data-folder location dialog: the user picks the folder of "ARCHIVI.QO", the dialog rates it
// (invalid, new structure, existing data, no write right), refuses what its mode does not allow,
// asks for confirmation and hands back the composed data folder. Modes: 0 change of place, 1 first
// start on this computer, 2 stored data unreachable (with the remote-assistance button). It writes
// nothing but its write probe, a uniquely named folder removed again at once.
//
//     frmLocalizzazioneArchivi finestra;
//     finestra.cPercorsoPrecedente = qoSistema::Percorso(2);
//     finestra.cDatabase = "CatalogoProtocolli.MDB";
//     finestra.exec();  // then read cNuovoPercorso and lCreaStruttura
class frmLocalizzazioneArchivi : public QDialog, public qoExplorerBarEventi
{
public:
    explicit frmLocalizzazioneArchivi(QWidget* proprietario = nullptr);

    // In: the current data folder (empty at a first start) and the file that marks existing data.
    QString cPercorsoPrecedente;
    QString cDatabase;
    // Out: the confirmed data folder (empty when nothing was confirmed) and whether it holds no
    // catalogue yet.
    QString cNuovoPercorso;
    bool lCreaStruttura = false;

    // Rating of a folder.
    enum Esito : std::uint8_t { kNonValido = 0, kNuovaStruttura = 1, kDatiEsistenti = 2, kNonScrivibile = 3 };

    // The texts of the mode (0, 1, 2).
    void ImpostaTesti(std::uint8_t nModalita);
    // Splits the path into cRadice, cCartellaArchivi, cCartellaProgramma, and finds cServer, the
    // server of the network mount that holds the path (empty for a local path).
    void ScomponiPercorso(const QString& cPercorso);
    // Rates the path and sets cSottocartella, the text that leads from it to the data folder.
    std::uint8_t ValutaPercorso(const QString& cPercorso);
    // Rates the path in the text box and shows the rating in label 5.
    void MostraEsitoPercorso();

    // The write probe: true when a folder can be made (and removed) in the folder given. The
    // program's own makes a uniquely named folder there; tests put their answer in its place
    // (they run as root, who may write anywhere). An empty function puts the program's own back.
    using ProvaScrittura = std::function<bool(const QString& cCartella)>;
    static void ImpostaProvaScrittura(ProvaScrittura prova);

    std::uint8_t nModalita = 0;
    QString cSottocartella, cRadice, cCartellaArchivi, cCartellaProgramma, cServer;

    // Labels 0 title, 1 subtitle, 2 instruction, 3 warning line, 5 rating (there is no label 4).
    QLabel* etcLabel(int indice) const { return m_etcLabel.at(std::size_t(indice)); }
    QLineEdit* txtTarget = nullptr;
    QPushButton* cmdSfoglia = nullptr;
    QPushButton* cmdTeleAssistenza = nullptr;
    qoExplorerBar* qoExplorerBar1 = nullptr;

    void cmdSfoglia_Click();
    void cmdTeleAssistenza_Click();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;

private:
    std::array<QLabel*, 6> m_etcLabel{};
};
