/*
 * Binds one card field to its widget and keeps its rules on it: setControllo hooks the widget's
 * change signal to Modificato and filters its keys, and Applica reapplies the length limit and
 * password masking whenever the control, length or option changes. Valore and setValore turn the
 * widget's content into a QVariant and back, a check box as a bool and every other control as
 * text. Verifica checks that value by required flag, length and kind, parsing numbers the Italian
 * way, and reports the first failure in a warning message. The event filter opens the bound
 * pick-list on F4 and moves the focus on Enter.
 */
#include "framework/datoscheda.h"

#include "core/messaggio.h"
#include "core/servizishell.h"
#include "framework/controlli.h"
#include "framework/limitetesto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextEdit>

#include <optional>
#include <stdexcept>

namespace {

// Numbers typed in a card are parsed with Italian conventions, so the decimal separator is a
// comma.
const QLocale kItaliano(QLocale::Italian, QLocale::Italy);

// Counts decimals as the characters after the first decimal comma, trailing zeros included:
// "12,50" gives 12.5 with 2 decimals, "7" gives 0. On a parse failure it returns nullopt and
// leaves *decimali untouched.
std::optional<double> Numero(const QString& testo, int* decimali)
{
    bool ok = false;
    const double numero = kItaliano.toDouble(testo, &ok);
    if (!ok)
        return std::nullopt;
    const qsizetype virgola = testo.indexOf(kItaliano.decimalPoint());
    *decimali = virgola < 0 ? 0 : int(testo.size() - virgola - 1);
    return numero;
}

// Accepts only A-Z and 0-9, at most 10 characters: "AB12" passes, "ab12" and "A-1" fail. An empty
// text passes, but Verifica handles empty values before it gets here.
bool CodiceArchivio(const QString& testo)
{
    if (testo.size() > 10)
        return false;
    for (const QChar c : testo)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

// The application's style, but a password box shows one "*" for each character typed.
class StileAsterisco : public QProxyStyle
{
public:
    // The proxy is built on a new instance of the application's style, found by name, and takes
    // ownership of that base.
    StileAsterisco()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }
    int styleHint(StyleHint hint, const QStyleOption* opzione, const QWidget* widget,
                  QStyleHintReturn* ritorno) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, opzione, widget, ritorno);
    }
};

// Every masked box shares one style, created on first use; the QPointer lets it be created again
// if the application has destroyed it.
QStyle* Asterisco()
{
    static QPointer<StileAsterisco> stile;
    if (!stile) {
        stile = new StileAsterisco;
        stile->setParent(qApp); // one for every box, gone with the application
    }
    return stile;
}

} // namespace

DatoScheda::DatoScheda(QObject* parent)
    : QObject(parent)
{
}

DatoScheda::~DatoScheda()
{
    if (m_controllo)
        m_controllo->removeEventFilter(this);
}

// The previous control loses the filter and the change connection before the new one is bound.
// m_mascherato is read here, before Applica sets the echo mode, so a mask the window gave the box
// is remembered. A QLabel gets no change tracking.
void DatoScheda::setControllo(QWidget* controllo)
{
    if (m_controllo) {
        m_controllo->removeEventFilter(this);
        disconnect(m_modifica);
    }
    m_controllo = controllo;
    if (!controllo)
        return;
    controllo->installEventFilter(this);
    const auto* casellaTesto = qobject_cast<QLineEdit*>(controllo);
    m_mascherato = casellaTesto && casellaTesto->echoMode() != QLineEdit::Normal;
    const auto modificato = [this] { Modificato = true; };
    if (auto* riga = qobject_cast<QLineEdit*>(controllo))
        m_modifica = connect(riga, &QLineEdit::textChanged, this, modificato);
    else if (auto* casella = qobject_cast<QCheckBox*>(controllo))
        m_modifica = connect(casella, &QCheckBox::toggled, this, modificato);
    else if (auto* testo = qobject_cast<QTextEdit*>(controllo))
        m_modifica = connect(testo, &QTextEdit::textChanged, this, modificato);
    else if (auto* semplice = qobject_cast<QPlainTextEdit*>(controllo))
        m_modifica = connect(semplice, &QPlainTextEdit::textChanged, this, modificato);
    else if (auto* elenco = qobject_cast<QComboBox*>(controllo))
        m_modifica = connect(elenco, &QComboBox::currentTextChanged, this, modificato);
    Applica();
}

void DatoScheda::setLunghezza(int lunghezza)
{
    m_lunghezza = lunghezza;
    Applica();
}

void DatoScheda::setOpzionePassword(bool password)
{
    m_password = password;
    Applica();
}

// Every setter calls this, so length, option and control can be set in any order.
void DatoScheda::Applica()
{
    limiteTesto::Limita(m_controllo, m_lunghezza);
    auto* riga = qobject_cast<QLineEdit*>(m_controllo.data());
    if (!riga)
        return;
    // A box the window gave a password character stays masked whatever the option says.
    const bool mascherato = m_password || m_mascherato;
    riga->setEchoMode(mascherato ? QLineEdit::Password : QLineEdit::Normal);
    if (mascherato)
        riga->setStyle(Asterisco());
    else if (riga->style() == Asterisco())
        riga->setStyle(nullptr);
}

// The check box is tested first because its value is its state, not a text. An unbound control
// gives no text and throws.
QVariant DatoScheda::Valore() const
{
    QWidget* controllo = m_controllo.data();
    if (auto* casella = qobject_cast<QCheckBox*>(controllo))
        return casella->isChecked();
    if (const std::optional<QString> testo = controlli::Testo(controllo))
        return *testo;
    throw std::invalid_argument("DatoScheda \"" + Descrizione.toStdString() + "\": nessun controllo legato");
}

void DatoScheda::setValore(const QVariant& valore)
{
    QWidget* controllo = m_controllo.data();
    if (auto* casella = qobject_cast<QCheckBox*>(controllo)) {
        // A check box takes only Bool or Int, so a text such as "True" is rejected instead of
        // being converted.
        if (valore.typeId() != QMetaType::Bool && valore.typeId() != QMetaType::Int)
            throw std::invalid_argument("DatoScheda \"" + Descrizione.toStdString() + "\": valore non valido per una casella");
        casella->setChecked(valore.toBool());
        return;
    }
    QString testo;
    // A date-time loses its time: only the day, month and year are written, in the same form
    // Verifica expects for dates.
    if (valore.typeId() == QMetaType::QDateTime || valore.typeId() == QMetaType::QDate)
        testo = valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    else if (valore.typeId() == QMetaType::Bool)
        testo = valore.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else
        testo = valore.toString();
    if (!controlli::ImpostaTesto(controllo, testo))
        throw std::invalid_argument("DatoScheda \"" + Descrizione.toStdString() + "\": nessun controllo legato");
}

// Returns false so a check can give its verdict in one line, return Rifiuta(...).
bool DatoScheda::Rifiuta(const QString& testo)
{
    qoSistema::Messaggio(testo, 48, QStringLiteral("Avviso"));
    return false;
}

// Order of checks: a check box always passes; a blank value fails only if required; the length is
// measured on the untrimmed text, so "ab " fails with length 2; then the kind. Example, number
// with Decimali 2: "3,456" has 3 decimals and is rejected, while "3,45" goes on to the range
// check, where an invalid bound is skipped.
bool DatoScheda::Verifica(int& /*nParametro1*/, int& /*nParametro2*/)
{
    const QVariant valore = Valore();
    if (valore.typeId() == QMetaType::Bool)
        return true;
    const QString testo = valore.toString().trimmed();
    const QString campo = QLatin1Char('"') + Descrizione + QLatin1Char('"');
    if (testo.isEmpty())
        return Obbligatorio ? Rifiuta(QStringLiteral("Il campo %1 è obbligatorio!").arg(campo)) : true;
    if (m_lunghezza > 0 && valore.toString().size() > m_lunghezza)
        return Rifiuta(QStringLiteral("Il campo %1 può contenere al massimo %2 caratteri!").arg(campo).arg(m_lunghezza));
    switch (Tipo) {
    case kNumero: {
        int decimali = 0;
        const auto numero = Numero(testo, &decimali);
        if (!numero)
            return Rifiuta(QStringLiteral("Il campo %1 deve contenere un numero!").arg(campo));
        if (decimali > Decimali)
            return Rifiuta(QStringLiteral("Il campo %1 può avere al massimo %2 decimali!").arg(campo).arg(Decimali));
        if ((ValoreMinimo.isValid() && *numero < ValoreMinimo.toDouble()) ||
            (ValoreMassimo.isValid() && *numero > ValoreMassimo.toDouble()))
            return Rifiuta(QStringLiteral("Il valore del campo %1 è fuori dai limiti consentiti (%2 - %3)!")
                               .arg(campo, ValoreMinimo.toString(), ValoreMassimo.toString()));
        return true;
    }
    case kData:
        if (!QDate::fromString(testo, QStringLiteral("dd/MM/yyyy")).isValid())
            return Rifiuta(QStringLiteral("Il campo %1 deve contenere una data valida (gg/mm/aaaa)!").arg(campo));
        return true;
    // A whole-number code must parse as a long: "-5" passes, "12a" and "1,5" fail.
    case kCodiceNumerico: {
        bool ok = false;
        testo.toLong(&ok);
        return ok ? true : Rifiuta(QStringLiteral("Il campo %1 deve contenere un numero intero!").arg(campo));
    }
    case kCodiceArchivio:
        return CodiceArchivio(testo)
                   ? true
                   : Rifiuta(QStringLiteral("Il campo %1 può contenere solo lettere maiuscole e cifre, al massimo 10!")
                                 .arg(campo));
    default:
        return true;
    }
}

// Called with an empty list it only reads, so an empty rule can never replace a stored one.
QVariantList DatoScheda::ParametriDecodifica(const QVariantList& parametri)
{
    if (!parametri.isEmpty())
        m_decodifica = parametri;
    return m_decodifica;
}

bool DatoScheda::DecodificaAbilitata() const
{
    const QVariant valore = Valore();
    return valore.typeId() != QMetaType::Bool && !valore.toString().trimmed().isEmpty();
}

// Only the launcher name and the two controls are kept; the owner and extra are not stored.
void DatoScheda::ImpostaRicerca(QObject* /*proprietario*/, const QString& cMetodo, QWidget* objCodice,
                                QWidget* objDescrizione, QObject* /*extra*/)
{
    m_metodo = cMetodo;
    m_codice = objCodice;
    m_descrizione = objDescrizione;
}

void DatoScheda::RilasciaElenchi()
{
    m_decodifica.clear();
    m_metodo.clear();
    m_codice = nullptr;
    m_descrizione = nullptr;
}

// Only key presses in the bound control are handled; every other event goes through. F4 is
// consumed only when a launcher is bound.
bool DatoScheda::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto != m_controllo || evento->type() != QEvent::KeyPress)
        return false;
    const int tasto = static_cast<QKeyEvent*>(evento)->key();
    if (tasto == Qt::Key_F4 && !m_metodo.isEmpty()) {
        shell::ApriElenco(m_metodo, m_codice, m_descrizione);
        return true;
    }
    // Enter is taken only in line edits and check boxes, so multi-line boxes and combo boxes still
    // receive it.
    if ((tasto == Qt::Key_Return || tasto == Qt::Key_Enter) && FuocoInvio &&
        (qobject_cast<QLineEdit*>(oggetto) || qobject_cast<QCheckBox*>(oggetto))) {
        FuocoInvio->setFocus();
        // A button after the field (the card's OK) is pressed: Enter confirms, unless the field's
        // own check, run as the focus left it, kept the focus there. Queued, since the press may
        // close the window that holds this field.
        auto* pulsante = qobject_cast<QAbstractButton*>(FuocoInvio.data());
        if (pulsante && pulsante->window()->focusWidget() == pulsante)
            QMetaObject::invokeMethod(pulsante, &QAbstractButton::click, Qt::QueuedConnection);
        return true;
    }
    return false;
}
