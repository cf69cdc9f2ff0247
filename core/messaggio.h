#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace qoSistema {

// Answers of the message box.
inline constexpr std::uint8_t kOK = 1, kAnnulla = 2, kInterrompi = 3, kRiprova = 4, kIgnora = 5, kSI = 6, kNO = 7;

// Shows a message in the program's modal message box and gives the button pressed (kOK ... kNO;
// kAnnulla when the box is closed without a button). `nParametri` packs the buttons (low four
// bits), the icon (next four bits) and the default button (multiples of 256), as the Windows
// message-box flags do; `nFontSize` 0 means 12 points; `nRighe` is only kept in the session store.
// The box takes its data from the session store (MessaggioFinestra, TitoloFinestra,
// ParametriFinestra, FontSizeFinestra, RigheFinestra) and leaves the answer in OutputFinestra.
std::uint8_t Messaggio(const QString& cTesto, long nParametri = 0, const QString& cTitoloMessaggio = {},
    std::uint8_t nRighe = 0, long nFontSize = 0);

// Scripted answers for tests. While an object lives, Messaggio shows nothing: it records the
// message, answers with the next scripted answer (kAnnulla, as a box closed without a button, once
// the script has run out) and leaves the session store as the box would.
//
//     qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
//     ... code that asks a question ...
//     EXPECT_EQ(risposte.mostrati().at(0).testo, "Si desidera continuare?");
class RisposteMessaggio
{
public:
    struct Mostrato
    {
        QString testo;
        long codice;
        QString titolo;
    };

    explicit RisposteMessaggio(QList<std::uint8_t> risposte = {});
    // Each message answered by what `risposta` gives for it.
    explicit RisposteMessaggio(std::function<std::uint8_t(const Mostrato&)> risposta);
    ~RisposteMessaggio();
    RisposteMessaggio(const RisposteMessaggio&) = delete;
    RisposteMessaggio& operator=(const RisposteMessaggio&) = delete;

    const QList<Mostrato>& mostrati() const { return m_mostrati; }

    // Used by Messaggio.
    std::uint8_t rispondi(Mostrato messaggio);

private:
    QList<std::uint8_t> m_risposte;
    std::function<std::uint8_t(const Mostrato&)> m_risposta;
    QList<Mostrato> m_mostrati;
    RisposteMessaggio* m_precedente;
};

} // namespace qoSistema

// The message box window. It reads its message from the session store when it is made and stores
// the answer when it closes.
class frmFinestraMessaggio : public QDialog
{
public:
    explicit frmFinestraMessaggio(QWidget* proprietario = nullptr);

    std::uint8_t risposta() const { return m_risposta; }
    QPushButton* pulsante(std::uint8_t risposta) const;

    void done(int esito) override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    bool premiTasto(QKeyEvent* evento);

    std::uint8_t m_risposta = qoSistema::kAnnulla;
    QList<QPushButton*> m_pulsanti;
};
