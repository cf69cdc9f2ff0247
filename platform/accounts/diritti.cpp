/*
 * Reads and writes the per-position rights bytes, and maps menu item codes to a position and to
 * the rights they offer.
 */
#include "platform/accounts/diritti.h"

#include <QSet>

namespace utenti {

QByteArray TuttiIDiritti()
{
    return QByteArray(kPosizioni, '\xff');
}

QByteArray NessunDiritto()
{
    return QByteArray(kPosizioni, '\0');
}

QByteArray CompletaDiritti(QByteArray diritti)
{
    if (diritti.size() < kPosizioni)
        diritti.append(QByteArray(kPosizioni - diritti.size(), '\xff'));
    return diritti;
}

bool Consentito(const QByteArray& diritti, int posizione, std::uint8_t bit)
{
    // Positions past the end allow: with a stored array of 10 bytes, position 11 and above answer
    // true.
    return posizione > diritti.size() || (std::uint8_t(diritti[posizione - 1]) & bit) != 0;
}

void ImpostaConsentito(QByteArray& diritti, int posizione, std::uint8_t bit, bool consentito)
{
    diritti = CompletaDiritti(std::move(diritti));
    const auto byte = std::uint8_t(diritti[posizione - 1]);
    // Clearing uses the complement, e.g. byte 0xF8 without bit 0x40 becomes 0xB8.
    diritti[posizione - 1] = char(consentito ? byte | bit : byte & ~bit);
}

int PosizioneVoce(long codice)
{
    // E.g. 11110007 gives 7; 300 gives 300, beyond 254, so 0; 1000 gives 0.
    const long posizione = codice % 1000;
    return codice > 0 && posizione >= 1 && posizione <= kPosizioni ? int(posizione) : 0;
}

std::array<bool, 5> DirittiPrevisti(long codice)
{
    // Padding to eight digits aligns the first five with the rights when the code is shorter: 7
    // becomes 00000007 and offers nothing.
    const QString cifre = QString::number(codice).rightJustified(8, '0');
    std::array<bool, 5> previsti{};
    for (std::size_t i = 0; i < previsti.size(); ++i)
        previsti[i] = cifre[qsizetype(i)] == '1';
    return previsti;
}

QList<VoceMenu> VociConDiritti(const QList<VoceMenu>& menu)
{
    QList<VoceMenu> voci;
    QSet<int> viste;
    for (const VoceMenu& voce : menu) {
        const int posizione = PosizioneVoce(voce.codice);
        // A later item whose position was already seen is dropped.
        if (posizione != 0 && !viste.contains(posizione)) {
            viste.insert(posizione);
            voci.append(voce);
        }
    }
    return voci;
}

} // namespace utenti
