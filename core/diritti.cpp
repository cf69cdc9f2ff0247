/*
 * Converts a byte to and from its eight binary digits and answers the logged-in user's menu rights
 * from the rights string, which holds one byte per menu command. The rights string comes from the
 * function installed by ImpostaFonteDiritti, or is 254 bytes of 0xFF when none is installed.
 * ImpostaDirittiComando fills the shared bit string that DirittoOperazione and
 * DescrizioneAutorizzazioni read, so it must run before a command's windows ask for rights.
 * AccessoVoceMenu instead reads the rights string afresh on each call.
 */
#include "core/diritti.h"

#include <QStringList>

#include <stdexcept>

namespace MainModulo {

QString ByteInBit(std::uint8_t nByte)
{
    // Field width 8 in base 2, padded on the left with "0", so small values keep their leading
    // zeros.
    return QStringLiteral("%1").arg(nByte, 8, 2, QLatin1Char('0'));
}

std::uint8_t BitInByte(const QString& cBit)
{
    unsigned valore = 0;
    for (qsizetype i = 0; i < cBit.size(); ++i) {
        // Reading from the end makes i the weight of the digit, so "0101" adds 1 << 0 and 1 << 2.
        const QChar c = cBit[cBit.size() - 1 - i];
        const unsigned cifra = c >= u'0' && c <= u'9' ? static_cast<unsigned>(c.unicode() - u'0') : 0;
        // Zeros are skipped before the width check, so leading zeros beyond eight digits are
        // harmless: "000000101" still gives 5.
        if (cifra == 0)
            continue;
        if (i >= 8)
            throw std::overflow_error("bit text does not fit in a byte");
        valore += cifra << i;
    }
    // Digits above 1 can overflow even within eight places: "9" in the eighth place from the right
    // adds 9 << 7 = 1152 and throws.
    if (valore > 255)
        throw std::overflow_error("bit text does not fit in a byte");
    return static_cast<std::uint8_t>(valore);
}

} // namespace MainModulo

namespace qoGestioneAccessoMenu {

QString cDirittiOpzione;

namespace {

FonteDiritti& fonte()
{
    static FonteDiritti inUso;
    return inUso;
}

// The position in the rights string: the last three digits of the code written in decimal.
int posizione(long nVoce)
{
    const QString testo = QString::number(nVoce).right(3);
    bool ok = false;
    const int k = testo.toInt(&ok);
    if (!ok || k < 0)
        throw std::invalid_argument("menu item code " + std::to_string(nVoce));
    return k;
}

} // namespace

bool DirittoOperazione(int nDiritto)
{
    // A bit string shorter than the asked index, including the empty one set when no check
    // applies, allows the operation.
    if (nDiritto < 0 || nDiritto > 4 || nDiritto >= cDirittiOpzione.size())
        return true;
    return cDirittiOpzione[nDiritto] != u'0';
}

QString DescrizioneAutorizzazioni()
{
    static const char* const kNomi[] = {"Aggiungi", "Modifica", "Elimina", "Avanzato"};
    QStringList consentite;
    for (int diritto = 1; diritto <= 4; ++diritto) {
        if (DirittoOperazione(diritto))
            consentite.append(QString::fromLatin1(kNomi[diritto - 1]));
    }
    return consentite.isEmpty() ? QStringLiteral("Visualizzazione") : consentite.join(QStringLiteral(", "));
}

bool AccessoVoceMenu(long nVoce)
{
    const int k = posizione(nVoce);
    const QByteArray diritti = Diritti();
    if (k < 1 || k > 255 || k > diritti.size())
        throw std::invalid_argument("menu item code " + std::to_string(nVoce) + " has no rights byte");
    // Character 0 of the bit string is the most significant bit, which is the access right.
    return MainModulo::ByteInBit(static_cast<std::uint8_t>(diritti[k - 1]))[0] != u'0';
}

void ImpostaDirittiComando(long nVoce)
{
    cDirittiOpzione.clear();
    const int k = posizione(nVoce);
    const QByteArray diritti = Diritti();
    // At position 0 or 255 the bit string stays empty, so every DirittoOperazione call then
    // returns true.
    if (k < 1 || k > 254)
        return;
    // A rights string too short for the command grants nothing rather than everything.
    cDirittiOpzione = k <= diritti.size() ? MainModulo::ByteInBit(static_cast<std::uint8_t>(diritti[k - 1]))
                                          : QStringLiteral("00000000");
}

void ImpostaFonteDiritti(FonteDiritti nuova)
{
    fonte() = std::move(nuova);
}

QByteArray Diritti()
{
    // An empty std::function tests false, which falls back to the all-allowed default.
    if (fonte())
        return fonte()();
    return QByteArray(254, static_cast<char>(0xFF));
}

} // namespace qoGestioneAccessoMenu
