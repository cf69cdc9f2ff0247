#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace MainModulo {

// The 8 bits of a byte as the digits "0" and "1", most significant first: 5 gives "00000101".
QString ByteInBit(std::uint8_t nByte);

// The number written by a text of binary digits, the last weighing 1 ("0101" gives 5, "" gives 0);
// a character that is not a digit reads as 0, any other digit counts with its own value. Throws
// std::overflow_error when the value does not fit in a byte.
std::uint8_t BitInByte(const QString& cBit);

} // namespace MainModulo

// The rights of the logged-in user. The rights string holds one byte per menu command, at the
// position given by the last three digits of the command's 8-digit menu-item code (1 to 254); its
// bits, most significant first: access, add, modify, delete, advanced.
namespace qoGestioneAccessoMenu {

// The bit string of the command being run (8 characters "0"/"1"), or empty when no check applies.
// Written by the command dispatcher, read by every window it opens.
extern QString cDirittiOpzione;

// Right `nDiritto` (0 access, 1 add, 2 modify, 3 delete, 4 advanced) of the command being run:
// False only when its bit is "0"; True for an empty bit string and for any other number.
bool DirittoOperazione(int nDiritto);

// The allowed operations among "Aggiungi", "Modifica", "Elimina", "Avanzato", joined by ", ";
// "Visualizzazione" when none of them is allowed.
QString DescrizioneAutorizzazioni();

// The user's access right on a menu item by its code. Throws std::invalid_argument when the code's
// position is 0, above 255 or beyond the rights string.
bool AccessoVoceMenu(long nVoce);

// What the dispatcher does before each command: empties the bit string and, when the position of
// the menu-item code lies between 1 and 254, stores the bits of the user's byte there (all "0"
// when the rights string has no byte at that position).
void ImpostaDirittiComando(long nVoce);

// Where the rights string comes from: the user-account component once it is in place. Until then
// (and whenever accounts are not in use) every byte is 255, so every command is allowed. An empty
// function restores that.
using FonteDiritti = std::function<QByteArray()>;
void ImpostaFonteDiritti(FonteDiritti fonte);
QByteArray Diritti();

} // namespace qoGestioneAccessoMenu
