#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

class BarraAvanzamento;
class QEventLoop;
class QLabel;
class QOFtp;
class QWidget;

// One FTP session of the support window with the support server: connect and enter a folder,
// wait for each operation, upload a package under its final name, disconnect and release. The
// outcome is read in the flags; the progress bar and the two labels show what is going on.
//
// Every wait runs an event loop (the user can interrupt with Interrompi meanwhile), bounded by the
// server time-out + 10 s without any news from the client (a state change or transferred bytes): an
// expiry is a failed step and breaks the operation off. The object can
// be destroyed while it waits (its window closes): the procedures then return at once.
class SessioneAssistenza : public QObject
{
public:
    struct Controlli
    {
        QWidget* finestra = nullptr; // texts are written and the bar moved only while it is visible
        BarraAvanzamento* barProgress = nullptr;
        QLabel* etcUserInfo = nullptr;
        QLabel* etcFTPInfo = nullptr;
        QWidget* cmdAnnulla = nullptr; // shown during an upload
    };

    SessioneAssistenza(Controlli controlli, QObject* parent);
    ~SessioneAssistenza() override;

    // Opens a session and enters "<base folder>ASSISTENZA/<cCartella>"; lErrore tells the outcome.
    // A call the client refuses is reported once in the message box (not after an interruption).
    void ConnessioneServer(const QString& cCartella);
    // Waits for the completion of the operation just started.
    void AttendiEvento();
    // Uploads `cFile` as the package of `cCodice` under its temporary name and renames it; after an
    // interruption removes what was uploaded.
    void InvioPacchetto(const QString& cFile, const QString& cCodice);
    // Ends the server session (not waited for) and releases the client.
    void DisconnessioneServer();
    void ChiudiSessione();
    // The user's interruption: breaks off what runs and ends the current wait.
    void Interrompi();

    QOFtp* Ftp() const { return objFtp; }
    // What the first failed step of the session ran into, for the user.
    QString Motivo() const;

    bool lEvento = false;
    bool lErrore = false;
    bool lAnnulla = false;
    // The last InvioPacchetto left the package on the server under its final name.
    bool lConsegnato = false;
    // The status of the first failed operation of the session (0 while none failed).
    int nEsito = 0;
    // The session has already told the user why it could not start.
    bool lAvvisato = false;
    qint64 nTotaleByte = 0;
    double nInizioTrasferimento = 0; // seconds, on Secondi()'s clock

    // A steady clock in seconds for the transfer figures.
    static double Secondi();

private:
    void Completato(int AsyncResultStatus);
    void StatoCambiato(int SessionState);
    void Avanzamento(qint64 lngBytesTransferred);
    // Runs events until `fine` holds or the wait expires; false when the object was destroyed.
    template <typename Fine>
    bool Attendi(Fine fine);
    void Avanza(int passo);
    // The wait under way may last the time-out + 10 s from now.
    void Rinnova();
    void InformaUtente(const QString& testo);
    // A call the client refused at once.
    void Rifiutato();

    Controlli m_controlli;
    QOFtp* objFtp = nullptr;
    QEventLoop* m_ciclo = nullptr;
    int m_timeout = 30;
    QDeadlineTimer m_scadenza;
};
