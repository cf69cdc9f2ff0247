// The field-data object: values on its control, its own check, the decode rule, F4.
#include "core/messaggio.h"
#include "core/servizishell.h"
#include "framework/datoscheda.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

TEST(DatoScheda, ValuesOnTextAndCheckBoxes)
{
    QLineEdit testo;
    QCheckBox casella;
    DatoScheda campo, spunta;
    campo.setControllo(&testo);
    spunta.setControllo(&casella);

    // A date on a text box is expected to read back as day/month/year text, and setting it marks
    // the field as changed.
    campo.setValore(QDate(2026, 3, 5));
    EXPECT_EQ(campo.Valore(), "05/03/2026");
    EXPECT_TRUE(campo.Modificato);
    campo.Modificato = false;
    campo.setValore(false); // the clearing the task panel does: False, then ""
    campo.setValore(QString());
    EXPECT_EQ(campo.Valore(), "");

    // The box is checked first, so reading false back proves that setValore unchecked it.
    casella.setChecked(true);
    spunta.setValore(false);
    EXPECT_EQ(spunta.Valore(), false);
    // Text on a check box is refused, and so is reading a field with no control bound.
    EXPECT_THROW(spunta.setValore(QStringLiteral("testo")), std::invalid_argument);
    EXPECT_THROW(DatoScheda().Valore(), std::invalid_argument);

    // The length and the password option are expected to reach the bound box as its maxLength and
    // echo mode.
    campo.setLunghezza(5);
    campo.setOpzionePassword(true);
    EXPECT_EQ(testo.maxLength(), 5);
    EXPECT_EQ(testo.echoMode(), QLineEdit::Password);
}

TEST(DatoScheda, ALineEditTakesWholeVisibleCharactersPastedUpToItsFieldsLength)
{
    QLineEdit testo;
    DatoScheda campo;
    campo.setControllo(&testo);
    campo.setLunghezza(4);
    // The pasted text is five code units; with a length of 4, the "e" cannot be kept without
    // splitting it from its accent, so both are dropped and "abc" stays.
    QApplication::clipboard()->setText(QString::fromUtf8("abce\xCC\x81")); // the accent combined with its letter
    QTest::keySequence(&testo, QKeySequence::Paste);
    EXPECT_EQ(campo.Valore().toString(), "abc");
    // After "abc" there is room for one more character, so of the typed "def" only "d" goes in.
    QTest::keyClicks(&testo, QStringLiteral("def"));
    EXPECT_EQ(campo.Valore().toString(), "abcd") << "typing";
}

// With one decimal and a maximum of 100: "12,55" has too many decimals, "120" is over the maximum,
// and 31/02 is not a real date; a comma is the decimal separator.
TEST(DatoScheda, OwnCheckByKind)
{
    struct Caso
    {
        int tipo;
        const char* valore;
        bool obbligatorio;
        bool valido;
    };
    const Caso casi[] = {
        {DatoScheda::kTesto, "", true, false},        {DatoScheda::kTesto, "", false, true},
        {DatoScheda::kNumero, "12,5", false, true},   {DatoScheda::kNumero, "12,55", false, false},
        {DatoScheda::kNumero, "120", false, false},   {DatoScheda::kNumero, "abc", false, false},
        {DatoScheda::kData, "31/02/2026", false, false}, {DatoScheda::kData, "28/02/2026", false, true},
        {DatoScheda::kCodiceNumerico, "12", false, true}, {DatoScheda::kCodiceNumerico, "1,2", false, false},
        {DatoScheda::kCodiceArchivio, "DITTA01", false, true}, {DatoScheda::kCodiceArchivio, "ditta", false, false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::to_string(caso.tipo) + " " + caso.valore);
        QLineEdit testo(QString::fromUtf8(caso.valore));
        DatoScheda campo;
        campo.setControllo(&testo);
        campo.Descrizione = QStringLiteral("Prova");
        campo.Tipo = caso.tipo;
        campo.Decimali = 1;
        campo.ValoreMassimo = 100;
        campo.Obbligatorio = caso.obbligatorio;
        // The message box is scripted with one OK answer; a refusal is expected to show exactly
        // one message, and a pass none.
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
        // Verifica takes both by reference; the test does not check their values afterwards.
        int a = 0, b = 0;
        EXPECT_EQ(campo.Verifica(a, b), caso.valido);
        EXPECT_EQ(risposte.mostrati().size(), caso.valido ? 0 : 1);
    }
}

TEST(DatoScheda, DecodeSpecificationAndPickListOnF4)
{
    QLineEdit codice, descrizione;
    DatoScheda campo;
    campo.setControllo(&codice);
    EXPECT_TRUE(campo.ParametriDecodifica().isEmpty());
    const QVariantList regola{"VerificaCodice", "dbProtocollo", "SELECT * FROM T WHERE ID = @VALORE", 0, "Descrizione"};
    EXPECT_EQ(campo.ParametriDecodifica(regola), regola);
    EXPECT_EQ(campo.ParametriDecodifica({}), regola); // an empty list stores nothing
    // Decoding is off while the code box is empty and on once it holds text.
    EXPECT_FALSE(campo.DecodificaAbilitata());
    codice.setText(QStringLiteral("12"));
    EXPECT_TRUE(campo.DecodificaAbilitata());

    QWidget* chiamatoCon = nullptr;
    // The pick list is registered by name; F4 on the code box is expected to call it with the code
    // box.
    shell::RegistraElenco(QStringLiteral("ElencoIndirizzi"), [&](QWidget* objCodice, QWidget*) { chiamatoCon = objCodice; });
    campo.ImpostaRicerca(nullptr, QStringLiteral("ElencoIndirizzi"), &codice, &descrizione);
    QTest::keyClick(&codice, Qt::Key_F4);
    EXPECT_EQ(chiamatoCon, &codice);

    // After release, F4 reaches no list and the stored decode rule is gone.
    campo.RilasciaElenchi();
    chiamatoCon = nullptr;
    QTest::keyClick(&codice, Qt::Key_F4);
    EXPECT_EQ(chiamatoCon, nullptr);
    EXPECT_TRUE(campo.ParametriDecodifica().isEmpty());
    // Clears the registry, so that no later test finds this list.
    shell::AzzeraElenchi();
}

// The box is masked when either source asks; the window's password mode, set before binding, is
// expected to survive setLunghezza and setOpzionePassword(false).
TEST(DatoScheda, ABoxIsMaskedWhenTheWindowOrTheFieldAsksForIt)
{
    struct Caso
    {
        bool carattereFinestra; // the window gave the box a password character
        bool opzione;           // OpzionePassword
        bool mascherato;
    };
    const Caso casi[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::to_string(caso.carattereFinestra) + std::to_string(caso.opzione));
        QLineEdit casella;
        if (caso.carattereFinestra)
            casella.setEchoMode(QLineEdit::Password);
        DatoScheda campo;
        campo.setControllo(&casella);
        campo.setLunghezza(50); // the host sets the length and options after binding
        campo.setOpzionePassword(caso.opzione);
        casella.setText(QStringLiteral("abc"));
        EXPECT_EQ(casella.displayText(), caso.mascherato ? "***" : "abc");
    }
}

TEST(DatoScheda, EnterMovesToTheNextControlAndPressesAButton)
{
    QWidget finestra;
    auto* casella = new QLineEdit(&finestra);
    auto* seguente = new QLineEdit(&finestra);
    auto* ok = new QPushButton(QStringLiteral("OK"), &finestra);
    int premuto = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++premuto; });
    finestra.show();
    DatoScheda campo;
    campo.setControllo(casella);

    for (QWidget* dopo : {static_cast<QWidget*>(seguente), static_cast<QWidget*>(ok)}) {
        campo.FuocoInvio = dopo;
        casella->setFocus();
        QTest::keyClick(casella, Qt::Key_Return);
        // Lets whatever the key press posted run before the focus is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(finestra.focusWidget(), dopo);
    }
    EXPECT_EQ(premuto, 1); // only the button is pressed
}

namespace {

// A multi-line box bound to a field of 10 characters, as a line edit is bound to its length.
template <class Casella>
void CasellaMultirigaDiDieciCaratteri()
{
    // Run for both multi-line classes, so each must honour the same bound as a line edit.
    Casella casella;
    DatoScheda campo;
    campo.setControllo(&casella);
    campo.setLunghezza(10);
    // Selects from `da` to `a`; equal positions leave only a caret.
    const auto cursore = [&](int da, int a) {
        QTextCursor c = casella.textCursor();
        c.setPosition(da);
        c.setPosition(a, QTextCursor::KeepAnchor);
        casella.setTextCursor(c);
    };

    // Twelve letters typed, and only the first ten are kept.
    QTest::keyClicks(&casella, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(campo.Valore().toString(), "abcdefghij") << "typing";

    campo.setValore(QStringLiteral("abcdefghi"));
    cursore(9, 9);
    // With nine characters present, the line break fills the tenth place, so "X" finds no room.
    QTest::keyClick(&casella, Qt::Key_Return);
    QTest::keyClick(&casella, Qt::Key_X);
    EXPECT_EQ(campo.Valore().toString(), "abcdefghi\n") << "a line break is a character";

    QApplication::clipboard()->setText(QStringLiteral("12345"));
    campo.setValore(QStringLiteral("abcdefgh"));
    // "abcdefgh" leaves room for two characters, so only "12" of "12345" goes in at position 2.
    cursore(2, 2);
    QTest::keySequence(&casella, QKeySequence::Paste);
    EXPECT_EQ(campo.Valore().toString(), "ab12cdefgh") << "pasting: what fits of the pasted text";
    QTest::keySequence(&casella, QKeySequence::Undo);
    EXPECT_EQ(campo.Valore().toString(), "abcdefgh") << "undo takes back the paste whole";

    QApplication::clipboard()->setText(QStringLiteral("123456789"));
    // Replacing "cdef" leaves four characters, so six of "123456789" fit: "123456".
    cursore(2, 6);
    QTest::keySequence(&casella, QKeySequence::Paste);
    EXPECT_EQ(campo.Valore().toString(), "ab123456gh") << "pasting over a selection";

    // Text set by the program is kept whole: the field's own check refuses it.
    campo.setValore(QStringLiteral("abcdefghijkl"));
    // Beyond the length when set by the program; the field's own check then refuses it with its
    // one message.
    EXPECT_EQ(campo.Valore().toString(), "abcdefghijkl");
    {
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
        int a = 0, b = 0;
        EXPECT_FALSE(campo.Verifica(a, b));
    }
    campo.setValore(QStringLiteral("abcdefghij"));

    // A length of 0 lifts the bound, so the field grows to twelve characters.
    campo.setLunghezza(0);
    cursore(10, 10);
    QTest::keyClicks(&casella, QStringLiteral("kl"));
    EXPECT_EQ(campo.Valore().toString(), "abcdefghijkl") << "no bound";
}

} // namespace

// The same checks for both multi-line box classes, each traced under its own name.
TEST(DatoScheda, AMultiLineBoxTakesNoMoreThanItsFieldsLengthTypedOrPasted)
{
    {
        SCOPED_TRACE("QPlainTextEdit");
        CasellaMultirigaDiDieciCaratteri<QPlainTextEdit>();
    }
    {
        SCOPED_TRACE("QTextEdit");
        CasellaMultirigaDiDieciCaratteri<QTextEdit>();
    }
}
