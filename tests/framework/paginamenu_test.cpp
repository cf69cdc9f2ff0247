// Finding and unpacking menu pages, and the check of every page the program ships.
#include "tests/support/percorsi_di_prova.h"

#include "framework/paginamenu.h"
#include "platform/page/document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

// A program folder whose page archive holds the model page and the style sheet.
QString CartellaProgramma(const QTemporaryDir& cartella)
{
    // Builds a program folder whose archive holds the model page and the style sheet, both copied
    // from the source resources.
    const QString programma = cartella.path() + "/";
    int errore = 0;
    zip_t* archivio = zip_open(QFile::encodeName(programma + "Pelvora.dll").constData(), ZIP_CREATE, &errore);
    for (const char* nome : {"mnuEsempio.HTM", "menu.css"}) {
        QFile file(PercorsoSorgenti(QStringLiteral("resources/menu/")) + nome);
        file.open(QIODevice::ReadOnly);
        const QByteArray dati = file.readAll();
        // zip_source_buffer, called with freep set to 1, takes the malloc'd copy and frees it
        // itself. The bytes are read only when the archive is closed, so they must outlive the
        // QByteArray.
        void* copia = malloc(std::size_t(dati.size()));
        memcpy(copia, dati.constData(), std::size_t(dati.size()));
        zip_file_add(archivio, nome, zip_source_buffer(archivio, copia, zip_uint64_t(dati.size()), 1), ZIP_FL_OVERWRITE);
    }
    // zip_close writes the archive; until then the added entries are only queued.
    zip_close(archivio);
    return programma;
}

} // namespace

// "frm" becomes "mnu", a second "frm" inside the name is dropped, and ".HTM" is added. For
// example, "frmProtocollofrm800" becomes "mnuProtocollo800.HTM".
TEST(PaginaMenu, NameOfThePage)
{
    EXPECT_EQ(paginaMenu::NomeFile("frmProtocollo"), "mnuProtocollo.HTM");
    EXPECT_EQ(paginaMenu::NomeFile("frmProtocollofrm800"), "mnuProtocollo800.HTM");
}

// With no Menu folder, Trova unpacks the page and the style sheet into a subfolder of the
// temporary folder. EliminaEstratti then deletes only the files Trova recorded.
TEST(PaginaMenu, UnpacksFromTheArchiveAndDeletesWhatItUnpacked)
{
    QTemporaryDir programma, temp;
    const QString cartella = temp.path() + "/";
    const paginaMenu::Pagina pagina = paginaMenu::Trova("frmEsempio", CartellaProgramma(programma), cartella);
    EXPECT_EQ(pagina.percorso, cartella + "Pelvora/mnuEsempio.HTM");
    EXPECT_TRUE(QFile::exists(pagina.percorso));
    EXPECT_TRUE(QFile::exists(cartella + "Pelvora/menu.css"));
    EXPECT_NO_THROW(platform::page::Document::fromFile(pagina.percorso));

    QFile altro(cartella + "menu.css"); // not unpacked here: it stays
    ASSERT_TRUE(altro.open(QIODevice::WriteOnly));
    altro.close();
    paginaMenu::EliminaEstratti(pagina);
    EXPECT_FALSE(QFile::exists(pagina.percorso));
    EXPECT_FALSE(QFile::exists(cartella + "Pelvora/menu.css"));
    EXPECT_TRUE(QFile::exists(cartella + "menu.css"));
}

// A page in the program's Menu folder is found even with a different case. It is used without
// unpacking anything or creating the subfolder. A page found nowhere throws ErrorePagina, naming
// the expected file.
TEST(PaginaMenu, MenuFolderComesFirstAndAMissingPageIsReported)
{
    QTemporaryDir programma, temp;
    CartellaProgramma(programma);
    ASSERT_TRUE(QDir(programma.path()).mkpath("Menu"));
    QFile pagina(programma.path() + "/Menu/MNUesempio.htm");
    ASSERT_TRUE(pagina.open(QIODevice::WriteOnly));
    pagina.close();

    const paginaMenu::Pagina trovata = paginaMenu::Trova("frmEsempio", programma.path() + "/", temp.path() + "/");
    EXPECT_EQ(trovata.percorso, programma.path() + "/Menu/MNUesempio.htm");
    EXPECT_TRUE(trovata.estratti.isEmpty());
    EXPECT_FALSE(QDir(temp.path() + "/Pelvora").exists());

    try {
        paginaMenu::Trova("frmNessuna", programma.path() + "/", temp.path() + "/");
        FAIL() << "a missing page must be reported";
    } catch (const paginaMenu::ErrorePagina& errore) {
        EXPECT_NE(QString::fromStdString(errore.what()).indexOf("mnuNessuna.HTM"), -1);
    }
}

// Every mnu*.HTM page in the resources must pass Verifica with an empty problem list.
TEST(PaginaMenu, EveryShippedPageHasWhatTheControlNeeds)
{
    const QDir menu(PercorsoSorgenti(QStringLiteral("resources/menu")));
    const QStringList pagine = menu.entryList({"mnu*.HTM"}, QDir::Files);
    ASSERT_FALSE(pagine.isEmpty());
    for (const QString& nome : pagine) {
        SCOPED_TRACE(nome.toStdString());
        const auto documento = platform::page::Document::fromFile(menu.filePath(nome));
        EXPECT_EQ(paginaMenu::Verifica(*documento, nome), QStringList());
    }
}

// A page with only a few of the required elements gets one problem per lack, each naming the
// missing id. The non-numeric TotaleSchedeStampa is reported, and so is the alignment of the grid
// column definition.
TEST(PaginaMenu, CheckNamesWhatAPageLacks)
{
    const auto documento = platform::page::Document::fromHtml(
        "<html><body><span id='TotaleSchedeInput'>1</span><span id='TotaleSchedeStampa'>x</span>"
        "<span id='SqlFrom'>T</span><span id='TotaleColumnGrid'>1</span>"
        "<span id='ColumnGrid1'>A][A][100][Q][</span></body></html>");
    const QStringList problemi = paginaMenu::Verifica(*documento, "mnuProva.HTM");
    const QString testo = problemi.join('\n');
    for (const char* atteso : {"ComandoSchedeInput", "TitoloSchedaInput1", "PulsantiSchedaInput1", "TotaleSchedeStampa",
                               "IDHelp", "SqlSelect", "TotaleChiaviRicerca", "TitoloElenco", "allineamento",
                               "txtInterfaceHost"})
        EXPECT_NE(testo.indexOf(QString::fromLatin1(atteso)), -1) << atteso;
}

// A macro, a variable or the SELECT text naming PasswordRiservati, in any case, is refused. Each
// page is otherwise complete.
TEST(PaginaMenu, CheckRefusesAPageThatNamesTheReservedDocumentsPassword)
{
    for (const char* chiave : {"<span id='TotaleMacro'>1</span><span id='Macro1'>PasswordRiservati</span>"
                               "<span id='TotaleVariabili'>0</span><span id='SqlSelect'>ID</span>",
                               "<span id='TotaleMacro'>0</span><span id='TotaleVariabili'>1</span>"
                               "<span id='Variabile1'>passwordriservati</span><span id='SqlSelect'>ID</span>",
                               "<span id='TotaleMacro'>0</span><span id='TotaleVariabili'>0</span>"
                               "<span id='SqlSelect'>{PasswordRiservati} AS P</span>"}) {
        SCOPED_TRACE(chiave);
        const auto documento = platform::page::Document::fromHtml(
            QStringLiteral("<html><body><span id='TotaleSchedeInput'>0</span><span id='TotaleSchedeStampa'>0</span>"
                           "<span id='IDHelp'>0</span><span id='SqlFrom'></span><span id='SqlWhere'></span>%1"
                           "<input type='hidden' id='txtInterfaceHost'></body></html>")
                .arg(QString::fromLatin1(chiave))
                .toUtf8());
        const QStringList problemi = paginaMenu::Verifica(*documento, "mnuProva.HTM");
        // Exactly one problem shows that the rest of the page passes and that the refusal is the
        // only report.
        ASSERT_EQ(problemi.size(), 1) << problemi.join('\n').toStdString();
        EXPECT_NE(problemi.first().indexOf("PasswordRiservati"), -1);
    }
}
