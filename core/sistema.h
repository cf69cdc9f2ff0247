#pragma once

#include <QString>

class QTreeView;

// Folders of the system and small file and text helpers. Folder paths end with "/".
namespace qoVersioni {

// The program's private temporary folder: "pelvora-<user id>" in the system's temporary folder,
// readable by its owner alone. Made (or checked: owned by this user, not a link) on the first call,
// which also removes the work folders (CartellaDiLavoro) that operations stopped by a kill left in
// it; throws std::runtime_error when it cannot be made safe.
QString CartellaTemp();

// The text before its first NUL character.
QString TroncaAlNul(const QString& cTesto);

// Where the program keeps what Windows kept in its own folder (the update trace): the setting
// "CartellaWindows" of the program's registry key, by default the user's data folder for Pelvora.
QString CartellaWindows();

// Records whether the program ended in order: "True" or "False" in the value "ChiusuraRegolare" of
// the program's registry key. Returns the value held before (true when none was stored).
bool ScriviChiusuraRegolare(bool bValore);

} // namespace qoVersioni

namespace qoSistema {

// The system's program folder: the setting "CartellaSistema" of the program's registry key, by
// default "/usr/bin/".
QString CartellaSistema();

// The machine's common-files folder (value "CommonFilesDir", else "ProgramFilesDir", of
// SOFTWARE\Microsoft\Windows\CurrentVersion in the machine-wide registry), with a final "/";
// empty when neither is set.
QString CartellaFileComuni();

// Removes trailing blanks from the path and appends "/" unless it already ends in "/" or "\".
void AggiungiBarra(QString& cPercorso);

// True when anything matches the path: a file or a folder, or, for a name with "*" or "?", any
// entry of its folder. A path that cannot be searched reads as not existing.
bool EsisteFile(const QString& cPercorso);

// Fits every column of the list to the wider of its content and its header.
void AdattaColonne(QTreeView* objListView);

// The two-pass character scrambler over Windows ANSI codes: nSegno 1 scrambles, -1 reads back.
// The first pass moves each code by nSegno * (key code - the scrambler's offset), the second by
// nSegno * the digit of `cCifre`; key and digits are used in turn, cycling. A code that falls
// outside 0 to 255 drops its character; a key character or digit that cannot be read keeps the
// previous one (0 at the first).
QString Trasforma(int nSegno, const QString& cTesto, const QString& cChiaveTrasforma, const QString& cCifre);
QString Decifra(const QString& cTesto, const QString& cChiaveTrasforma, const QString& cCifre);

// The scrambler's fixed offset: the setting "OffsetTrasforma" of the program's registry key, by
// default 96. Every installation that shares scrambled values must use the same value.
int OffsetTrasforma();

} // namespace qoSistema
