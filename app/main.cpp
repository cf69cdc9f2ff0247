// The program: the application object, the termination handler, Italian, the folders'
// registrations, the start-up and the event loop.
#include "core/messaggio.h"
#include "lookups/registra.h"
#include "maintenance/manutenzione.h"
#include "platform/desktop/caratteri.h"
#include "platform/desktop/stile.h"
#include "platform/dialogs/regoletastiera.h"
#include "register/registra.h"
#include "shell/avvio.h"
#include "shell/mainmodulo.h"
#include "shell/uscita.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

// An exception that escapes an event handler is shown and the program goes on.
class Applicazione : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* destinatario, QEvent* evento) override
    {
        try {
            return QApplication::notify(destinatario, evento);
        } catch (const std::exception& errore) {
            qoSistema::Messaggio(QString::fromLocal8Bit(errore.what()), 16, QStringLiteral("Errore"));
            return false;
        }
    }
};

// With the rule "pelvora.finestre.debug=true" (QT_LOGGING_RULES) the program names on its error
// output every window it shows, so that whoever drives it from outside knows where it waits.
Q_LOGGING_CATEGORY(finestre, "pelvora.finestre", QtWarningMsg)

class FinestreMostrate : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show && oggetto->isWidgetType())
            if (const auto* finestra = static_cast<QWidget*>(oggetto); finestra->isWindow())
                qCDebug(finestre).noquote() << "finestra mostrata:" << finestra->windowTitle();
        return false;
    }
};

int g_tubo[2] = {-1, -1};

void SegnaleRicevuto(int)
{
    const char segno = 1;
    [[maybe_unused]] const ssize_t scritti = ::write(g_tubo[1], &segno, 1);
}

// The forced exit, once, however many requests arrive.
void Termina()
{
    static bool richiesta = false;
    if (richiesta)
        return;
    richiesta = true;
    MainModulo::ChiudiProgramma(true);
}

// SIGTERM, SIGINT and SIGHUP are written into a pipe from the first moment; the event loop reads
// it once the application exists.
void InstallaSegnali()
{
    if (::pipe2(g_tubo, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction azione = {};
    azione.sa_handler = SegnaleRicevuto;
    sigemptyset(&azione.sa_mask);
    azione.sa_flags = SA_RESTART;
    for (int segnale : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(segnale, &azione, nullptr);
}

// The pipe's requests and the session manager's end of the session become the forced exit.
void AscoltaTerminazione(QApplication& applicazione)
{
    if (g_tubo[0] >= 0) {
        auto* lettore = new QSocketNotifier(g_tubo[0], QSocketNotifier::Read, &applicazione);
        QObject::connect(lettore, &QSocketNotifier::activated, &applicazione, [] {
            char segni[16];
            while (::read(g_tubo[0], segni, sizeof segni) > 0) {
            }
            Termina();
        });
    }
    QObject::connect(&applicazione, &QGuiApplication::commitDataRequest, &applicazione,
                     [](QSessionManager&) { Termina(); });
}

} // namespace

int main(int argc, char* argv[])
{
    InstallaSegnali();
    Applicazione applicazione(argc, argv);
    AscoltaTerminazione(applicazione);
    if (finestre().isDebugEnabled())
        applicazione.installEventFilter(new FinestreMostrate(&applicazione));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavolent"));
    QCoreApplication::setApplicationName(QStringLiteral("Pelvora"));
    QApplication::setQuitOnLastWindowClosed(false);
    shell::ImpostaLingua();
    caratteri::CaricaCaratteriFinestre();
    dialoghi::ImpostaRegoleTastiera(applicazione);
    stile::ImpostaStileProgramma();

    MainModulo::ImpostaCartellaProgramma(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    shell::Registra();
    manutenzione::Registra();
    lookups::Registra();
    registro::Registra();
    try {
        if (!MainModulo::Main())
            return 0;
    } catch (const std::exception& errore) {
        qoSistema::Messaggio(QString::fromLocal8Bit(errore.what()), 16, QStringLiteral("Errore"));
        return 1;
    }
    return QApplication::exec();
}
