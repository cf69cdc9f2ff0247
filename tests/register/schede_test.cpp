// The internal cards of the entry: search keys, recipients and attachments, with their grids' keys,
// double clicks and pointer.
#include "protocollo_fixture.h"

#include "core/servizishell.h"
#include "framework/controlli.h"
#include "platform/desktop/opener.h"
#include "platform/dialogs/collegamento.h"
#include "register/salvataggio.h"

#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Fixture over the base entry fixture: it seeds three search keys and three recipients, and adds
// helpers that drive the explorer bar's internal cards (1 keys, 2 recipients, 3 attachments)
// through its buttons, fields and keys. Through the helpers, each test reads the cards' grids and
// the archive back.
class ProtocolloSchedeInterne : public ProtocolloDiProva
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the database is ready before the seed rows go in.
        ProtocolloDiProva::SetUp();
        // The tests read codes 1, 2 and 3 back as Fatture, Contratti and Ordini (see the
        // descrizioni table of the first test), so these rows must keep this order.
        db().execute(QStringLiteral("INSERT INTO Chiavi (Descrizione) VALUES ('Fatture'), ('Contratti'), ('Ordini')"));
        // Recipients follow the same order: code 1 Rossi, 2 Verdi, 3 Neri.
        db().execute(QStringLiteral("INSERT INTO Nominativi (Nominativo) VALUES ('Rossi'), ('Verdi'), ('Neri')"));
    }

    // The grid of card n is looked up by the name grdInput and the card number, so n must be 1, 2
    // or 3.
    static GrigliaCelle* Griglia(frmProtocollo& f, int n) { return f.Controllo<GrigliaCelle>("grdInput", n); }

    // Opens the row area of card n (add, or modify of row `riga`; 0 no row selected), types
    // `valore` and presses OK; true when the area closed (the row was taken).
    static bool Riga(frmProtocollo& f, int n, bool modifica, int riga, const QString& valore)
    {
        qoExplorerBar& barra = *f.qoExplorerBar1;
        // The card is chosen before the row and the button, because cmdGrid_Click acts on the card
        // currently set as input.
        barra.setSchedaInput(static_cast<std::uint8_t>(n));
        Griglia(f, n)->setSelectedRow(riga);
        // Button 0 opens the area for an add, 1 for a modify of the selected row; with row 0
        // selected a modify also adds, as the first test checks.
        barra.cmdGrid_Click(modifica ? 1 : 0);
        // Each card has its own data field: card 1 uses 11, card 2 uses 12, and card 3 uses 13
        // rather than 10 + 3 = 13 by the same rule, so the ternary only spells out the
        // attachments' field.
        barra.aDati(static_cast<std::uint8_t>(n == 3 ? 13 : 10 + n))->setValore(valore);
        barra.ButtonOK()->click();
        // The area counts as closed when the internal operation is back to 0; tests elsewhere read
        // 2 while a row is open for a modify.
        const bool chiusa = ProvaExplorerBar::OperazioneInterna(barra) == 0;
        // A refused row leaves the area open; it is cancelled here so the next call starts from a
        // closed area.
        if (!chiusa)
            barra.ButtonANNULLA()->click();
        return chiusa;
    }

    // Reads one column of card n's grid, rows counted from 1 through Rows(), so an empty grid
    // gives an empty list; column 1 holds the code or sequence.
    static QStringList Colonna(frmProtocollo& f, int n, int colonna)
    {
        QStringList valori;
        for (int r = 1; r <= Griglia(f, n)->Rows(); ++r)
            valori << Griglia(f, n)->CellText(r, colonna);
        return valori;
    }

    // A file of the tests' folder with its content.
    QString File(const QString& nome, const QByteArray& contenuto = "contenuto")
    {
        // m_cartella is the tests' own folder, so the file never lands in the program's attachment
        // folder.
        const QString percorso = m_cartella.filePath(nome);
        QFile file(percorso);
        // EXPECT rather than ASSERT: a failed open is reported, yet the path is still returned to
        // the caller.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contenuto);
        return percorso;
    }

    // Gives an empty array when the file cannot be opened, so a missing file never equals a
    // non-empty expected content.
    static QByteArray Contenuto(const QString& percorso)
    {
        QFile file(percorso);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each archived attachment of entry nId as "sequence description extension", ordered by
    // sequence, so tests compare whole lists such as "1 Prima .txt".
    static QStringList Archiviati(int nId)
    {
        QStringList righe;
        for (db::Recordset r = db::Recordset::open(db(),
                                                   QStringLiteral("SELECT Sequenza, Descrizione, Estensione FROM "
                                                                  "ProtocolloDettagli WHERE IDProtocollo=? ORDER BY Sequenza"),
                                                   {nId});
             !r.isEOF(); r.moveNext())
            righe << QStringLiteral("%1 %2 %3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
        return righe;
    }

    // A stored entry number 7 with attachments of sequence 1 and 2 and their files; its id.
    int VoceConAllegati()
    {
        // The entry number is 7, which is why the files below are named 7-1 and 7-2: entry number,
        // dash, sequence.
        const int nId = Inserisci({7});
        db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Descrizione, Estensione, Sequenza) "
                                    "VALUES (?, 'Prima', '.txt', 1), (?, 'Seconda', '.pdf', 2)"),
                     {nId, nId});
        // mkpath also creates any missing parent folders and succeeds when the folder already
        // exists.
        QDir().mkpath(qoSistema::Percorso(5) + QStringLiteral("Allegati"));
        // The files are only created, empty; the tests check their existence, and later ones
        // compare other files' content.
        for (const char* nome : {"7-1", "7-2"}) {
            QFile file(qoSistema::Percorso(5) + QStringLiteral("Allegati/") + QLatin1String(nome));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return nId;
    }

    // Returns the first column of the first row as a number; meant for Count(*) and Max(...)
    // queries that give one row.
    static qlonglong Conta(const QString& sql) { return db::Recordset::open(db(), sql).value(0).toLongLong(); }

    // The card of a stored entry, in the window shown and active.
    frmProtocollo& SchedaAttiva()
    {
        // The entry is stored with number 1 and no links, so its key and recipient grids start
        // empty.
        const int nId = Inserisci({1});
        frmProtocollo& f = Apri();
        // The window is shown and activated because the Enter and focus tests need real keyboard
        // focus.
        f.show();
        f.activateWindow();
        // qWaitForWindowActive waits for the window system to activate the window; without it
        // focus checks can fail at random.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_TRUE(ApriScheda(f, nId));
        return f;
    }

    // Opens the row area of card n (1 keys, 2 recipients) for a new row; its field, once it has
    // the focus.
    static QLineEdit* NuovaRiga(frmProtocollo& f, int n)
    {
        // The card is set first so the add button opens the area of that card.
        f.qoExplorerBar1->setSchedaInput(static_cast<std::uint8_t>(n));
        f.qoExplorerBar1->cmdGrid_Click(0);
        // Card 1 uses txtChiave; any other n gets txtNominativo, so this helper fits cards 1 and 2
        // only.
        auto* campo = f.Controllo<QLineEdit>(n == 1 ? "txtChiave" : "txtNominativo");
        // Focus reaches the field through the event loop, so the helper waits for it instead of
        // checking at once.
        Attendi([&] { return campo->hasFocus(); });
        return campo;
    }

    // Opens the row area of card n for a new row, types `codice` in its field and presses Enter
    // there; the field.
    static QLineEdit* InvioNuovaRiga(frmProtocollo& f, int n, const QString& codice)
    {
        QLineEdit* campo = NuovaRiga(f, n);
        // Typing goes to the widget given, but Enter is handled as the form sees it only if the
        // field really has focus.
        EXPECT_TRUE(campo->hasFocus());
        QTest::keyClicks(campo, codice);
        QTest::keyClick(campo, Qt::Key_Return);
        return campo;
    }
};

} // namespace

// Each case runs on both the keys card and the recipients card, starting from codes 1 and 2 linked
// to the entry.
TEST_F(ProtocolloSchedeInterne, KeysAndRecipientsAreAddedModifiedAndRefusedWhenRepeated)
{
    const int nId = Inserisci({1});
    // Keys 1 and 2 and recipients 1 and 2 are linked to the entry, so every case starts with the
    // grid {"1", "2"}.
    db().execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (1, ?), (2, ?)"), {nId, nId});
    db().execute(QStringLiteral("INSERT INTO NominativiLink (IDNominativo, IDProtocollo) VALUES (1, ?), (2, ?)"),
                 {nId, nId});
    // A case: its name, add or modify, the selected row, the code typed, whether the row is taken
    // and the grid's codes afterwards.
    struct Caso
    {
        const char* nome;
        bool modifica;
        int riga;
        const char* valore;
        bool presa;
        QStringList codici;
    };
    // Traces: a modify of row 1 to code 3 replaces code 1, giving {"3", "2"}; a modify of row 2 to
    // its own code 2 is no repeat; an add of 2, or a modify of row 1 to 2, collides with an
    // existing row and is refused.
    const Caso casi[] = {
        {"an add", false, 0, "3", true, {"1", "2", "3"}},
        {"a modify of another row", true, 1, "3", true, {"3", "2"}},
        {"a modify keeping its own code", true, 2, "2", true, {"1", "2"}},
        {"an add repeating a row", false, 0, "2", false, {"1", "2"}},
        {"a modify repeating another row", true, 1, "2", false, {"1", "2"}},
        {"a modify with no row selected adds", true, 0, "3", true, {"1", "2", "3"}},
    };
    frmProtocollo& f = Apri();
    for (int n : {1, 2}) {
        for (const Caso& caso : casi) {
            SCOPED_TRACE(QStringLiteral("card %1, %2").arg(n).arg(QLatin1String(caso.nome)).toStdString());
            // The card is reopened for every case, so each one starts again from the stored links
            // 1 and 2.
            ASSERT_TRUE(ApriScheda(f, nId));
            // Collects the messages shown while it lives, so each case sees only its own messages.
            qoSistema::RisposteMessaggio mostrati;
            EXPECT_EQ(Riga(f, n, caso.modifica, caso.riga, QString::fromLatin1(caso.valore)), caso.presa);
            EXPECT_EQ(Colonna(f, n, 1), caso.codici);
            if (caso.presa) {
                // The grid selects the row just written; for the modify of row 1 to code 3 the
                // codes are {"3", "2"}, index 0, hence row 1.
                const int scritta = static_cast<int>(caso.codici.indexOf(QString::fromLatin1(caso.valore))) + 1;
                EXPECT_EQ(Griglia(f, n)->SelectedRow(), scritta);
                const char* descrizioni[] = {"Fatture", "Contratti", "Ordini", "Rossi", "Verdi", "Neri"};
                EXPECT_EQ(Griglia(f, n)->CellText(scritta, 2),
                          descrizioni[(n - 1) * 3 + QString::fromLatin1(caso.valore).toInt() - 1]);
                EXPECT_TRUE(mostrati.mostrati().isEmpty());
            } else {
                ASSERT_EQ(mostrati.mostrati().size(), 1);
                EXPECT_EQ(mostrati.mostrati().at(0).testo,
                          n == 1 ? "Chiave di ricerca già esistente!" : "Nominativo già esistente!");
                // The message must be shown with code 16.
                EXPECT_EQ(mostrati.mostrati().at(0).codice, 16);
            }
            // The card is closed without saving, which is why the link tables still hold only the
            // two seeded rows at the end.
            Chiudi(f);
        }
    }
    // Nothing reaches the archive before the entry is saved.
    EXPECT_EQ(Conta(QStringLiteral("SELECT Count(*) FROM ChiaviLink")), 2);
    // Both link tables keep their two seeded rows after every case, taken or refused.
    EXPECT_EQ(Conta(QStringLiteral("SELECT Count(*) FROM NominativiLink")), 2);
}

TEST_F(ProtocolloSchedeInterne, TheDescriptionBesideACodeFitsItsTextButNeverOutgrowsItsPlace)
{
    // A fourth key, id 4, whose description is twenty wide letters.
    db().execute(QStringLiteral("INSERT INTO Chiavi (Descrizione) VALUES (?)"), {QString(20, u'W')});
    const int nId = Inserisci({1});
    // The entry links key 1 (Fatture) and key 4 (the long one), in grid rows 1 and 2.
    db().execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (1, ?), (4, ?)"), {nId, nId});
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    qoExplorerBar& barra = *f.qoExplorerBar1;
    QLabel* descrizione = f.Controllo<QLabel>("etcLabel", 10);
    // A place that holds "Fatture" but not the long key.
    const int progetto = descrizione->fontMetrics().horizontalAdvance(QStringLiteral("Fatture")) + 20;
    descrizione->resize(progetto, descrizione->height());
    barra.setSchedaInput(1);
    // Row 1 opens the short description, row 2 the long one, each for a modify.
    for (const int riga : {1, 2}) {
        Griglia(f, 1)->setSelectedRow(riga);
        barra.cmdGrid_Click(1);
        EXPECT_FALSE(descrizione->isHidden());
        if (riga == 1) {
            EXPECT_EQ(descrizione->text(), "Fatture");
            // A short description shrinks the label below its place.
            EXPECT_LT(descrizione->width(), progetto);
        } else {
            // A long description stops at the place instead of widening the label.
            EXPECT_EQ(descrizione->width(), progetto);
        }
        // Cancelling closes the area so the next row opens from a closed state.
        barra.ButtonANNULLA()->click();
    }
    Chiudi(f);
}

TEST_F(ProtocolloSchedeInterne, ARepeatedKeyIsFoundAmongThreeHundredRows)
{
    const int nId = Inserisci({1});
    {
        // All 598 inserts run inside one transaction that Conferma commits before the form opens.
        qoGestioneTabelle::GuardiaTransazione transazione(QStringLiteral("dbProtocollo"));
        // Keys 4 to 301 join the three seeded ones, so 301 keys exist.
        for (int k = 4; k <= 301; ++k)
            db().execute(QStringLiteral("INSERT INTO Chiavi (Descrizione) VALUES (?)"), {QStringLiteral("Chiave %1").arg(k)});
        // Keys 1 to 300 are linked, so key 301 is the only one not yet in the grid.
        for (int k = 1; k <= 300; ++k)
            db().execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (?, ?)"), {k, nId});
        transazione.Conferma();
    }
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    // Code 300 sits in the grid's last row, so the repeat check covers every row, not only the
    // first ones.
    EXPECT_FALSE(Riga(f, 1, false, 0, QStringLiteral("300")));
    // The fixture's own collector holds the refusal message, as this test opens no collector of
    // its own.
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Chiave di ricerca già esistente!");
    // Code 301 is not linked, so it is added as row 301.
    EXPECT_TRUE(Riga(f, 1, false, 0, QStringLiteral("301")));
    EXPECT_EQ(Griglia(f, 1)->Rows(), 301);
}

TEST_F(ProtocolloSchedeInterne, DeletingAKeyAsksAndTheEntrysSaveWritesTheLinksTheGridsHold)
{
    // An address and a classification with id 1 each, used by the entry's fields below.
    db().execute(QStringLiteral("INSERT INTO Indirizzi (DescrizioneUtente) VALUES ('Comune di Prova')"));
    db().execute(QStringLiteral("INSERT INTO Classificazioni (Descrizione) VALUES ('Circolari')"));
    // Designated initializers set the entry's number, address and classification.
    const int nId = Inserisci({.numero = 1, .indirizzo = 1, .classificazione = 1});
    db().execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (1, ?), (2, ?)"), {nId, nId});
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    qoExplorerBar& barra = *f.qoExplorerBar1;
    barra.setSchedaInput(1);
    // No row selected: nothing is asked.
    Griglia(f, 1)->setSelectedRow(0);
    barra.cmdGrid_Click(2);
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    // Answers are given in order: the first question gets No, the second Yes.
    qoSistema::RisposteMessaggio si({qoSistema::kNO, qoSistema::kSI});
    // Row 2 is selected and deleted twice: the first attempt is answered No and keeps it, the
    // second Yes removes it.
    for (int volta = 0; volta < 2; ++volta) {
        Griglia(f, 1)->setSelectedRow(2);
        barra.cmdGrid_Click(2);
    }
    ASSERT_EQ(si.mostrati().size(), 2);
    // The question names the key as code, dash and description, after a CR LF.
    EXPECT_EQ(si.mostrati().at(0).testo, "Confermi l'eliminazione della chiave di ricerca\r\n2 - Contratti?");
    EXPECT_EQ(si.mostrati().at(0).codice, 292);
    EXPECT_EQ(Colonna(f, 1, 1), QStringList{"1"});
    // After the delete the selection moves to the remaining row 1.
    EXPECT_EQ(Griglia(f, 1)->SelectedRow(), 1);
    // The delete only touches the grid: the link table keeps both rows until the entry is saved.
    EXPECT_EQ(Conta(QStringLiteral("SELECT Count(*) FROM ChiaviLink")), 2);

    // The entry's save writes the links the grids hold: the deleted one goes, the added ones come.
    ASSERT_TRUE(Riga(f, 1, false, 0, QStringLiteral("3")));
    ASSERT_TRUE(Riga(f, 2, false, 0, QStringLiteral("2")));
    // OK on the bar saves the entry, which rewrites its links from the grids.
    barra.ButtonOK()->click();
    // Lists the linked codes of the entry in one link table, ordered so the comparisons do not
    // depend on insertion order.
    const auto collegati = [nId](const QString& tabella, const QString& campo) {
        QStringList codici;
        for (db::Recordset r = db::Recordset::open(
                 db(), QStringLiteral("SELECT %1 FROM %2 WHERE IDProtocollo=? ORDER BY %1").arg(campo, tabella), {nId});
             !r.isEOF(); r.moveNext())
            codici << r.value(0).toString();
        return codici;
    };
    // Key 2 is gone and key 3 has come; key 1 stays.
    EXPECT_EQ(collegati(QStringLiteral("ChiaviLink"), QStringLiteral("IDChiave")), (QStringList{"1", "3"}));
    EXPECT_EQ(collegati(QStringLiteral("NominativiLink"), QStringLiteral("IDNominativo")), QStringList{"2"});
}

TEST_F(ProtocolloSchedeInterne, ANewEntryNumbersItsPendingAttachmentsAndTouchesNoFile)
{
    frmProtocollo& f = Apri();
    // A new card: the entry has no archive row yet, so attachments can only wait for the save.
    f.qoExplorerBar1->AggiungiScheda();
    // Without a file nothing is taken.
    EXPECT_FALSE(Riga(f, 3, false, 0, QStringLiteral("Nessuno")));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Nessun file selezionato!");

    const QString primo = File(QStringLiteral("a.pdf"));
    // Opens the add area of card 3, gives it the same pending file each time, sets the description
    // and presses OK.
    const auto aggiungi = [&](const QString& descrizione) {
        f.qoExplorerBar1->setSchedaInput(3);
        f.qoExplorerBar1->cmdGrid_Click(0);
        ProvaProtocollo::AllegatoInAttesa(f, primo, QStringLiteral(".pdf"), true);
        f.qoExplorerBar1->aDati(13)->setValore(descrizione);
        f.qoExplorerBar1->ButtonOK()->click();
    };
    aggiungi(QStringLiteral("Primo"));
    aggiungi(QStringLiteral("Secondo"));
    // Pending attachments are numbered 1, 2 from the grid's rows.
    EXPECT_EQ(Colonna(f, 3, 1), (QStringList{"1", "2"}));
    // Column 6 keeps the source path of each pending attachment.
    EXPECT_EQ(Colonna(f, 3, 6), (QStringList{primo, primo}));
    // Column 5 holds 0 for a pending row; for a stored one it holds the archive row's id, as the
    // next test checks.
    EXPECT_EQ(Colonna(f, 3, 5), (QStringList{"0", "0"}));
    // The last one deleted: its number is given again.
    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    // The selection is on the last row added, so the delete asks about attachment 2.
    f.qoExplorerBar1->cmdGrid_Click(2);
    // The question names the attachment as sequence, dash, description, with no spaces round the
    // dash.
    EXPECT_EQ(si.mostrati().at(0).testo, "Confermi l'eliminazione dell'allegato\r\n2-Secondo?");
    aggiungi(QStringLiteral("Terzo"));
    // Terzo takes number 2 again, since pending numbers follow the rows the grid holds.
    EXPECT_EQ(Colonna(f, 3, 1), (QStringList{"1", "2"}));
    EXPECT_EQ(Colonna(f, 3, 2), (QStringList{"Primo", "Terzo"}));
    // A new entry writes nothing to the archive and copies no file until it is saved; its source
    // file is left in place.
    EXPECT_EQ(Conta(QStringLiteral("SELECT Count(*) FROM ProtocolloDettagli")), 0);
    EXPECT_TRUE(QDir(qoSistema::Percorso(10)).isEmpty());
    EXPECT_TRUE(QFile::exists(primo));
}

TEST_F(ProtocolloSchedeInterne, AStoredEntryStoresANewAttachmentAtOnceUnderTheNextNumberOfTheArchive)
{
    const int nId = VoceConAllegati();
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    // Meanwhile another workstation adds number 3.
    db::Connection altra =
        db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
    // Sequence 3 is stored behind the card's back, so the grid still shows only 1 and 2.
    altra.execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Descrizione, Estensione, Sequenza) "
                                 "VALUES (?, 'Altrove', '.txt', 3)"),
                  {nId});
    const QString origine = File(QStringLiteral("fattura.odt"), "la fattura");
    // The single Yes answers the question about deleting the original file.
    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    f.qoExplorerBar1->setSchedaInput(3);
    f.qoExplorerBar1->cmdGrid_Click(0);
    ProvaProtocollo::AllegatoInAttesa(f, origine, QStringLiteral(".odt"), false);
    f.qoExplorerBar1->aDati(13)->setValore(QStringLiteral("Fattura"));
    f.qoExplorerBar1->ButtonOK()->click();

    // The new attachment gets 4, the archive's highest sequence 3 plus one, not the grid's 2 plus
    // one.
    EXPECT_EQ(Colonna(f, 3, 1), (QStringList{"1", "2", "4"}));
    // Column 5 of the new row holds the id of the archive row just inserted.
    EXPECT_EQ(Griglia(f, 3)->CellText(3, 5), QString::number(Conta(QStringLiteral("SELECT Max(ID) FROM ProtocolloDettagli"))));
    EXPECT_EQ(Archiviati(nId).last(), "4 Fattura .odt");
    // The copy is named entry number, dash, sequence: 7-4, holding the source content.
    EXPECT_EQ(Contenuto(qoSistema::Percorso(10) + QStringLiteral("7-4")), "la fattura");
    ASSERT_EQ(si.mostrati().size(), 1);
    EXPECT_EQ(si.mostrati().at(0).testo, "Vuoi eliminare il file originale?");
    // The original is gone because the question was answered Yes.
    EXPECT_FALSE(QFile::exists(origine));
    // Leaving the card without saving it keeps the attachment.
    Chiudi(f);
    EXPECT_EQ(Archiviati(nId).size(), 4);
    EXPECT_TRUE(QFile::exists(qoSistema::Percorso(10) + QStringLiteral("7-4")));
    // The three files are 7-1, 7-2 and 7-4; sequence 3 was only a row, with no file.
    EXPECT_EQ(QDir(qoSistema::Percorso(10)).entryList(QDir::Files).size(), 3); // no copy left behind
}

TEST_F(ProtocolloSchedeInterne, AnAttachmentThatCannotBeStoredIsReportedAndLeavesTheGridAsItWas)
{
    const int nId = VoceConAllegati();
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    // The attachments folder is a plain file now.
    const QString cartella = qoSistema::Percorso(10);
    // The attachment folder is removed and a plain file with its name, the path without the
    // trailing separator, takes its place, so storing the copy fails.
    ASSERT_TRUE(QDir(cartella).removeRecursively());
    QFile ostacolo(cartella.chopped(1));
    ASSERT_TRUE(ostacolo.open(QIODevice::WriteOnly));
    ostacolo.close();
    const QString origine = File(QStringLiteral("fattura.odt"));
    f.qoExplorerBar1->setSchedaInput(3);
    f.qoExplorerBar1->cmdGrid_Click(0);
    ProvaProtocollo::AllegatoInAttesa(f, origine, QStringLiteral(".odt"), false);
    // No description is set, so the failure can only come from storing the file.
    f.qoExplorerBar1->ButtonOK()->click();

    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_TRUE(risposte.mostrati().at(0).testo.startsWith("L'allegato non è stato salvato:\r\n"));
    // The message code is 16.
    EXPECT_EQ(risposte.mostrati().at(0).codice, 16);
    // The area stays open after the failure, so the input can be corrected or cancelled.
    EXPECT_NE(ProvaExplorerBar::OperazioneInterna(*f.qoExplorerBar1), 0);
    EXPECT_EQ(Colonna(f, 3, 1), (QStringList{"1", "2"}));
    EXPECT_EQ(Archiviati(nId).size(), 2);
    // No temporary copy is left in the folder above the attachments.
    EXPECT_TRUE(QDir(qoSistema::Percorso(5)).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
    // The original stays, since no question about deleting it was asked.
    EXPECT_TRUE(QFile::exists(origine));
}

TEST_F(ProtocolloSchedeInterne, ADescriptionAnotherWorkstationChangedAfterTheCardLoadedIsNotWrittenOver)
{
    const int nId = VoceConAllegati();
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    {
        // The connection lives only in this block; the update is done before the card acts.
        db::Connection altra = db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
        altra.execute(QStringLiteral("UPDATE ProtocolloDettagli SET Descrizione='Altrui' WHERE Sequenza=1"));
    }
    // A modify of row 1 is refused because the archive's description is no longer the one the card
    // loaded.
    EXPECT_FALSE(Riga(f, 3, true, 1, QStringLiteral("Nostra")));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo,
              QStringLiteral("L'allegato non è stato salvato:\r\n") + QString::fromUtf8(qoGestioneTabelle::kRigaCambiata));
    // The other workstation's text stays in the archive.
    EXPECT_EQ(Archiviati(nId), (QStringList{"1 Altrui .txt", "2 Seconda .pdf"}));
    // The grid keeps the description it loaded.
    EXPECT_EQ(Colonna(f, 3, 2), (QStringList{"Prima", "Seconda"}));
    // A row nobody else changed takes its new description, and takes it again.
    EXPECT_TRUE(Riga(f, 3, true, 2, QStringLiteral("Nuova")));
    // A second modify of the same row is taken too, so a change this card made itself is not
    // mistaken for another workstation's.
    EXPECT_TRUE(Riga(f, 3, true, 2, QStringLiteral("Ultima")));
    EXPECT_EQ(Archiviati(nId), (QStringList{"1 Altrui .txt", "2 Ultima .pdf"}));
}

TEST_F(ProtocolloSchedeInterne, ACardWhoseEntryVanishedBeforeItsLoadTakesNoAttachmentAndSaysSo)
{
    const int nId = VoceConAllegati();
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    // Another workstation deletes the entry between its choice and the load of its card.
    db().execute(QStringLiteral("DELETE * FROM Protocollo WHERE ID=?"), {nId});
    std::int32_t id = nId;
    QString intestazione;
    std::uint8_t scheda = 0;
    // SchedaCarica takes the id, the heading and the card by reference, so they are passed as
    // local variables.
    f.SchedaCarica(f.qoExplorerBar1->aDatis(), id, intestazione, scheda);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Il protocollo non è più presente in archivio.");

    const QString origine = File(QStringLiteral("fattura.odt"));
    f.qoExplorerBar1->setSchedaInput(3);
    const int righe = Griglia(f, 3)->Rows();
    f.qoExplorerBar1->cmdGrid_Click(0);
    ProvaProtocollo::AllegatoInAttesa(f, origine, QStringLiteral(".odt"), false);
    f.qoExplorerBar1->ButtonOK()->click();
    // The second message joins the missing-entry text and the refusal with CR LF.
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati().at(1).testo,
              "Il protocollo non è più presente in archivio.\r\nL'allegato non può essere salvato.");
    EXPECT_NE(ProvaExplorerBar::OperazioneInterna(*f.qoExplorerBar1), 0);
    // The refused attachment adds no row to the grid.
    EXPECT_EQ(Griglia(f, 3)->Rows(), righe);
    // The count covers every detail row, so nothing new was stored for any entry.
    EXPECT_EQ(Conta(QStringLiteral("SELECT Count(*) FROM ProtocolloDettagli")), 0);
    // The attachment folder still holds exactly the two files seeded earlier; no copy was made.
    EXPECT_EQ(QDir(qoSistema::Percorso(10)).entryList(QDir::Files), (QStringList{"7-1", "7-2"}));
}

TEST_F(ProtocolloSchedeInterne, ADescriptionTakesNoMoreThanTheArchiveKeepsAndALongerOneIsRefused)
{
    const int nId = VoceConAllegati();
    frmProtocollo& f = Apri();
    const QString origine = File(QStringLiteral("a.txt"));
    auto* descrizione = f.Controllo<QPlainTextEdit>("txtNomeFile");
    // The same limit is checked on a new entry, where the attachment waits, and on a stored one,
    // where it is written at once.
    for (const bool nuova : {true, false}) {
        SCOPED_TRACE(nuova ? "new entry" : "stored entry");
        if (nuova)
            f.qoExplorerBar1->AggiungiScheda();
        else
            ASSERT_TRUE(ApriScheda(f, nId));
        qoSistema::RisposteMessaggio mostrati;
        const int righe = Griglia(f, 3)->Rows();
        f.qoExplorerBar1->setSchedaInput(3);
        f.qoExplorerBar1->cmdGrid_Click(0);
        ProvaProtocollo::AllegatoInAttesa(f, origine, QStringLiteral(".txt"), false);
        // A text set by the program may be longer: refused.
        f.qoExplorerBar1->aDati(13)->setValore(QString(81, QLatin1Char('x')));
        f.qoExplorerBar1->ButtonOK()->click();
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        EXPECT_EQ(mostrati.mostrati().at(0).testo, "La descrizione dell'allegato non può superare 80 caratteri!");
        // The message code is 48.
        EXPECT_EQ(mostrati.mostrati().at(0).codice, 48);
        EXPECT_NE(ProvaExplorerBar::OperazioneInterna(*f.qoExplorerBar1), 0);
        EXPECT_EQ(Griglia(f, 3)->Rows(), righe);
        // What is typed stops at 80 and is taken.
        descrizione->clear();
        QTest::keyClicks(descrizione, QString(90, QLatin1Char('y')));
        EXPECT_EQ(descrizione->toPlainText(), QString(80, QLatin1Char('y')));
        f.qoExplorerBar1->ButtonOK()->click();
        // At 80 characters the row is taken and the area closes.
        EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(*f.qoExplorerBar1), 0);
        EXPECT_EQ(Griglia(f, 3)->Rows(), righe + 1);
        if (!nuova) {
            // On the stored entry the new attachment is sequence 3 after 1 and 2, with the full 80
            // characters archived.
            EXPECT_EQ(Archiviati(nId).value(2), QStringLiteral("3 %1 .txt").arg(QString(80, QLatin1Char('y'))));
        }
        Chiudi(f);
    }
}

TEST_F(ProtocolloSchedeInterne, TheSubjectTakesNoMoreThanItsFieldTypedOrPasted)
{
    frmProtocollo& f = Apri();
    f.qoExplorerBar1->AggiungiScheda();
    auto* oggetto = f.Controllo<QPlainTextEdit>("txtOggetto");
    // 250 characters typed, then a 10-character paste; only 5 of them are kept, so the field holds
    // at most 255 and a paste is cut to what still fits.
    QTest::keyClicks(oggetto, QString(250, QLatin1Char('a')));
    QApplication::clipboard()->setText(QString(10, QLatin1Char('b')));
    QTest::keySequence(oggetto, QKeySequence::Paste);
    EXPECT_EQ(oggetto->toPlainText(), QString(250, QLatin1Char('a')) + QString(5, QLatin1Char('b')));
    Chiudi(f);
}

TEST_F(ProtocolloSchedeInterne, AStoredAttachmentIsDeletedWithItsFileOrKeptWhenTheArchiveRefuses)
{
    const int nId = VoceConAllegati();
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    qoExplorerBar& barra = *f.qoExplorerBar1;
    barra.setSchedaInput(3);
    // The stored file of attachment 2.
    const QString file = qoSistema::Percorso(10) + QStringLiteral("7-2");

    // Another workstation holds the archive's write lock: the row and its file stay.
    db::Connection altra =
        db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
    // The open transaction on the other connection holds the write lock.
    altra.beginTrans();
    // A short busy timeout, 100 ms, lets the delete fail quickly instead of waiting for the lock.
    db().setBusyTimeout(100);
    {
        qoSistema::RisposteMessaggio si({qoSistema::kSI});
        Griglia(f, 3)->setSelectedRow(2);
        barra.cmdGrid_Click(2);
        // Two messages: the confirmation, answered Yes, and then the failure.
        ASSERT_EQ(si.mostrati().size(), 2);
        EXPECT_TRUE(si.mostrati().at(1).testo.startsWith("L'allegato non è stato eliminato:\r\n"));
        EXPECT_EQ(si.mostrati().at(1).codice, 16);
    }
    // Rolling back releases the lock for the delete below.
    altra.rollbackTrans();
    EXPECT_EQ(Colonna(f, 3, 1), (QStringList{"1", "2"}));
    EXPECT_EQ(Archiviati(nId).size(), 2);
    EXPECT_TRUE(QFile::exists(file));

    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    // Row 2 is still selected from before, so this delete targets attachment 2 again.
    barra.cmdGrid_Click(2);
    EXPECT_EQ(Colonna(f, 3, 1), QStringList{"1"});
    EXPECT_EQ(Archiviati(nId), QStringList{"1 Prima .txt"});
    // The file goes with its row, and attachment 1's file stays.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(qoSistema::Percorso(10) + QStringLiteral("7-1")));
}

TEST_F(ProtocolloSchedeInterne, AStaleAttachmentDeletionLeavesTheAttachmentThatTookItsNumberMeanwhile)
{
    const int nId = VoceConAllegati();
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    // Another workstation deletes attachment 2 and stores a new one, which takes number 2 again.
    db::Connection altra =
        db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
    // The other workstation deletes attachment 2 through its own connection.
    altra.execute(QStringLiteral("DELETE * FROM ProtocolloDettagli WHERE Sequenza=2"));
    // An empty causa means the new attachment was stored; it takes sequence 2 and writes the file
    // 7-2.
    ASSERT_EQ(salvataggioProtocollo::ArchiviaAllegato(altra, nId, File(QStringLiteral("nuovo.txt"), "il nuovo 7-2"),
                                                      ".txt", "Nuovo", qoSistema::Percorso(10))
                  .causa,
              "");
    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    f.qoExplorerBar1->setSchedaInput(3);
    Griglia(f, 3)->setSelectedRow(2);
    // The card still shows its stale row 2 and deletes it.
    f.qoExplorerBar1->cmdGrid_Click(2);
    // The stale row leaves the grid.
    EXPECT_EQ(Colonna(f, 3, 1), QStringList{"1"});
    // The archive keeps the new attachment 2; the delete does not reach it.
    EXPECT_EQ(Archiviati(nId), (QStringList{"1 Prima .txt", "2 Nuovo .txt"}));
    // The file 7-2 still has the new attachment's content.
    EXPECT_EQ(Contenuto(qoSistema::Percorso(10) + QStringLiteral("7-2")), "il nuovo 7-2");
    ASSERT_EQ(si.mostrati().size(), 2);
    // The second message tells that no file was removed.
    EXPECT_EQ(si.mostrati().at(1).testo, "L'allegato non è più presente in archivio: nessun file è stato eliminato.");
}

TEST_F(ProtocolloSchedeInterne, OnlyTheDocumentColumnShowsTheHandAndItsClickOpensTheAttachment)
{
    const int nId = VoceConAllegati();
    frmProtocollo& f = Apri();
    f.show();
    ASSERT_TRUE(ApriScheda(f, nId));
    f.qoExplorerBar1->setSchedaInput(3);
    GrigliaCelle* griglia = Griglia(f, 3);
    // Counts the clicked signals of the lblImporta2 link; a press on the document column emits it.
    QSignalSpy clic(f.Controllo<dialoghi::Collegamento>("lblImporta2"), &dialoghi::Collegamento::clicked);

    // Events go straight to the viewport, where the grid handles pointer moves and presses.
    const auto muovi = [&](QPoint punto) {
        QMouseEvent moto(QEvent::MouseMove, punto, griglia->viewport()->mapToGlobal(punto), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(griglia->viewport(), &moto);
    };
    const auto premi = [&](QPoint punto) {
        QMouseEvent premuto(QEvent::MouseButtonPress, punto, griglia->viewport()->mapToGlobal(punto), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(griglia->viewport(), &premuto);
    };
    // Model row 1 is the grid's row 2, as grid rows count from 1; column 6 is the document column.
    const QPoint documento = griglia->visualRect(griglia->model()->index(1, 6)).center();
    struct Punto
    {
        const char* nome;
        QPoint punto;
        bool mano;
    };
    const Punto punti[] = {
        {"document column of a row", documento, true},
        {"description of a row", griglia->visualRect(griglia->model()->index(1, 1)).center(), false},
        {"below the rows", QPoint(documento.x(), griglia->viewport()->height() - 2), false},
    };
    for (const Punto& p : punti) {
        SCOPED_TRACE(p.nome);
        // The spy is cleared so each point counts only its own press.
        clic.clear();
        muovi(p.punto);
        EXPECT_EQ(griglia->viewport()->cursor().shape(), p.mano ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(griglia->toolTip(), p.mano ? "APRI DOCUMENTO" : "");
        premi(p.punto);
        EXPECT_EQ(clic.size(), p.mano ? 1 : 0);
    }
    // The press chose the row under the pointer for viewing.
    muovi(documento);
    griglia->setSelectedRow(1);
    premi(documento);
    // The press selected row 2, under the pointer, although row 1 was selected.
    EXPECT_EQ(griglia->SelectedRow(), 2);
    EXPECT_TRUE(ProvaProtocollo::ModificaAllegato(f));
}

TEST_F(ProtocolloSchedeInterne, APendingAttachmentOfANewEntryOffersNoViewAndOpensNoStoredFile)
{
    // Entry 12 is reserved; its first attachment is stored as "12-1".
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QStringLiteral("segreta"));
    const int nId = Inserisci({12, QString(), true, true});
    db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Descrizione, Estensione, Sequenza) "
                                "VALUES (?, 'Riservato', '.txt', 1)"),
                 {nId});
    QDir().mkpath(qoSistema::Percorso(5) + QStringLiteral("Allegati"));
    // The stored entry's file, 12-1, the name a pending first attachment of a new entry numbered
    // 12 would share.
    QFile archiviato(qoSistema::Percorso(5) + QStringLiteral("Allegati/12-1"));
    ASSERT_TRUE(archiviato.open(QIODevice::WriteOnly));
    int richieste = 0;
    // Counts password requests instead of showing a dialog.
    frmProtocollo::ChiediPasswordRiservati = [&](QWidget*) { ++richieste; };
    QStringList aperti;
    // The launcher records each URL it is asked to open instead of opening it.
    apertura::ImpostaLanciatore([&](const QUrl& url) {
        aperti << url.toLocalFile();
        return true;
    });

    // A new card numbered 12 with a pending attachment of sequence 1.
    frmProtocollo& f = Apri();
    f.show();
    f.qoExplorerBar1->AggiungiScheda();
    // Field 0 is set to 12, the number of the stored reserved entry.
    f.qoExplorerBar1->aDati(0)->setValore(QStringLiteral("12"));
    f.qoExplorerBar1->setSchedaInput(3);
    f.qoExplorerBar1->cmdGrid_Click(0);
    ProvaProtocollo::AllegatoInAttesa(f, File(QStringLiteral("a.txt"), "proprio"), QStringLiteral(".txt"), false);
    f.qoExplorerBar1->ButtonOK()->click();
    GrigliaCelle* griglia = Griglia(f, 3);
    // The pending attachment is row 1, sequence 1.
    ASSERT_EQ(Colonna(f, 3, 1), QStringList{"1"});

    // Model row 0 is the grid's first row; column 6 is its document column.
    const QPoint documento = griglia->visualRect(griglia->model()->index(0, 6)).center();
    QMouseEvent moto(QEvent::MouseMove, documento, griglia->viewport()->mapToGlobal(documento), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(griglia->viewport(), &moto);
    // A pending row shows no hand and no tooltip.
    EXPECT_EQ(griglia->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(griglia->toolTip(), "");
    QMouseEvent premuto(QEvent::MouseButtonPress, documento, griglia->viewport()->mapToGlobal(documento), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    // The press must open nothing; the checks at the end prove it.
    QCoreApplication::sendEvent(griglia->viewport(), &premuto);

    // Opened for a change of its description, the row offers no view, and its link opens nothing.
    griglia->setSelectedRow(1);
    // The row is opened for a modify of its description.
    f.qoExplorerBar1->cmdGrid_Click(1);
    EXPECT_TRUE(f.Controllo<QLabel>("lblImporta2")->isHidden());
    EXPECT_TRUE(f.Controllo<QLabel>("pctApri2")->isHidden());
    // Calling the link's handler directly still opens nothing for a pending row.
    f.lblImporta2_Click();

    EXPECT_EQ(aperti, QStringList{});
    EXPECT_EQ(richieste, 0);
    // No launch, no password request and no message.
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    // An empty function restores the default launcher for the other tests.
    apertura::ImpostaLanciatore({});
}

TEST_F(ProtocolloSchedeInterne, EnterAndADoubleClickOpenTheSelectedRowOnlyWhileItsAreaIsClosed)
{
    const int nId = VoceConAllegati();
    // Key 1 and recipient 2 are linked, so each card has a first row to open.
    db().execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (1, ?)"), {nId});
    db().execute(QStringLiteral("INSERT INTO NominativiLink (IDNominativo, IDProtocollo) VALUES (2, ?)"), {nId});
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    qoExplorerBar& barra = *f.qoExplorerBar1;
    // Expected values of the first row: code 1 on card 1, code 2 on card 2, description Prima on
    // card 3.
    const char* attesi[] = {"1", "2", "Prima"};
    for (int n = 1; n <= 3; ++n) {
        GrigliaCelle* griglia = Griglia(f, n);
        // The data field of card n: 11, 12 or 13.
        const std::uint8_t nDato = static_cast<std::uint8_t>(n == 3 ? 13 : 10 + n);
        for (const bool doppio : {false, true}) {
            SCOPED_TRACE(QStringLiteral("card %1, %2").arg(n).arg(doppio ? "double click" : "Enter").toStdString());
            barra.setSchedaInput(static_cast<std::uint8_t>(n));
            griglia->setSelectedRow(1);
            // Either a double click on model row 0, column 1, or Enter sent to the grid.
            const auto agisci = [&] {
                if (doppio) {
                    const QPoint punto = griglia->visualRect(griglia->model()->index(0, 1)).center();
                    QMouseEvent clic(QEvent::MouseButtonDblClick, punto, griglia->viewport()->mapToGlobal(punto),
                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(griglia->viewport(), &clic);
                } else {
                    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(griglia, &invio);
                }
            };
            agisci();
            // The internal operation 2 means the row is open for a modify.
            EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 2);
            EXPECT_EQ(barra.aDati(nDato)->Valore().toString(), attesi[n - 1]);
            // With the area open the row is not taken again.
            barra.aDati(nDato)->setValore(QStringLiteral("3"));
            agisci();
            EXPECT_EQ(barra.aDati(nDato)->Valore().toString(), "3");
            // Cancel closes the area before the next way of opening is tried.
            barra.ButtonANNULLA()->click();
        }
    }
}

TEST_F(ProtocolloSchedeInterne, OneEnterTakesTheKeyOrTheRecipientAndASecondOneDoesNotReopenIt)
{
    frmProtocollo& f = SchedaAttiva();
    qoExplorerBar& barra = *f.qoExplorerBar1;
    for (const int scheda : {1, 2}) {
        SCOPED_TRACE(scheda);
        // Enter in the field takes the row and closes the area; focus then lands on another
        // widget.
        InvioNuovaRiga(f, scheda, QStringLiteral("2"));
        ASSERT_TRUE(Attendi([&] { return ProvaExplorerBar::OperazioneInterna(barra) == 0; }));
        EXPECT_EQ(Colonna(f, scheda, 1), QStringList{"2"});
        // The second Enter goes to whatever now has focus, and must not reopen the row just taken.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 0) << "the row is not reopened";
        // A later Enter on the grid opens its row, as ever.
        QTest::keyClick(Griglia(f, scheda), Qt::Key_Return);
        EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 2);
        barra.ButtonANNULLA()->click();
        // Cancelling the reopened row leaves the code taken.
        EXPECT_EQ(Colonna(f, scheda, 1), QStringList{"2"});
    }
}

TEST_F(ProtocolloSchedeInterne, EnterOnTheGridOpensTheRowAfterARefusedEnterOrOnceTheCardWasLeft)
{
    frmProtocollo& f = SchedaAttiva();
    qoExplorerBar& barra = *f.qoExplorerBar1;
    // Presses Enter on the focused widget and says whether a row opened; if so it cancels, so the
    // next step starts closed.
    const auto apreConInvio = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        const bool aperta = ProvaExplorerBar::OperazioneInterna(barra) == 2;
        if (aperta)
            barra.ButtonANNULLA()->click();
        return aperta;
    };
    for (const int scheda : {1, 2}) {
        SCOPED_TRACE(scheda);
        // A row confirmed by Enter; the entry then left with Esc, unsaved, and opened again.
        QLineEdit* campo = NuovaRiga(f, scheda);
        QTest::keyClicks(campo, QStringLiteral("2"));
        QTest::keyClick(campo, Qt::Key_Return);
        ASSERT_TRUE(Attendi([&] { return ProvaExplorerBar::OperazioneInterna(barra) == 0; }));
        // Focus is back on the grid after the row is taken.
        ASSERT_EQ(QApplication::focusWidget(), Griglia(f, scheda));
        {
            // The No answers the question about saving the entry, so it is left unsaved.
            qoSistema::RisposteMessaggio nonSalvare({qoSistema::kNO});
            QTest::keyClick(Griglia(f, scheda), Qt::Key_Escape);
        }
        // The test needs Visualizza to be 3 after Esc and 2 after the Enter that opens the entry
        // again.
        ASSERT_EQ(barra.Visualizza(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(barra.Visualizza(), 2);
        // The card is set again after the entry reopens.
        barra.setSchedaInput(static_cast<std::uint8_t>(scheda));
        ASSERT_EQ(QApplication::focusWidget(), Griglia(f, scheda));
        // The row was not saved, yet the grid's Enter opens a row once the card was left.
        EXPECT_TRUE(apreConInvio()) << "after the card was left";

        // A code that does not exist, refused by Enter; the row dropped with Esc.
        campo = NuovaRiga(f, scheda);
        // Code 99 does not exist, so Enter refuses it and the area stays open.
        QTest::keyClicks(campo, QStringLiteral("99"));
        QTest::keyClick(campo, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 2);
        // Esc drops the row and returns focus to the grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 0);
        ASSERT_EQ(QApplication::focusWidget(), Griglia(f, scheda));
        EXPECT_TRUE(apreConInvio()) << "after a refused Enter";
        // The grid is empty again, so the earlier code 2 was lost with the unsaved entry.
        EXPECT_TRUE(Colonna(f, scheda, 1).isEmpty()) << "the refused code is not taken";
    }
}

TEST_F(ProtocolloSchedeInterne, AnEnterOnAnUnknownCodeTellsItOnceAndKeepsTheFocusInTheBox)
{
    frmProtocollo& f = SchedaAttiva();
    qoExplorerBar& barra = *f.qoExplorerBar1;
    for (const int scheda : {1, 2}) {
        SCOPED_TRACE(scheda);
        qoSistema::RisposteMessaggio mostrati;
        QLineEdit* campo = InvioNuovaRiga(f, scheda, QStringLiteral("99"));
        QCoreApplication::processEvents();
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        // Only the message's ending is checked, so one check fits both cards' texts.
        EXPECT_TRUE(mostrati.mostrati().at(0).testo.endsWith(QStringLiteral(" inesistente!")))
            << mostrati.mostrati().at(0).testo.toStdString();
        // After the refusal focus stays in the field for a correction.
        EXPECT_EQ(QApplication::focusWidget(), campo);
        EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 2);
        // Corrected, the code is taken by the next Enter.
        campo->clear();
        QTest::keyClicks(campo, QStringLiteral("2"));
        // Enter on the corrected code takes the row and closes the area.
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::OperazioneInterna(barra) == 0; }));
        EXPECT_EQ(Colonna(f, scheda, 1), QStringList{"2"});
    }
}

TEST_F(ProtocolloSchedeInterne, EnterAfterAPickFromTheListTakesTheKeyOrTheRecipient)
{
    // The pick-lists as the real ones end: the chosen code in the box, its name in the label, a
    // Tab to the box.
    const auto lista = [](const char* codice, const char* nome) {
        return [codice, nome](QWidget* objCodice, QWidget* objDescrizione) {
            controlli::ImpostaTesto(objCodice, QString::fromLatin1(codice));
            controlli::ImpostaTesto(objDescrizione, QString::fromLatin1(nome));
            objDescrizione->show();
            // The Tab is posted, not sent, so it arrives after the list returns, as when a real
            // list closes.
            QCoreApplication::postEvent(objCodice, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        };
    };
    // Lists are registered by name; F4 in the field opens the one of its card.
    shell::RegistraElenco(QStringLiteral("ElencoChiavi"), lista("3", "Ordini"));
    shell::RegistraElenco(QStringLiteral("ElencoDestinatari"), lista("2", "Verdi"));
    frmProtocollo& f = SchedaAttiva();
    qoExplorerBar& barra = *f.qoExplorerBar1;
    const struct
    {
        int scheda;
        const char* codice;
    } casi[] = {{1, "3"}, {2, "2"}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.scheda);
        QLineEdit* campo = NuovaRiga(f, caso.scheda);
        ASSERT_TRUE(campo->hasFocus());
        // F4 in the field opens the registered list, which fills the code and name.
        QTest::keyClick(campo, Qt::Key_F4);
        // Processing events delivers the posted Tab before Enter is pressed.
        QCoreApplication::processEvents();
        // Enter goes to whatever the Tab moved focus to.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::OperazioneInterna(barra) == 0; }));
        EXPECT_EQ(Colonna(f, caso.scheda, 1), QStringList{caso.codice});
    }
    shell::AzzeraElenchi();
}
