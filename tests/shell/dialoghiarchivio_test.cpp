// The archive dialogs as the user meets them: fixed size and centred without a maximise button,
// every password box masked, Enter in the password box of a login confirming it.
#include "archivi_fixture.h"

#include "shell/frmapri.h"
#include "shell/frmconfigurazione.h"
#include "shell/frmelimina.h"
#include "shell/frmgestionepassword.h"
#include "shell/frmnuovo.h"
#include "shell/frmpassword.h"

#include <QScreen>
#include <QTest>

namespace {

class DialoghiArchivio : public ArchiviTest
{
protected:
    void SetUp() override
    {
        ArchiviTest::SetUp();
        // ABC's first password is Gestore1, the one the frmPassword login below types.
        CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"),
                     {QStringLiteral("Gestore1"), {}, {}, QStringLiteral("Riservata1")});
        mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("ABC"));
        // Every dialog opens with archive ABC in line and its Protocollo database open under the
        // in-line connection.
        ASSERT_TRUE(qoGestioneTabelle::ApriDatabase(5, QStringLiteral("Protocollo"), mDittaInLinea::kConnessione));
    }

    // Shows the window and waits for its task panel to be set up; false when it is gone meanwhile.
    static bool Mostra(const QPointer<QWidget>& finestra)
    {
        finestra->show();
        // The QPointer is checked on each poll, since the window may delete itself while being
        // shown.
        return Attendi([&] {
            const auto* barra = finestra ? finestra->findChild<qoExplorerBar*>() : nullptr;
            return barra && ProvaExplorerBar::SetupConcluso(*barra);
        });
    }
};

struct Finestra
{
    const char* nome;
    std::function<QWidget*()> crea;
};

// One factory per dialog, so each loop pass builds and shows a fresh window.
const Finestra kFinestre[] = {
    {"frmPassword", [] { return new frmPassword; }},
    {"frmPasswordDocumenti", [] { return new frmPasswordDocumenti; }},
    {"frmNuovo", [] { return new frmNuovo; }},
    {"frmElimina", [] { return new frmElimina; }},
    {"frmConfigurazione", [] { return new frmConfigurazione; }},
    {"frmGestionePassword", [] { return new frmGestionePassword; }},
    {"frmApri", [] { return new frmApri; }},
};

} // namespace

TEST_F(DialoghiArchivio, FixedCentredWithoutMaximiseAndEveryPasswordBoxMasked)
{
    for (const Finestra& caso : kFinestre) {
        SCOPED_TRACE(caso.nome);
        const QPointer<QWidget> finestra = caso.crea();
        ASSERT_TRUE(Mostra(finestra));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        EXPECT_EQ(finestra->minimumSize(), finestra->maximumSize());
        EXPECT_FALSE(finestra->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(finestra->windowFlags() & Qt::WindowMinimizeButtonHint);
        // The window's centre is compared with the centre of its screen's available area.
        const QPoint scarto = finestra->geometry().center() - finestra->screen()->availableGeometry().center();
        EXPECT_LE(scarto.manhattanLength(), 4); // the frame and the rounding of odd sizes
        for (const QLineEdit* casella : finestra->findChildren<QLineEdit*>()) {
            const QString nome = casella->objectName();
            // A box counts as a password box when its name contains "Pwd" in any case;
            // frmElimina's txtDescrizione is included too, as that is where its password is typed.
            if (nome.contains(QLatin1String("Pwd"), Qt::CaseInsensitive) ||
                (caso.nome == std::string_view("frmElimina") && nome == QLatin1String("txtDescrizione"))) {
                EXPECT_EQ(casella->echoMode(), QLineEdit::Password) << nome.toStdString();
            }
        }
        // Deleting through the QPointer is harmless if the window has already gone, since data()
        // is then null.
        delete finestra.data();
    }
}

TEST_F(DialoghiArchivio, EnterInThePasswordBoxConfirmsTheLogins)
{
    struct Caso
    {
        const char* nome;
        std::function<QWidget*()> crea;
        const char* password;
        const char* chiave;
        int valore;
    };
    const Caso casi[] = {
        {"frmPassword", [] { return new frmPassword; }, "Gestore1", "TipoUtente", 0},
        {"frmPasswordDocumenti", [] { return new frmPasswordDocumenti; }, "Riservata1", "DocRiservati", 4},
    };
    // The documents login checks against this value, so typing Riservata1 there must be accepted.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QStringLiteral("Riservata1"));
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const QPointer<QWidget> finestra = caso.crea();
        ASSERT_TRUE(Mostra(finestra));
        auto* casella = finestra->findChild<QLineEdit*>(QStringLiteral("txtPwd"));
        casella->setFocus();
        QTest::keyClicks(casella, QString::fromLatin1(caso.password));
        // Return is sent to the password box itself; the window must then close without OK being
        // clicked.
        QTest::keyClick(casella, Qt::Key_Return);
        EXPECT_TRUE(Attendi([&] { return !finestra || !finestra->isVisible(); }));
        // frmPassword must leave TipoUtente at 0, and frmPasswordDocumenti must leave DocRiservati
        // at 4.
        EXPECT_EQ(mDittaInLinea::colDatiGlobali().Item(QString::fromLatin1(caso.chiave)).toInt(), caso.valore);
        delete finestra.data();
    }
}
