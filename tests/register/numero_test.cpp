// The register number: the proposal for a new entry, the check of a new entry's number and mark,
// and the number as shown.
#include "protocollo_fixture.h"

#include "register/numeroprotocollo.h"

#include <QDate>
#include <QTest>

namespace {

// Fixture for the register number's tests, built on ProtocolloDiProva; Rifiutato drives one new
// entry's validation and reports whether it was refused.
class ProtocolloNumero : public ProtocolloDiProva
{
protected:
    // A new entry's card with the number and mark typed, checked as a whole (255) or as one field.
    bool Rifiutato(frmProtocollo& f, long numero, const QString& duplicato, std::uint8_t nControllo = 255)
    {
        // The new card is opened first, so the number typed next replaces the one the card
        // proposed.
        f.qoExplorerBar1->AggiungiScheda();
        f.Controllo<QLineEdit>("txtNumero")->setText(QString::number(numero));
        f.Controllo<QLineEdit>("txtDuplicato")->setText(duplicato);
        bool Annulla = false;
        // SchedaValidate sets Annulla to true when it refuses the card; it starts false, so an
        // accepted card returns false.
        f.SchedaValidate(f.qoExplorerBar1->aDatis(), Annulla, nControllo);
        return Annulla;
    }
};

} // namespace

TEST_F(ProtocolloNumero, ProposesTheHighestNumberOfTheArchivePlusOne)
{
    struct Caso
    {
        const char* nome;
        std::vector<long> numeri;
        std::vector<long> eliminati;
        long atteso;
    };
    // Each case empties the archive and inserts its numbers. With {1, 2, 5} and 5 deleted, the
    // rows left are 1 and 2, so the proposal is 2 + 1 = 3: the number comes from what is stored,
    // not from the highest ever used.
    const Caso casi[] = {
        {"empty archive", {}, {}, 1},
        {"gaps are not filled", {1, 2, 5}, {}, 6},
        {"the highest deleted comes back", {1, 2, 5}, {5}, 3},
        {"a higher number typed is followed", {1, 2, 40}, {}, 41},
    };
    frmProtocollo& f = Apri();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        for (const long numero : caso.numeri)
            Inserisci({numero});
        for (const long numero : caso.eliminati)
            db().execute(QStringLiteral("DELETE * FROM Protocollo WHERE Numero=?"), {static_cast<qlonglong>(numero)});
        f.qoExplorerBar1->AggiungiScheda();
        // The proposal and today's date in dd/MM/yyyy form are read from the fresh card before it
        // is saved.
        EXPECT_EQ(Testo(f, "txtNumero"), QString::number(caso.atteso));
        EXPECT_EQ(Testo(f, "txtData"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_TRUE(ProvaProtocollo::NuovoProtocollo(f));
        Chiudi(f);
    }
}

TEST_F(ProtocolloNumero, ANewEntrysNumberAndMarkMustBeFreeAndFitForFileNames)
{
    // The stored rows the cases collide with: 7 with no mark, 8 with mark A, 9 with a Null mark,
    // 10 with a mark holding an apostrophe.
    Inserisci({7});
    Inserisci({8, QStringLiteral("A")});
    Inserisci({9, QVariant()}); // an older row with a Null mark
    Inserisci({10, QStringLiteral("O'")});
    struct Caso
    {
        const char* nome;
        long numero;
        const char* duplicato;
        std::uint8_t controllo;
        const char* messaggio; // nullptr: accepted
    };
    const char* duplicatoMsg = "Numero di protocollo duplicato. Impossibile continuare!";
    const char* siglaMsg = "Sigla duplicato non valida: non può iniziare con una cifra né contenere spazi, caratteri di "
                           "controllo, un trattino seguito da una cifra o i caratteri \" * / : < > ? \\ |";
    const char* numeroMsg = "Il numero di protocollo deve essere maggiore di zero!";
    // A case is refused only when its message is non-null. Number 7 with control 1 passes although
    // 7 is taken, because a single-field check skips the duplicate test. A mark of -1 on number 12
    // is refused, while -A is accepted.
    const Caso casi[] = {
        {"taken with no mark", 7, "", 255, duplicatoMsg},
        {"another mark passes", 7, "A", 255, nullptr},
        {"a mark differing only in case", 8, "a", 255, duplicatoMsg},
        {"a Null mark counts as empty", 9, "", 255, duplicatoMsg},
        {"an apostrophe is taken literally", 10, "O'", 255, duplicatoMsg},
        {"an apostrophe on a free number", 11, "O'", 255, nullptr},
        {"a single field never checks", 7, "", 1, nullptr},
        {"a mark starting with a digit", 12, "2", 255, siglaMsg},
        {"a mark with a blank", 12, "A B", 255, siglaMsg},
        {"a mark naming an attachment of the number", 12, "-1", 255, siglaMsg},
        {"a mark with a control character", 12, "A\x01", 255, siglaMsg},
        {"a dash before a letter passes", 12, "-A", 255, nullptr},
        {"number 0", 0, "", 255, numeroMsg},
        {"a negative number", -3, "", 255, numeroMsg},
    };
    frmProtocollo& f = Apri();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Collects the messages shown while this case runs, so each case sees only its own.
        qoSistema::RisposteMessaggio mostrati;
        EXPECT_EQ(Rifiutato(f, caso.numero, QString::fromUtf8(caso.duplicato), caso.controllo), caso.messaggio != nullptr);
        if (caso.messaggio) {
            ASSERT_EQ(mostrati.mostrati().size(), 1);
            EXPECT_EQ(mostrati.mostrati().at(0).testo, QString::fromUtf8(caso.messaggio));
            // Every refusal is expected with message code 16.
            EXPECT_EQ(mostrati.mostrati().at(0).codice, 16);
            // A number out of range puts the focus on the number box; a duplicate or a bad mark
            // puts it on the mark box.
            EXPECT_EQ(f.focusWidget(), f.Controllo<QLineEdit>(caso.messaggio == numeroMsg ? "txtNumero" : "txtDuplicato"));
        } else {
            EXPECT_TRUE(mostrati.mostrati().isEmpty());
        }
        Chiudi(f);
    }
    // A stored entry keeps its mark, whatever it is.
    const int vecchio = Inserisci({13, QStringLiteral("1")});
    // The stored entry's mark "1" starts with a digit and would be refused on a new entry, yet
    // validating the stored card with every check (255) accepts it.
    ASSERT_TRUE(ApriScheda(f, vecchio));
    bool Annulla = false;
    std::uint8_t tutto = 255;
    f.SchedaValidate(f.qoExplorerBar1->aDatis(), Annulla, tutto);
    EXPECT_FALSE(Annulla);
}

TEST_F(ProtocolloNumero, TheDeleteQuestionNamesTheEntryAsTheRegisterShowsIt)
{
    // With prefix A/ and suffix /24, entry 1 reads A/1/24, and with mark B it reads A/1-B/24: the
    // mark follows the number after a dash, before the suffix.
    db().execute(QStringLiteral("UPDATE Configurazione SET Prefisso1 = 'A/', Suffisso1 = '/24'"));
    const struct
    {
        int id;
        const char* numero;
    } casi[] = {{Inserisci({1}), "A/1/24"}, {Inserisci({1, QStringLiteral("B")}), "A/1-B/24"}};
    frmProtocollo& f = Apri();
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.numero);
        // The question is answered No, so neither entry is deleted; the count of 2 at the end
        // checks this.
        qoSistema::RisposteMessaggio no({qoSistema::kNO});
        std::int32_t id = caso.id;
        bool Annulla = false;
        f.SchedaElimina(f.qoExplorerBar1->aDatis(), id, Annulla);
        ASSERT_EQ(no.mostrati().size(), 1);
        EXPECT_EQ(no.mostrati().at(0).testo,
                  QStringLiteral("Confermi l'eliminazione del protocollo\r\n") + caso.numero + QStringLiteral("?"));
    }
    EXPECT_EQ(db::Recordset::open(db(), QStringLiteral("SELECT Count(*) FROM Protocollo")).value(0).toInt(), 2);
}

TEST_F(ProtocolloNumero, TheMarkBoxDropsWhatAFileNameCannotHoldTypedOrPasted)
{
    frmProtocollo& f = Apri();
    f.qoExplorerBar1->AggiungiScheda();
    QLineEdit* txtDuplicato = f.Controllo<QLineEdit>("txtDuplicato");
    // Typed characters that a file name cannot hold are dropped one by one, so "/|" leaves the box
    // empty.
    QTest::keyClicks(txtDuplicato, QStringLiteral("/|"));
    EXPECT_EQ(txtDuplicato->text(), "");
    // Pasted text is filtered too: from "\"B*" only B stays.
    txtDuplicato->insert(QStringLiteral("\"B*"));
    EXPECT_EQ(txtDuplicato->text(), "B");
    txtDuplicato->clear();
    txtDuplicato->insert(QStringLiteral("/"));
    EXPECT_EQ(txtDuplicato->text(), "");
}

TEST(ProtocolloNumeroEsteso, JoinsTheAffixesTheNumberAndTheMark)
{
    using numeroProtocollo::NumeroProtocolloEsteso;
    // The dash appears only when the mark is non-empty, and empty or null affixes add nothing.
    EXPECT_EQ(NumeroProtocolloEsteso("A/", "", 12, "", "", ""), "A/12");
    EXPECT_EQ(NumeroProtocolloEsteso("A/", "", 12, "B", "", ""), "A/12-B");
    EXPECT_EQ(NumeroProtocolloEsteso("", "", 12, "", "", ""), "12");
    EXPECT_EQ(NumeroProtocolloEsteso(QString(), QString(), 125, "B", QString(), QString()), "125-B");
    // Both affixes on each side are joined in order: P then 2026/, then 7, then /E then x, giving
    // P2026/7/Ex.
    EXPECT_EQ(NumeroProtocolloEsteso("P", "2026/", 7, "", "/E", "x"), "P2026/7/Ex");
}
