/*
 * Tests the mStruttureMDB builders that create or update the Protocollo, CatalogoProtocolli and
 * Supporto databases from their declared tables and relations. A parameterised suite builds each
 * kind from nothing and compares the read-back schema with the declarations. It then runs the
 * builder a second time to show that nothing changes. The Archivio fixture goes deeper into the
 * Protocollo archive: filling in only what an old file lacks, keeping existing fields and rows,
 * cascading deletes, and case-insensitive uniqueness. It also checks reports for files that cannot
 * be opened or relations that cannot be added, and that DifformitaStruttura names the first
 * missing or mistyped table or field.
 */
#include "strutture_fixture.h"

#include "core/dichiarazioni.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"

#include <QFile>

#include <functional>

namespace {

using namespace mStruttureMDB;

// Everything the file holds, as the database layer reads it back.
struct Struttura
{
    // Tables are held in the order schema.tableNames() returns them. The defaulted operator==
    // compares element by element, so that order matters.
    std::vector<db::TableDef> tabelle;
    std::vector<db::RelationDef> relazioni;
    bool operator==(const Struttura&) const = default;
};

Struttura struttura(db::Connection& connessione)
{
    db::Schema schema(connessione);
    Struttura letta;
    // table() is dereferenced without a check because every name comes from tableNames().
    for (const QString& nome : schema.tableNames())
        letta.tabelle.push_back(*schema.table(nome));
    letta.relazioni = schema.relations();
    return letta;
}

db::RelationDef relazioneDichiarata(const RelazioneDichiarata& relazione)
{
    // The expected name is "rel" followed by the table and the foreign table. For example,
    // Protocollo with ProtocolloDettagli gives "relProtocolloProtocolloDettagli".
    return {QStringLiteral("rel") + relazione.tabella + relazione.tabellaEsterna, relazione.tabella, relazione.campo,
        relazione.tabellaEsterna, relazione.campoEsterno, true, true};
}

// One test parameter: the file name without extension, the builder call, and the subfolder under
// the folder-table entry where the file lands.
struct Database
{
    const char* nome;
    std::function<void()> dichiara;
    int cartella; // folder table entry of the file
    const char* sottocartella;
};

// Only the name is printed when gtest reports a parameter.
void PrintTo(const Database& database, std::ostream* out)
{
    *out << database.nome;
}

class DatabaseDichiarati : public StruttureTest, public ::testing::WithParamInterface<Database>
{};

TEST_P(DatabaseDichiarati, NewFileIsBuiltCompleteAndASecondRunChangesNothing)
{
    const Database& database = GetParam();
    // For Protocollo this is Percorso(4) + "ABC/" + "Protocollo" + ".mdb".
    const QString file
        = qoSistema::Percorso(database.cartella) + database.sottocartella + database.nome + QStringLiteral(".mdb");
    // The file must not exist yet, so the first call builds it from nothing.
    ASSERT_FALSE(QFile::exists(file));

    database.dichiara();
    auto connessione = apri(file);
    const Struttura prima = struttura(connessione);

    const auto& dichiarate = TabelleDichiarate(QString::fromLatin1(database.nome));
    // The counts must match exactly, so the builder adds no undeclared table.
    ASSERT_EQ(prima.tabelle.size(), dichiarate.size());
    for (const TabellaDichiarata& tabella : dichiarate) {
        const auto letta = db::Schema(connessione).table(QString::fromLatin1(tabella.nome));
        ASSERT_TRUE(letta) << tabella.nome;
        EXPECT_EQ(*letta, DefinizioneTabella(tabella)) << tabella.nome;
    }
    std::vector<db::RelationDef> attese;
    // Only the Protocollo kind declares relations, and the other kinds expect none.
    if (QString::fromLatin1(database.nome) == kMdbProtocollo)
        for (const RelazioneDichiarata& relazione : RelazioniProtocollo())
            attese.push_back(relazioneDichiarata(relazione));
    EXPECT_EQ(prima.relazioni, attese);

    // The second run happens while this connection is still open. The structure must read back
    // equal to the first one, and no message may have been shown.
    database.dichiara();
    EXPECT_EQ(struttura(connessione), prima);
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

// The last lambda names each instance after its database. An ASSERT inside a builder lambda only
// leaves that lambda, but it still marks the test failed.
INSTANTIATE_TEST_SUITE_P(Strutture, DatabaseDichiarati,
    ::testing::Values(Database{"Protocollo", [] { ASSERT_TRUE(StrutturaProtocollo(QStringLiteral("ABC"), true)); },
                          4, "ABC/"},
        Database{"CatalogoProtocolli", [] { StrutturaCatalogo(); }, 2, ""},
        Database{"Supporto", [] { ASSERT_TRUE(StrutturaSupporto(QStringLiteral("Supporto"))); }, 9, ""}),
    [](const auto& caso) { return std::string(caso.param.nome); });

class Archivio : public StruttureTest
{
protected:
    QString file() const { return qoSistema::Percorso(4) + QStringLiteral("ABC/Protocollo.mdb"); }

    // EXPECT is used instead of ASSERT because gtest's ASSERT cannot be used in a function that
    // returns a value.
    db::Connection nuovo()
    {
        EXPECT_TRUE(StrutturaProtocollo(QStringLiteral("ABC"), true));
        return apri(file());
    }
};

TEST_F(Archivio, ArchiveFolderBecomesTheFolderOfTheArchiveInLine)
{
    nuovo();
    // Building the archive "ABC" sets folder-table entry 5 to the folder of that archive.
    EXPECT_EQ(qoSistema::Percorso(5), qoSistema::Percorso(4) + QStringLiteral("ABC/"));
}

TEST_F(Archivio, OldFileGetsOnlyWhatItLacksAndKeepsItsRows)
{
    {
        auto vecchio = nuovo();
        db::Schema schema(vecchio);
        schema.dropTable(QStringLiteral("DescrizioniFrequenti"));
        // Dropping ProtocolloDettagli takes its relation with it, so the builder must add that
        // relation again. It comes back last of the five.
        schema.dropTable(QStringLiteral("ProtocolloDettagli")); // and its relation
        vecchio.execute(QStringLiteral("INSERT INTO Protocollo (Numero, Oggetto) VALUES (7, 'Lettera')"));
    }

    ASSERT_TRUE(StrutturaProtocollo(QStringLiteral("ABC"), true));

    auto connessione = apri(file());
    db::Schema schema(connessione);
    EXPECT_TRUE(schema.table(QStringLiteral("DescrizioniFrequenti")));
    EXPECT_TRUE(schema.table(QStringLiteral("ProtocolloDettagli")));
    EXPECT_EQ(schema.relations().size(), 5u);
    EXPECT_EQ(schema.relations().back().name, QStringLiteral("relProtocolloProtocolloDettagli"));
    // The row inserted before the rebuild is still there after it.
    EXPECT_EQ(righe(connessione, QStringLiteral("SELECT Numero, Oggetto FROM Protocollo")), QStringLiteral("7|Lettera"));
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(Archivio, ExistingFieldsStayAsTheyAreAndMissingOnesAreAppended)
{
    // The folder is made by hand because no builder has run yet to create it.
    QDir().mkpath(qoSistema::Percorso(4) + QStringLiteral("ABC"));
    {
        auto vecchio = db::Connection::open(file(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
        db::Schema schema(vecchio);
        // This is an older Indirizzi table. Its text field is 20 wide, it has an undeclared Memo
        // field, and its non-unique index on DescrizioneUtente is named idxID.
        db::TableDef indirizzi{QStringLiteral("Indirizzi"), {}, {}};
        indirizzi.fields.push_back(DefinizioneCampo(QStringLiteral("ID"), TipoCampo::Long, 0, true, false, true));
        indirizzi.fields.push_back(
            DefinizioneCampo(QStringLiteral("DescrizioneUtente"), TipoCampo::Text, 20, true, false, false));
        indirizzi.fields.push_back(DefinizioneCampo(QStringLiteral("Extra"), TipoCampo::Memo, 0, true, false, false));
        indirizzi.indexes.push_back({QStringLiteral("idxID"), {QStringLiteral("DescrizioneUtente")}, false, false});
        schema.createTable(indirizzi);
        vecchio.execute(QStringLiteral("INSERT INTO Indirizzi (DescrizioneUtente) VALUES ('Rossi')"));
    }

    ASSERT_TRUE(StrutturaProtocollo(QStringLiteral("ABC"), true));

    auto connessione = apri(file());
    const auto indirizzi = *db::Schema(connessione).table(QStringLiteral("Indirizzi"));
    QStringList nomi;
    for (const auto& campo : indirizzi.fields)
        nomi << campo.name;
    // Existing fields keep their place, the undeclared one included. The missing declared fields
    // Riga1 to Riga5 are appended after them.
    EXPECT_EQ(nomi.join(u','), QStringLiteral("ID,DescrizioneUtente,Extra,Riga1,Riga2,Riga3,Riga4,Riga5"));
    // The declared width is not forced on an existing field.
    EXPECT_EQ(indirizzi.field(QStringLiteral("DescrizioneUtente"))->size, 20);
    EXPECT_EQ(*indirizzi.field(QStringLiteral("Riga5")),
        DefinizioneCampo(QStringLiteral("Riga5"), TipoCampo::Text, 50, true, false, false));
    // The existing index is kept as it was, not unique and on the same field.
    const auto& indice = indirizzi.indexes.at(0);
    EXPECT_FALSE(indice.unique);
    EXPECT_EQ(indice.fields, QStringList{QStringLiteral("DescrizioneUtente")});
    // The old row survives, and the added field is Null for it.
    EXPECT_EQ(righe(connessione, QStringLiteral("SELECT DescrizioneUtente, Riga1 FROM Indirizzi")),
        QStringLiteral("Rossi|<null>"));
}

TEST_F(Archivio, DeletingAnEntryDeletesItsLinksAndAttachments)
{
    auto connessione = nuovo();
    for (const char* sql : {"INSERT INTO Protocollo (ID, Numero) VALUES (1, 1)",
             "INSERT INTO Protocollo (ID, Numero) VALUES (2, 2)", "INSERT INTO Chiavi (ID) VALUES (5)",
             "INSERT INTO Chiavi (ID) VALUES (6)", "INSERT INTO Nominativi (ID) VALUES (8)",
             "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (5, 1)",
             "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (6, 1)",
             "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (5, 2)",
             "INSERT INTO NominativiLink (IDNominativo, IDProtocollo) VALUES (8, 1)",
             "INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza) VALUES (1, 1)",
             "INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza) VALUES (1, 2)",
             "INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza) VALUES (1, 3)"})
        connessione.execute(QString::fromLatin1(sql));

    // Deleting entry 1 must remove its rows in ChiaviLink, NominativiLink and ProtocolloDettagli.
    // It keeps the link of entry 2 and both Chiavi rows, because the delete does not reach the
    // tables on the other side of the links.
    connessione.execute(QStringLiteral("DELETE * FROM Protocollo WHERE ID = 1"));

    EXPECT_EQ(righe(connessione, QStringLiteral("SELECT IDChiave, IDProtocollo FROM ChiaviLink")), QStringLiteral("5|2"));
    EXPECT_EQ(righe(connessione, QStringLiteral("SELECT COUNT(*) FROM NominativiLink")), QStringLiteral("0"));
    EXPECT_EQ(righe(connessione, QStringLiteral("SELECT COUNT(*) FROM ProtocolloDettagli")), QStringLiteral("0"));
    EXPECT_EQ(righe(connessione, QStringLiteral("SELECT ID FROM Chiavi ORDER BY ID")), QStringLiteral("5;6"));
}

TEST_F(Archivio, NumberAndDuplicateAreUniqueWithoutRegardToCase)
{
    auto connessione = nuovo();
    // Returns 0 when the insert succeeds, or the db::Error number when it fails.
    const auto inserisci = [&](const char* duplicato) {
        try {
            connessione.execute(QStringLiteral("INSERT INTO Protocollo (Numero, Duplicato) VALUES (12, ?)"),
                {QString::fromLatin1(duplicato)});
        } catch (const db::Error& errore) {
            return errore.number();
        }
        return 0;
    };
    ASSERT_EQ(inserisci("A"), 0);
    // With Numero 12 in both rows, "a" collides with "A", so the pair is compared without regard
    // to case. "B" is accepted.
    EXPECT_EQ(inserisci("A"), db::errc::UniqueViolation);
    EXPECT_EQ(inserisci("a"), db::errc::UniqueViolation);
    EXPECT_EQ(inserisci("B"), 0);
    // Nothing writes IDConfigurazione: its default satisfies Required.
    EXPECT_EQ(righe(connessione, QStringLiteral("SELECT IDConfigurazione, Duplicato FROM Protocollo ORDER BY ID")),
        QStringLiteral("0|A;0|B"));
}

TEST_F(Archivio, FileThatCannotBeOpenedIsReportedAndKept)
{
    // Two files the builder cannot open are set up. One is created with a different password and
    // named in upper case. The other is 4096 bytes of 'x'.
    const QString cartella = qoSistema::Percorso(4) + QStringLiteral("ABC/");
    QDir().mkpath(cartella);
    db::Connection::open(cartella + QStringLiteral("PROTOCOLLO.MDB"), QStringLiteral("altra chiave"),
        db::OpenMode::CreateIfMissing)
        .execute(QStringLiteral("CREATE TABLE Dati (Valore LONG)"));
    QFile danneggiato(qoSistema::Percorso(4) + QStringLiteral("DANNEGGIATO/Protocollo.mdb"));
    QDir().mkpath(qoSistema::Percorso(4) + QStringLiteral("DANNEGGIATO"));
    ASSERT_TRUE(danneggiato.open(QIODevice::WriteOnly));
    danneggiato.write(QByteArray(4096, 'x'));
    danneggiato.close();

    // Each file is read before the builder runs, so the test can later prove that its bytes were
    // left alone.
    for (const auto& [sigla, nome] : {std::pair{"ABC", "PROTOCOLLO.MDB"}, {"DANNEGGIATO", "Protocollo.mdb"}}) {
        const QString percorso = qoSistema::Percorso(4) + sigla + u'/' + nome;
        QFile file(percorso);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray contenuto = file.readAll();
        file.close();

        // The builder returns false for each file.
        EXPECT_FALSE(StrutturaProtocollo(QString::fromLatin1(sigla), true)) << sigla;

        // The folder still holds only the original file, so nothing was copied or recreated next
        // to it.
        EXPECT_EQ(QDir(qoSistema::Percorso(4) + sigla).entryList(QDir::Files), QStringList{QString::fromLatin1(nome)});
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), contenuto) << sigla;
        ASSERT_FALSE(risposte.mostrati().isEmpty());
        const auto& messaggio = risposte.mostrati().back();
        // The message starts with the fixed text and the full path, and it is shown with code 16
        // and the title "Errore".
        EXPECT_TRUE(messaggio.testo.startsWith(QStringLiteral("Impossibile aprire il database:\r\n\r\n") + percorso))
            << messaggio.testo.toStdString();
        EXPECT_EQ(messaggio.codice, 16);
        EXPECT_EQ(messaggio.titolo, QStringLiteral("Errore"));
    }
    // Exactly one message is shown per file.
    EXPECT_EQ(risposte.mostrati().size(), 2);
}

TEST_F(Archivio, RelationThatCannotBeAddedIsReportedAndTheRunGoesOn)
{
    {
        auto vecchio = nuovo();
        db::Schema schema(vecchio);
        schema.dropTable(QStringLiteral("ChiaviLink"));
        // ChiaviLink is recreated without its relations, and then a link row pointing at entry 99
        // is inserted. No Protocollo row has ID 99, so the ChiaviLink-to-Protocollo relation
        // cannot be added over this data.
        schema.createTable(DefinizioneTabella(*TabellaDichiarataDi(kMdbProtocollo, QStringLiteral("ChiaviLink"))));
        vecchio.execute(QStringLiteral("INSERT INTO Chiavi (ID) VALUES (5)"));
        vecchio.execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (5, 99)"));
    }

    // The builder still returns true: the failed relation is reported, and the run continues.
    EXPECT_TRUE(StrutturaProtocollo(QStringLiteral("ABC"), true));

    ASSERT_EQ(risposte.mostrati().size(), 1);
    const auto& messaggio = risposte.mostrati().front();
    // The text carries the file path, the relation as "Table.Field -> Table.Field", and the error
    // number with its description in parentheses.
    EXPECT_TRUE(messaggio.testo.startsWith(QStringLiteral("Errore nella creazione della relazione:\r\n\r\n") + file()
        + QStringLiteral("\r\nChiaviLink.IDProtocollo -> Protocollo.ID\r\n\r\n(3201 ")))
        << messaggio.testo.toStdString();
    EXPECT_TRUE(messaggio.testo.endsWith(u')'));
    EXPECT_EQ(messaggio.codice, 16);
    EXPECT_EQ(messaggio.titolo, QStringLiteral("Errore"));
    auto connessione = apri(file());
    QStringList nomi;
    for (const auto& relazione : db::Schema(connessione).relations())
        nomi << relazione.name;
    // Every other relation is present. Only the one that ChiaviLink's data refuses is absent.
    EXPECT_EQ(nomi.join(u','), QStringLiteral("relProtocolloNominativiLink,relProtocolloProtocolloDettagli,"
                                              "relNominativiNominativiLink,relChiaviChiaviLink"));
}

TEST_F(Archivio, ADatabaseFallsShortOfItsKindByTheFirstDeclaredTableOrFieldItLacksOrHasOfAnotherType)
{
    // The archive's declared tables as the builder makes them, with one change.
    const auto archivio = [&](const std::function<void(db::TableDef&)>& cambia) {
        // Each case starts from a fresh file. Every declared table is created after the change is
        // applied, a cleared name skips that table, and no relations are made.
        QFile::remove(file());
        QDir().mkpath(qoSistema::Percorso(4) + QStringLiteral("ABC"));
        auto connessione = db::Connection::open(file(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
        for (const TabellaDichiarata& dichiarata : TabelleDichiarate(kMdbProtocollo)) {
            db::TableDef tabella = DefinizioneTabella(dichiarata);
            cambia(tabella);
            if (!tabella.name.isEmpty())
                db::Schema(connessione).createTable(tabella);
        }
        return connessione;
    };
    // Builds a change that removes one named field from the Protocollo table only.
    const auto senzaCampo = [](const char* nome) {
        return [nome](db::TableDef& tabella) {
            if (tabella.name == u"Protocollo")
                std::erase_if(tabella.fields, [&](const db::FieldDef& campo) { return campo.name == QLatin1String(nome); });
        };
    };
    // An empty difformita means the file matches its kind. A kind name that differs only in case
    // still matches. A catalog kind checked against an archive file reports the catalog's missing
    // table. A name with no declarations reports nothing, even when a field is missing.
    const struct
    {
        const char* caso;
        std::function<void(db::TableDef&)> cambia;
        QString mdb;
        QString difformita;
    } casi[] = {
        {"whole", [](db::TableDef&) {}, kMdbProtocollo, {}},
        {"whole, name in another case", [](db::TableDef&) {}, QStringLiteral("PROTOCOLLO"), {}},
        {"no table", [](db::TableDef& tabella) { if (tabella.name == u"ProtocolloDettagli") tabella.name.clear(); },
         kMdbProtocollo, QStringLiteral("manca la tabella ProtocolloDettagli")},
        {"no field", senzaCampo("Oggetto"), kMdbProtocollo, QStringLiteral("manca il campo Protocollo.Oggetto")},
        {"field of another type",
         [](db::TableDef& tabella) {
             for (db::FieldDef& campo : tabella.fields)
                 if (tabella.name == u"Protocollo" && campo.name == u"Data")
                     campo = DefinizioneCampo(campo.name, TipoCampo::Text, 20, true, false, false);
         },
         kMdbProtocollo, QStringLiteral("il campo Protocollo.Data non è del tipo previsto")},
        {"another kind", [](db::TableDef&) {}, kMdbCatalogo, QStringLiteral("manca la tabella ElencoProtocolli")},
        {"a name that declares nothing", senzaCampo("Oggetto"), QStringLiteral("Altro"), {}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        auto connessione = archivio(caso.cambia);
        // A mismatch yields only the first difference found, described in Italian.
        EXPECT_EQ(DifformitaStruttura(connessione, caso.mdb), caso.difformita);
    }
}

} // namespace
