/*
 * Drives the maintenance windows through their widgets and checks what the user sees and what each
 * action leaves behind. It covers the update notice and the global flag it sets, and the news page
 * with its files, printing and links. It also covers the about box with its configured addresses,
 * layout and keyboard handling. Each window is built by name through MainModulo::CreaFinestra and
 * owned by a unique_ptr for the length of the test. The ProvaInformazioni fixture supplies the
 * program folder, the settings writer Imposta, the loader Carica and m_aperti, the list of
 * addresses the code asked to open.
 */
#include "tests/maintenance/prova_informazioni.h"

#include "maintenance/frmabout.h"
#include "maintenance/frmavvertenzaaggiornamento.h"
#include "maintenance/frmupgrade.h"
#include "maintenance/informazioni.h"
#include "platform/print/output_choice.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <clocale>
#include <memory>

namespace {

// Builds a window by its registered name and casts it to T. A failed lookup or cast records a
// failure that names the window, and the returned pointer then holds null.
template <typename T>
std::unique_ptr<T> Crea(const QString& nome)
{
    // qobject_cast yields null both when CreaFinestra gives null and when the window is of another
    // class, so one check covers both cases.
    auto* finestra = qobject_cast<T*>(MainModulo::CreaFinestra(nome));
    EXPECT_NE(finestra, nullptr) << nome.toStdString();
    return std::unique_ptr<T>(finestra);
}

// Closes the window through its close box.
bool ChiudiConBox(QWidget& finestra)
{
    // close() sends a close event, the same path the title bar's close box takes, so the window's
    // own close handling runs. Its result tells whether the window accepted the close.
    return finestra.close();
}

} // namespace

// ---- update notice ----

using AvvertenzaTest = ProvaInformazioni;

// Every way out of the notice must hide it, but only the confirm button may leave
// MainModulo::lAggiorna true.
TEST_F(AvvertenzaTest, OnlyTheConfirmButtonSetsTheFlag)
{
    const std::vector<std::pair<const char*, std::function<void(frmAvvertenzaAggiornamento&)>>> modi = {
        {"Esc", [](frmAvvertenzaAggiornamento& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Chiu&di", [](frmAvvertenzaAggiornamento& f) { f.cmdAnnulla()->click(); }},
        {"close box", [](frmAvvertenzaAggiornamento& f) { ChiudiConBox(f); }},
        {"Aggiorna &Programma", [](frmAvvertenzaAggiornamento& f) { f.cmdOK()->click(); }},
    };
    // A fresh window for each mode keeps one action from inheriting the state left by the previous
    // one.
    for (const auto& [nome, azione] : modi) {
        auto avviso = Crea<frmAvvertenzaAggiornamento>(QStringLiteral("frmAvvertenzaAggiornamento"));
        // The flag is global and survives between iterations, so it is cleared before each action
        // to make the later check meaningful.
        MainModulo::lAggiorna = false;
        avviso->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(avviso.get()));
        azione(*avviso);
        EXPECT_FALSE(avviso->isVisible()) << nome;
        // The expected value is true only for the entry whose name equals the confirm button's
        // caption.
        EXPECT_EQ(MainModulo::lAggiorna, QString::fromUtf8(nome) == QLatin1String("Aggiorna &Programma")) << nome;
    }
    // Leaves the global flag false so that later tests do not start with an update already
    // requested.
    MainModulo::lAggiorna = false;
}

TEST_F(AvvertenzaTest, TenLinesAndTwoButtonsAsWritten)
{
    auto avviso = Crea<frmAvvertenzaAggiornamento>(QStringLiteral("frmAvvertenzaAggiornamento"));
    EXPECT_EQ(avviso->windowTitle(), "Informazione sull' Aggiornamento Automatico del Programma");
    EXPECT_EQ(avviso->etcLabel(0)->text(), "Cosa fare se il programma non si aggiorna?");
    EXPECT_EQ(avviso->etcLabel(4)->text(), "Firewall e Antivirus");
    EXPECT_EQ(avviso->etcLabel(9)->text(), "Se il problema persiste, contattare il nostro Servizio Assistenza.");
    EXPECT_EQ(avviso->cmdOK()->text(), "Aggiorna &Programma");
    EXPECT_EQ(avviso->cmdAnnulla()->text(), "Chiu&di");
    // Each of the ten labels is measured by wrapping its text at the label's width under a very
    // tall bound. If the needed height exceeded the label's height, the bottom lines would be cut
    // off.
    for (int i = 0; i < 10; ++i) {
        const QLabel* riga = avviso->etcLabel(i);
        const QRect testo = riga->fontMetrics().boundingRect(QRect(0, 0, riga->width(), 100000), Qt::TextWordWrap,
                                                            riga->text());
        EXPECT_LE(testo.height(), riga->height()) << i; // no line is clipped
    }
}

// ---- update news ----

class NovitaTest : public ProvaInformazioni
{
protected:
    // Passing empty hooks puts the default page eraser and print output back. A test that makes
    // deletion fail or sends printing to a PDF therefore cannot affect the next test.
    void TearDown() override
    {
        frmUpgrade::ImpostaEliminatore({});
        qoprint::setOutputChooser({});
        ProvaInformazioni::TearDown();
    }

    // Writes the file into m_programma, the folder whose kPagina the tests expect the news window
    // to display.
    void ScriviPagina(const QString& nome, const QByteArray& testo)
    {
        QFile file(m_programma + nome);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testo);
    }

    // Writes the current news page and, unless told not to, the older one too, so the tests can
    // check that both are deleted or kept.
    void Pagine(bool precedente = true)
    {
        ScriviPagina(frmUpgrade::kPagina, "<html><body><h1>Novità della versione 2.0</h1><p>Testo</p></body></html>");
        if (precedente)
            ScriviPagina(frmUpgrade::kPaginaPrecedente, "<html><body>Vecchie novità</body></html>");
    }

    bool Esiste(const QString& nome) const { return QFile::exists(m_programma + nome); }
};

// With the box ticked, closing by button and closing by the close box must both delete the current
// and the older page. The last case checks that this still holds when the older page was never
// written.
TEST_F(NovitaTest, TickedDeletesBothPagesOnEitherClose)
{
    const std::vector<std::pair<const char*, bool>> casi = {
        {"&Chiudi", true}, {"close box", true}, {"&Chiudi without the older page", false}};
    for (const auto& [nome, precedente] : casi) {
        Pagine(precedente);
        // The page must count as due before the window opens, otherwise the final check would
        // prove nothing.
        ASSERT_TRUE(frmUpgrade::DaMostrare());
        auto novita = Crea<frmUpgrade>(QStringLiteral("frmUpgrade"));
        EXPECT_TRUE(novita->html()->toPlainText().contains("Novità della versione 2.0")) << nome;
        EXPECT_FALSE(novita->chkVisualizza()->isChecked());
        novita->show();
        novita->chkVisualizza()->setChecked(true);
        // Case names starting with "close" take the close-box path, and the rest click the button.
        if (QString::fromUtf8(nome).startsWith(QLatin1String("close")))
            ChiudiConBox(*novita);
        else
            novita->cmdChiudi()->click();
        EXPECT_FALSE(Esiste(frmUpgrade::kPagina)) << nome;
        EXPECT_FALSE(Esiste(frmUpgrade::kPaginaPrecedente)) << nome;
        EXPECT_FALSE(frmUpgrade::DaMostrare()) << nome;
    }
}

// With the box left unticked, closing keeps both files and the news stays due through the hooks of
// MainModulo.
TEST_F(NovitaTest, UntickedKeepsBothPages)
{
    Pagine();
    auto novita = Crea<frmUpgrade>(QStringLiteral("frmUpgrade"));
    novita->show();
    novita->cmdChiudi()->click();
    EXPECT_TRUE(Esiste(frmUpgrade::kPagina));
    EXPECT_TRUE(Esiste(frmUpgrade::kPaginaPrecedente));
    EXPECT_TRUE(MainModulo::Agganci().NovitaDaMostrare());
}

// The eraser reports failure for every file, as a folder that cannot be written would. The files
// remain, yet the dismissal must still be remembered.
TEST_F(NovitaTest, ReadOnlyFolderRemembersTheDismissalUntilThePageChanges)
{
    Pagine();
    frmUpgrade::ImpostaEliminatore([](const QString&) { return false; });
    auto novita = Crea<frmUpgrade>(QStringLiteral("frmUpgrade"));
    novita->show();
    novita->chkVisualizza()->setChecked(true);
    novita->cmdChiudi()->click();
    EXPECT_TRUE(Esiste(frmUpgrade::kPagina));
    EXPECT_TRUE(Esiste(frmUpgrade::kPaginaPrecedente));
    EXPECT_FALSE(MainModulo::Agganci().NovitaDaMostrare());

    // Different page content counts as new news, so it is due again even though the previous page
    // was dismissed.
    ScriviPagina(frmUpgrade::kPagina, "<html><body><h1>Novità della versione 3.0, più lunga</h1></body></html>");
    EXPECT_TRUE(MainModulo::Agganci().NovitaDaMostrare());
}

// With no page written, nothing is due.
TEST_F(NovitaTest, NoPageNothingToShow)
{
    EXPECT_FALSE(frmUpgrade::DaMostrare());
}

// The chooser answers every print request with PDF output to a file in the test folder, so
// printing opens no dialog. The pdftotext tool then extracts the text to prove that the page
// heading reached the PDF.
TEST_F(NovitaTest, PrintWritesThePageToTheChosenPdf)
{
    Pagine();
    const QString pdf = m_cartella.filePath(QStringLiteral("novita.pdf"));
    qoprint::setOutputChooser([pdf](const qoprint::StartRequest&) {
        return std::optional<qoprint::OutputChoice>(qoprint::OutputChoice{qoprint::OutputKind::Pdf, pdf, nullptr});
    });
    auto novita = Crea<frmUpgrade>(QStringLiteral("frmUpgrade"));
    novita->cmdStampa()->click();
    QProcess testo;
    testo.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(testo.waitForFinished());
    EXPECT_TRUE(QString::fromUtf8(testo.readAllStandardOutput()).contains("Novità della versione 2.0"));
}

// Links are emitted straight from the browser. Only the https and mailto ones reach m_aperti,
// while ftp and file links are dropped and leave the page as it was. A relative link is instead
// loaded inside the browser.
TEST_F(NovitaTest, LinksOpenOnlyWebAndMailAddresses)
{
    Pagine();
    ScriviPagina(QStringLiteral("altra.htm"), "<html><body>Seconda pagina</body></html>");
    auto novita = Crea<frmUpgrade>(QStringLiteral("frmUpgrade"));
    emit novita->html()->anchorClicked(QUrl(QStringLiteral("https://example.org/novita")));
    emit novita->html()->anchorClicked(QUrl(QStringLiteral("mailto:assistenza@example.org")));
    emit novita->html()->anchorClicked(QUrl(QStringLiteral("ftp://example.org/file")));
    emit novita->html()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(m_aperti, QStringList({"https://example.org/novita", "mailto:assistenza@example.org"}));
    EXPECT_TRUE(novita->html()->toPlainText().contains("Novità della versione 2.0"));
    emit novita->html()->anchorClicked(QUrl(QStringLiteral("altra.htm")));
    EXPECT_TRUE(novita->html()->toPlainText().contains("Seconda pagina"));
}

// Worked numbers for an inner area 8955 wide by 5370 high. The html area is 4770 high, that is
// 5370 minus 600. The checkbox top is 4970, which is 4770 plus 200. Chiudi sits at x 7760 (8955 −
// 1095 − 100) and y 4895 (5370 − 375 − 100). Stampa sits one button width and another 100 further
// left, at x 6565.
TEST_F(NovitaTest, LayoutOfTheInnerArea)
{
    const frmUpgrade::Disposizione d = frmUpgrade::Disponi(8955, 5370);
    EXPECT_EQ(d.html, QRect(0, 0, 8955, 4770));
    EXPECT_EQ(d.chkVisualizza, QRect(100, 4970, 4455, 255));
    EXPECT_EQ(d.cmdChiudi, QRect(8955 - 1095 - 100, 5370 - 375 - 100, 1095, 375));
    EXPECT_EQ(d.cmdStampa, QRect(8955 - 2 * 1095 - 200, 5370 - 375 - 100, 1095, 375));
}

// ---- about box ----

class AboutTest : public ProvaInformazioni
{
protected:
    // The box of an installation that names its site and its e-mail address, shown.
    std::unique_ptr<frmAbout> ConIndirizzi()
    {
        // Both settings are written before Carica so that the box reads them when it is built.
        Imposta(QStringLiteral("IndirizzoInternet"), QStringLiteral("https://www.tavolent.example"));
        Imposta(QStringLiteral("IndirizzoEMail"), QStringLiteral("assistenza@tavolent.example"));
        Carica();
        auto about = Crea<frmAbout>(QStringLiteral("frmAbout"));
        about->show();
        return about;
    }
};

// "1.2.34" becomes "1.2.0034" because the third part is padded to four digits. The month name must
// stay Italian even after the C locale is set in both Qt and the C library. A null date drops the
// parenthesised part. Fewer than three parts, or a part that is not a number, gives an empty
// string.
TEST_F(AboutTest, VersionTextWithItalianMonthWhateverTheLocale)
{
    const QDate data(2025, 3, 5);
    EXPECT_EQ(manutenzione::TestoVersione("1.2.34", data), "Versione 1.2.0034 (5 marzo 2025)");
    // Keeps the current Qt default locale so it can be restored after the C-locale check.
    const QLocale prima;
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(manutenzione::TestoVersione("1.2.34", data), "Versione 1.2.0034 (5 marzo 2025)");
    QLocale::setDefault(prima);
    // VersioneConData gives the same padded number and date without the "Versione " prefix. For
    // example "10.0.1" becomes "10.0.0001".
    EXPECT_EQ(manutenzione::VersioneConData("10.0.1", QDate(2024, 12, 31)), "10.0.0001 (31 dicembre 2024)");
    EXPECT_EQ(manutenzione::TestoVersione("1.2.34", QDate()), "Versione 1.2.0034");
    EXPECT_EQ(manutenzione::TestoVersione("1.2", data), "");
    EXPECT_EQ(manutenzione::TestoVersione("1.x.3", data), "");
}

// While the main window is disabled, neither a click, a key, a label click nor a loss of
// activation may close the box. Once the main window is enabled again, a single click closes it.
// QPointer is used because the box may delete itself.
TEST_F(AboutTest, StaysWhileTheMainWindowIsDisabledThenOneClickCloses)
{
    frmMain& principale = Carica();
    principale.show();
    principale.setEnabled(false);
    ASSERT_TRUE(MainModulo::MostraFinestra(QStringLiteral("frmAbout")));
    // MostraFinestra shows the default instance registered under the name, so the test fetches
    // that same instance instead of creating one.
    QPointer<frmAbout> about = qobject_cast<frmAbout*>(MainModulo::IstanzaPredefinita(QStringLiteral("frmAbout")));
    ASSERT_TRUE(about);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.data()));

    QTest::mouseClick(about.data(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(about.data(), Qt::Key_A);
    QTest::mouseClick(about->etcLabel(1), Qt::LeftButton);
    // Simulates the box losing activation without needing another window.
    QEvent disattiva(QEvent::ActivationChange);
    QCoreApplication::sendEvent(about.data(), &disattiva);
    EXPECT_TRUE(about && about->isVisible());

    principale.setEnabled(true);
    QTest::mouseClick(about.data(), Qt::LeftButton, {}, QPoint(5, 5));
    // Passes whether the box was deleted or only hidden.
    EXPECT_TRUE(!about || !about->isVisible());
}

TEST_F(AboutTest, NoticeLinesDoNothingLinksOpenTheSettings)
{
    auto about = ConIndirizzi();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.get()));
    EXPECT_FALSE(about->imgQOLogo()->pixmap().isNull());
    EXPECT_EQ(about->etcTavolent(2)->text(), "Home page: https://www.tavolent.example");

    QTest::mouseClick(about->etcTavolent(0), Qt::LeftButton);
    QTest::mouseClick(about->etcTavolent(1), Qt::LeftButton);
    EXPECT_TRUE(m_aperti.isEmpty());
    EXPECT_TRUE(about->isVisible());
    QTest::mouseClick(about->imgQOLogo(), Qt::LeftButton);
    QTest::mouseClick(about->etcTavolent(2), Qt::LeftButton);
    QTest::mouseClick(about->etcTavolent(3), Qt::LeftButton);
    EXPECT_EQ(m_aperti, QStringList({"https://www.tavolent.example", "https://www.tavolent.example",
                            "mailto:assistenza@tavolent.example"}));
}

// Focus starts on the box itself, not on a link, and modifier keys alone must not close it. Tab
// then reaches the site line and the e-mail line in order. Return and Space open the focused link
// and keep the box, and Escape closes it.
TEST_F(AboutTest, TabReachesTheLinksWhichEnterOrSpaceOpenAndOtherKeysButModifiersClose)
{
    auto about = ConIndirizzi();
    about->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about.get()));
    EXPECT_EQ(QApplication::focusWidget(), about.get()) << "no link is chosen before the user chooses one";
    for (const Qt::Key modificatore : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
        QTest::keyClick(about.get(), modificatore);
    ASSERT_TRUE(about->isVisible()) << "a key that only modifies closed the box";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), about->etcTavolent(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), about->etcTavolent(3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(m_aperti, QStringList({"https://www.tavolent.example", "mailto:assistenza@tavolent.example"}));
    ASSERT_TRUE(about->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(about->isVisible());
}

// For each combination of configured addresses, Tab and Return must open only the configured ones,
// in order. Each line without an address shows the arrow cursor, takes no Tab focus, and a click
// on it neither opens nor closes anything.
TEST_F(AboutTest, AnAddressNotSetIsPlainTextAndOneSetAKeyboardLink)
{
    const QString sito = QStringLiteral("https://www.tavolent.example");
    const QString posta = QStringLiteral("assistenza@tavolent.example");
    const struct
    {
        const char* nome;
        QString sito, posta;
        QStringList aperti; // by Tab and Enter, link after link
    } casi[] = {
        {"none", {}, {}, {}},
        {"site only", sito, {}, {sito}},
        {"e-mail only", {}, posta, {"mailto:" + posta}},
    };
    Carica();
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Imposta(QStringLiteral("IndirizzoInternet"), caso.sito);
        Imposta(QStringLiteral("IndirizzoEMail"), caso.posta);
        // Cleared for each case because m_aperti is shared across the loop.
        m_aperti.clear();
        auto about = Crea<frmAbout>(QStringLiteral("frmAbout"));
        about->show();
        about->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(about.get()));
        // One Tab and one Return per expected address. Lines without an address take no Tab focus,
        // so each Tab lands on the next configured one.
        for (int i = 0; i < caso.aperti.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(m_aperti, caso.aperti);

        // Without its address a line neither points nor opens, and a click on it keeps the box.
        const struct
        {
            QWidget* controllo;
            bool indirizzo;
        } righe[] = {{about->etcTavolent(2), !caso.sito.isEmpty()}, {about->etcTavolent(3), !caso.posta.isEmpty()},
                     {about->imgQOLogo(), !caso.sito.isEmpty()}};
        for (const auto& riga : righe) {
            SCOPED_TRACE(riga.controllo->objectName().toStdString());
            EXPECT_EQ(riga.controllo->cursor().shape(), riga.indirizzo ? Qt::PointingHandCursor : Qt::ArrowCursor);
            if (riga.indirizzo)
                continue;
            EXPECT_FALSE(riga.controllo->focusPolicy() & Qt::TabFocus);
            QTest::mouseClick(riga.controllo, Qt::LeftButton);
            EXPECT_EQ(m_aperti, caso.aperti);
            EXPECT_TRUE(about->isVisible());
        }
    }
}

// Long addresses must fit their labels whole, lie inside the box and start to the right of the
// logo.
TEST_F(AboutTest, LongAddressesAreShownWholeBesideTheLogo)
{
    Imposta(QStringLiteral("IndirizzoInternet"), QStringLiteral("https://www.example.com/pelvora/assistenza-clienti"));
    Imposta(QStringLiteral("IndirizzoEMail"), QStringLiteral("assistenza.clienti@example.com"));
    Carica();
    auto about = Crea<frmAbout>(QStringLiteral("frmAbout"));
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.get()));
    const QRect logo = about->imgQOLogo()->geometry();
    // geometry().right() is the last pixel column, which is why one is added before comparing with
    // the edge converted by manutenzione::Px.
    for (const int indice : {2, 3}) {
        const QLabel* indirizzo = about->etcTavolent(indice);
        SCOPED_TRACE(indirizzo->text().toStdString());
        EXPECT_GE(indirizzo->width(), indirizzo->fontMetrics().horizontalAdvance(indirizzo->text()));
        EXPECT_TRUE(about->rect().contains(indirizzo->geometry()));
        EXPECT_GT(indirizzo->x(), logo.right());
        // Still right-aligned at the place drawn for it.
        EXPECT_EQ(indirizzo->geometry().right() + 1, manutenzione::Px(8865));
    }
}

// The box is built without Carica and without being shown, so neither address is set and clicks on
// both lines must open nothing.
TEST_F(AboutTest, EmptyAddressesOpenNothing)
{
    auto about = Crea<frmAbout>(QStringLiteral("frmAbout"));
    QTest::mouseClick(about->etcTavolent(2), Qt::LeftButton);
    QTest::mouseClick(about->etcTavolent(3), Qt::LeftButton);
    EXPECT_TRUE(m_aperti.isEmpty());
}
