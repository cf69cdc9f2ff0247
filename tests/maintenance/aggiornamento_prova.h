#pragma once

// What the update tests share: a signing key made for the test, packages, and a private registry.

#include "platform/settings/registry.h"
#include "tools/pacchettoaggiornamento/pacchetto.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <functional>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& testo, std::ostream* uscita)
{
    *uscita << '"' << testo.toStdString() << '"';
}

namespace prova {

inline QByteArray leggi(const QString& percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<assente>");
}

inline void scrivi(const QString& percorso, const QByteArray& dati)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << percorso.toStdString();
    file.write(dati);
}

// A fresh Ed25519 key pair: the private key is written as PEM to `pem`; the base64 public key
// is returned.
inline QString creaChiave(const QString& pem)
{
    EVP_PKEY* chiave = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    BIO* file = BIO_new_file(QFile::encodeName(pem).constData(), "w");
    EXPECT_TRUE(chiave && file && PEM_write_bio_PrivateKey(file, chiave, nullptr, nullptr, 0, nullptr, nullptr) == 1);
    BIO_free(file);
    EVP_PKEY_free(chiave);
    return pacchetto::ChiavePubblica(pem);
}

// A package made of `corpo` and then `coda` (its trailer), with "<pacchetto>.sig" signed by the
// key of `pem`; with `firmaValida` false the signature is of other bytes.
inline void scriviPacchetto(const QString& pacchetto, const QByteArray& corpo, const QByteArray& coda, const QString& pem,
    bool firmaValida = true)
{
    scrivi(pacchetto, corpo + coda);
    scrivi(pacchetto + ".sig", pacchetto::Firma(firmaValida ? corpo + coda : corpo, pem));
}

inline QByteArray coda(const QString& versione)
{
    return "[Informazioni]\r\nVersione=" + versione.toLatin1() + "\r\n";
}

// The program's registry in a file of the test's own, forgotten at the end.
class RegistroProva
{
public:
    explicit RegistroProva(const QString& file) { QORegistry::ImpostaArchivio(file); }
    ~RegistroProva() { QORegistry::ImpostaArchivio({}); }
    RegistroProva(const RegistroProva&) = delete;
    RegistroProva& operator=(const RegistroProva&) = delete;

    static QORegistry programma() { return QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora")); }
};

// A user at the update check window ("frmVerificaAggiornamenti") while the object lives: does
// `allaComparsa` with the window as soon as the window can take input once shown, and `allOfferta`
// as soon as it offers a newer package ("&Prosegui" shown). No action: the user leaves it alone.
class UtenteVerifica : public QObject
{
public:
    std::function<void(QWidget& finestra)> allaComparsa;
    std::function<void(QWidget& finestra)> allOfferta;

    UtenteVerifica() { qApp->installEventFilter(this); }
    ~UtenteVerifica() override { qApp->removeEventFilter(this); }
    UtenteVerifica(const UtenteVerifica&) = delete;
    UtenteVerifica& operator=(const UtenteVerifica&) = delete;

    static void Spunta(QWidget& finestra) { finestra.findChild<QCheckBox*>(QStringLiteral("chkScaricaFile"))->click(); }
    static void Premi(QWidget& finestra, const char* pulsante)
    {
        finestra.findChild<QAbstractButton*>(QString::fromLatin1(pulsante))->click();
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::Show || !oggetto->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(oggetto);
        const QString nome = widget->objectName();
        const auto& azione = nome == QLatin1String("frmVerificaAggiornamenti") ? allaComparsa
            : nome == QLatin1String("cmdProsegui")                             ? allOfferta
                                                                                : kNessuna;
        // A user acts once the window is on the screen: at the program's next turn of its event loop.
        if (azione)
            QTimer::singleShot(0, this, [azione, finestra = QPointer<QWidget>(widget->window())] {
                if (finestra)
                    azione(*finestra);
            });
        return false;
    }

private:
    inline static const std::function<void(QWidget&)> kNessuna;
};

} // namespace prova
