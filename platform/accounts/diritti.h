#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// Rights of the user accounts: one byte per menu position 1 to 254, kept as bytes. Position p is
// byte p - 1. The bits of a byte, most significant first: access, add, modify, delete, advanced;
// the three low bits are not read and stay set.
namespace utenti {

inline constexpr int kPosizioni = 254;

// The five rights in the order of their bits; the dialog's column captions.
inline constexpr std::array<std::uint8_t, 5> kBitDiritti{0x80, 0x40, 0x20, 0x10, 0x08};
inline constexpr std::array<const char*, 5> kNomiDiritti{"Accesso", "Aggiungi", "Modifica", "Elimina",
                                                         "Avanzato"};

// A command of the program's menu as the program passes it: caption (an "&" marks the access
// letter), key and 8-digit item code.
struct VoceMenu {
    QString titolo;
    QString chiave;
    long codice = 0;
};

// Every right at every position, and no right at all.
QByteArray TuttiIDiritti();
QByteArray NessunDiritto();

// `diritti` made at least kPosizioni bytes long, the missing positions allowing everything.
QByteArray CompletaDiritti(QByteArray diritti);

// Whether the byte at `posizione` (1 to 254) has `bit` set; a position beyond the bytes allows.
bool Consentito(const QByteArray& diritti, int posizione, std::uint8_t bit);
// Sets or clears `bit` at `posizione`, completing the bytes first.
void ImpostaConsentito(QByteArray& diritti, int posizione, std::uint8_t bit, bool consentito);

// The position (1 to 254) that an item code's last three digits select, or 0 when the item carries
// no rights check (0, 255 and above).
int PosizioneVoce(long codice);

// Which of the five rights the command offers: the first five of its eight digits, 1 or 0 in the
// order of the rights bits ("11110007" offers access, add, modify and delete).
std::array<bool, 5> DirittiPrevisti(long codice);

// The items that carry a rights check, one per position (the first item wins), in menu order.
QList<VoceMenu> VociConDiritti(const QList<VoceMenu>& menu);

} // namespace utenti
