#pragma once

class QWidget;

// The most characters a text box takes from the user: whatever brings text in (typing, pasting,
// dropping, an input method, redoing), what would go beyond the maximum is left out, from the end
// of what came in and between visible characters (one that does not fit whole is left out whole).
// A paste, a drop, an input method's text or a typed character is cut before the box takes it, so
// that megabytes cost no more than what fits, and undo takes back the change and its cut together.
//
// A multi-line box counts a line break as one character; a cut paste goes in as plain text. Text
// the program sets whole (setPlainText, setText, which clear the undo history) is kept as it is,
// for the field's own check to refuse. The box keeps its undo history on.
//
// A line edit is bounded by its own maximum length, counted in UTF-16 units as it counts them;
// what the program sets or pastes through the line edit's own calls is cut by the line edit, by units.
namespace limiteTesto {

// Bounds the QPlainTextEdit, QTextEdit or QLineEdit `casella` to `massimo` characters; 0 or less
// lifts the bound. Text a multi-line box already holds is not cut; a line edit's maximum length is
// set to `massimo` (where it changes, the line edit cuts its text to it and clears its undo history).
// False, and nothing done, for any other control.
bool Limita(QWidget* casella, int massimo);

} // namespace limiteTesto
