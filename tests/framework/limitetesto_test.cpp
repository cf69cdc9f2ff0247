// A text box bound to a number of characters: what arrives in bulk is cut to the room left before
// it goes in, between visible characters, so that a multi-line box never holds, lays out or keeps
// for undo more than its bound and a line edit never keeps half of a character.
#include "framework/limitetesto.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <type_traits>

namespace {

// The most characters the document held at any moment, seen as each change comes in, before
// anything is done about it.
class MassimoTenuto
{
public:
    explicit MassimoTenuto(QTextDocument* documento)
    {
        QObject::connect(documento, &QTextDocument::contentsChange, &m_osservatore, [this, documento] {
            massimo = std::max(massimo, documento->characterCount() - 1);
        });
    }
    int massimo = 0;

private:
    QObject m_osservatore; // watches only as long as this lives
};

template <class Casella>
void MettiCursore(Casella& casella, int posizione)
{
    QTextCursor cursore = casella.textCursor();
    cursore.setPosition(posizione);
    casella.setTextCursor(cursore);
}

void MettiCursore(QLineEdit& riga, int posizione)
{
    riga.setCursorPosition(posizione);
}

// What the box holds and where its cursor is, whatever kind of box it is.
template <class Casella>
QString Testo(const Casella& casella)
{
    return casella.toPlainText();
}

QString Testo(const QLineEdit& riga)
{
    return riga.text();
}

template <class Casella>
void Scrivi(Casella& casella, const QString& testo)
{
    casella.setPlainText(testo);
}

void Scrivi(QLineEdit& riga, const QString& testo)
{
    riga.setText(testo);
}

template <class Casella>
int Posizione(const Casella& casella)
{
    return casella.textCursor().position();
}

int Posizione(const QLineEdit& riga)
{
    return riga.cursorPosition();
}

// The widget that gets the box's mouse and drop events, and the point of its cursor there.
template <class Casella>
QWidget* Superficie(Casella& casella)
{
    return casella.viewport();
}

QWidget* Superficie(QLineEdit& riga)
{
    return &riga;
}

template <class Casella>
QPoint PuntoDelCursore(const Casella& casella)
{
    return casella.cursorRect().center();
}

QPoint PuntoDelCursore(const QLineEdit& riga)
{
    return riga.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
}

// The Paste of a box's menu: a multi-line box names it, a line edit's is the one so called.
QAction* IncollaDelMenu(const QMenu& menu)
{
    if (auto* incolla = menu.findChild<QAction*>(QStringLiteral("edit-paste")))
        return incolla;
    for (QAction* azione : menu.actions())
        if (azione->text().startsWith(QLineEdit::tr("&Paste")))
            return azione;
    return nullptr;
}

template <class Casella>
struct Arrivo
{
    const char* modo;
    std::function<void(Casella&, const QString&)> arriva;
    bool passoProprio = true; // one undo step of its own, apart from the typing before it
};

// Each way text arrives in a box in bulk, at its cursor.
template <class Casella>
std::vector<Arrivo<Casella>> ModiDiArrivo()
{
    // The line edit joins a drop at its caret and an input method's text to the typing before them
    // in one undo step, as it does with what fits.
    constexpr bool kPassoProprio = !std::is_same_v<Casella, QLineEdit>;
    return {
        {"Ctrl+V",
         [](Casella& casella, const QString& testo) {
             QApplication::clipboard()->setText(testo);
             QTest::keySequence(&casella, QKeySequence::Paste);
         }},
        {"Shift+Insert",
         [](Casella& casella, const QString& testo) {
             QApplication::clipboard()->setText(testo);
             QTest::keyClick(&casella, Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"Paste in the box's menu",
         [](Casella& casella, const QString& testo) {
             QApplication::clipboard()->setText(testo);
             const QPoint punto = PuntoDelCursore(casella);
             QContextMenuEvent richiesta(QContextMenuEvent::Mouse, punto, Superficie(casella)->mapToGlobal(punto));
             QCoreApplication::sendEvent(Superficie(casella), &richiesta);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* incolla = IncollaDelMenu(*menu);
             ASSERT_NE(incolla, nullptr);
             incolla->trigger();
             menu->close();
         }},
        {"drop from another program",
         [](Casella& casella, const QString& testo) {
             QMimeData dati;
             dati.setText(testo);
             const QPoint punto = PuntoDelCursore(casella);
             QDragEnterEvent entrata(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(Superficie(casella), &entrata);
             QDragMoveEvent movimento(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(Superficie(casella), &movimento);
             QDropEvent rilascio(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(Superficie(casella), &rilascio);
             EXPECT_TRUE(rilascio.isAccepted());
         },
         kPassoProprio},
        {"input method",
         [](Casella& casella, const QString& testo) {
             QInputMethodEvent immissione;
             immissione.setCommitString(testo);
             QCoreApplication::sendEvent(&casella, &immissione);
         },
         kPassoProprio},
    };
}

template <class Casella>
void OgniModoDiArrivoTaglia()
{
    for (const auto& [modo, arriva, passoProprio] : ModiDiArrivo<Casella>()) {
        SCOPED_TRACE(modo);
        Casella casella;
        casella.resize(300, 100);
        casella.show();
        ASSERT_TRUE(limiteTesto::Limita(&casella, 10));
        Scrivi(casella, QStringLiteral("abdef"));
        MettiCursore(casella, 2);
        QTest::keyClicks(&casella, QStringLiteral("c"));

        if constexpr (std::is_same_v<Casella, QLineEdit>) {
            arriva(casella, QStringLiteral("123456789"));
        } else {
            const MassimoTenuto tenuto(casella.document());
            arriva(casella, QStringLiteral("123456789"));
            EXPECT_EQ(tenuto.massimo, 10) << "never more than the bound in the box";
        }
        EXPECT_EQ(Testo(casella), "abc1234def") << "what fits, where it arrives";
        EXPECT_EQ(Posizione(casella), 7) << "the cursor after what went in";
        casella.undo();
        EXPECT_EQ(Testo(casella), passoProprio ? "abcdef" : "abdef") << "one undo takes it all back, and only it";
    }
}

template <class Casella>
void DieciMegabyteIncollati()
{
    constexpr int kMassimo = 255;
    Casella casella;
    casella.resize(300, 100);
    casella.show();
    ASSERT_TRUE(limiteTesto::Limita(&casella, kMassimo));
    casella.setPlainText(QStringLiteral("inizio fine"));
    MettiCursore(casella, 7);
    const MassimoTenuto tenuto(casella.document());
    const QString riga = QStringLiteral("una riga di testo incollato, 0123456789\n");
    const QString incollato = riga.repeated(10 * 1024 * 1024 / riga.size());

    QApplication::clipboard()->setText(incollato);
    QTest::keySequence(&casella, QKeySequence::Paste);
    EXPECT_EQ(casella.toPlainText(), "inizio " + incollato.left(kMassimo - 11) + "fine");
    EXPECT_EQ(tenuto.massimo, kMassimo);
    casella.undo();
    EXPECT_EQ(casella.toPlainText(), "inizio fine");
    EXPECT_FALSE(casella.document()->isUndoAvailable()) << "one undo gave back the text before";
}

// Pasted texts cut to a bound that falls within a visible character made of several.
struct Taglio
{
    int massimo;
    QString incollato;
    QString tenuto;
};

std::vector<Taglio> TagliTraCaratteriVisibili()
{
    const QString faccina = QString::fromUtf8("\xF0\x9F\x98\x80");       // outside the basic plane: two units
    const QString e = QString::fromUtf8("e\xCC\x81");                     // "e" and a combining acute accent
    const QString bandiera = QString::fromUtf8("\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9"); // two regional indicators
    const QString pollice = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");  // an emoji and its skin tone
    const QString famiglia =                                                // two emoji joined by a zero-width joiner
        QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    return {
        {3, "ab" + faccina + "c", QStringLiteral("ab")},           // never half of a character
        {4, "ab" + faccina + "c", "ab" + faccina},
        {4, QStringLiteral("abcd"), QStringLiteral("abcd")},
        {4, "abc" + e + "f", QStringLiteral("abc")},               // the accent does not go without its letter
        {5, "abc" + e + "f", "abc" + e},
        {4, "a" + bandiera + "b", QStringLiteral("a")},             // nor half of a flag
        {5, "a" + bandiera + "b", "a" + bandiera},
        {4, "a" + pollice, QStringLiteral("a")},                    // nor an emoji without its skin tone
        {6, "a" + famiglia, "a" + famiglia},
        {10, "a" + famiglia + famiglia, "a" + famiglia},            // nor part of a joined sequence
        {4, "a" + famiglia, QStringLiteral("a")},
    };
}

} // namespace

TEST(LimiteTesto, EachWayTextArrivesIsCutToTheRoomLeftBeforeItGoesIn)
{
    {
        SCOPED_TRACE("QPlainTextEdit");
        OgniModoDiArrivoTaglia<QPlainTextEdit>();
    }
    {
        SCOPED_TRACE("QTextEdit");
        OgniModoDiArrivoTaglia<QTextEdit>();
    }
    {
        SCOPED_TRACE("QLineEdit");
        OgniModoDiArrivoTaglia<QLineEdit>();
    }
}

TEST(LimiteTesto, TenMegabytesPastedFillTheRoomLeftAndOneUndoGivesBackTheTextBefore)
{
    {
        SCOPED_TRACE("QPlainTextEdit");
        DieciMegabyteIncollati<QPlainTextEdit>();
    }
    {
        SCOPED_TRACE("QTextEdit");
        DieciMegabyteIncollati<QTextEdit>();
    }
}

TEST(LimiteTesto, TheCutCountsCharactersAsTheBoxHoldsThemAndFallsBetweenVisibleCharacters)
{
    std::vector<Taglio> casi = TagliTraCaratteriVisibili();
    casi.push_back({3, QStringLiteral("a\r\nbcdef"), QStringLiteral("a\nb")}); // "\r\n" is one line break
    const std::pair<const char*, std::function<void(QPlainTextEdit&)>> modi[] = {
        {"Ctrl+V", [](QPlainTextEdit& casella) { QTest::keySequence(&casella, QKeySequence::Paste); }},
        {"the program's paste", [](QPlainTextEdit& casella) { casella.paste(); }},
    };
    for (const auto& [modo, incolla] : modi) {
        for (const auto& caso : casi) {
            SCOPED_TRACE(modo + (" " + caso.incollato.toStdString()) + " into " + std::to_string(caso.massimo));
            QPlainTextEdit casella;
            limiteTesto::Limita(&casella, caso.massimo);
            const MassimoTenuto tenuto(casella.document());
            QApplication::clipboard()->setText(caso.incollato);
            incolla(casella);
            EXPECT_EQ(casella.toPlainText(), caso.tenuto);
            if (modo == modi[0].first) {
                EXPECT_LE(tenuto.massimo, caso.massimo) << "cut before it goes in";
            }
        }
    }
}

TEST(LimiteTesto, ALineEditTakesWhatArrivesUpToItsLengthBetweenVisibleCharacters)
{
    for (const Arrivo<QLineEdit>& arrivo : ModiDiArrivo<QLineEdit>()) {
        for (const Taglio& caso : TagliTraCaratteriVisibili()) {
            SCOPED_TRACE(arrivo.modo + (" " + caso.incollato.toStdString()) + " into " + std::to_string(caso.massimo));
            QLineEdit riga;
            riga.show();
            ASSERT_TRUE(limiteTesto::Limita(&riga, caso.massimo));
            EXPECT_EQ(riga.maxLength(), caso.massimo) << "typing stays bounded by the line edit";
            arrivo.arriva(riga, caso.incollato);
            EXPECT_EQ(riga.text(), caso.tenuto);
        }
    }
}

TEST(LimiteTesto, ALineEditUndoesACutPasteApartFromTheEditsBeforeAndAfterIt)
{
    QLineEdit riga;
    limiteTesto::Limita(&riga, 6);
    QTest::keyClicks(&riga, QStringLiteral("abc"));
    riga.selectAll();
    QTest::keyClick(&riga, Qt::Key_Delete);
    QApplication::clipboard()->setText(QString::fromUtf8("12345e\xCC\x81" "f")); // the accent does not fit
    QTest::keySequence(&riga, QKeySequence::Paste);
    QTest::keyClicks(&riga, QStringLiteral("x"));
    EXPECT_EQ(riga.text(), "12345x");
    for (const char* prima : {"12345", "", "abc"}) {
        QTest::keySequence(&riga, QKeySequence::Undo);
        EXPECT_EQ(riga.text(), prima);
    }
}

TEST(LimiteTesto, AReadOnlyBoxTakesNoPasteAndAnUnboundOneTakesItWhole)
{
    QPlainTextEdit sola;
    sola.setReadOnly(true);
    limiteTesto::Limita(&sola, 5);
    QApplication::clipboard()->setText(QStringLiteral("123456789"));
    QTest::keySequence(&sola, QKeySequence::Paste);
    EXPECT_EQ(sola.toPlainText(), "");

    QTextEdit libera;
    limiteTesto::Limita(&libera, 5);
    limiteTesto::Limita(&libera, 0);
    QTest::keySequence(&libera, QKeySequence::Paste);
    EXPECT_EQ(libera.toPlainText(), "123456789");
}

TEST(LimiteTesto, AKeyTypedWithNoRoomLeftTakesNothingAndUndoStillGivesBackTheTextBefore)
{
    QPlainTextEdit casella;
    limiteTesto::Limita(&casella, 3);
    QTest::keyClicks(&casella, QStringLiteral("abcZ"));
    EXPECT_EQ(casella.toPlainText(), "abc");
    QTest::keySequence(&casella, QKeySequence::Undo);
    EXPECT_EQ(casella.toPlainText(), "") << "the typing undone";

    limiteTesto::Limita(&casella, 10);
    casella.setPlainText(QStringLiteral("abcdef"));
    MettiCursore(casella, 6);
    QApplication::clipboard()->setText(QStringLiteral("123456789"));
    QTest::keySequence(&casella, QKeySequence::Paste);
    QTest::keyClicks(&casella, QStringLiteral("Z"));
    EXPECT_EQ(casella.toPlainText(), "abcdef1234");
    QTest::keySequence(&casella, QKeySequence::Undo);
    EXPECT_EQ(casella.toPlainText(), "abcdef") << "the paste undone";

    MettiCursore(casella, 2);
    QTest::keyClicks(&casella, QStringLiteral("XYZW"));
    EXPECT_EQ(casella.toPlainText(), "abXYZWcdef") << "typing fills the room left";
    QTest::keyClick(&casella, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&casella, QStringLiteral("n"));
    EXPECT_EQ(casella.toPlainText(), "n") << "a key typed over a selection replaces it";

    QLineEdit riga;
    limiteTesto::Limita(&riga, 3);
    QTest::keyClicks(&riga, QStringLiteral("ab"));
    QTest::sendKeyEvent(QTest::Click, &riga, Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x98\x80"), Qt::NoModifier);
    EXPECT_EQ(riga.text(), "ab") << "a character of two units with room for one";
}
