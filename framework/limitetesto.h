#pragma once

class QWidget;

// The most characters a multi-line text box takes from the user, as a line edit's maximum length
// does: whatever brings text in (typing, pasting, dropping, redoing), what would go beyond the
// maximum is left out, from the end of what came in and between visible characters (one that does
// not fit whole is left out whole); undo takes back the change and its cut
// together. A paste, a drop, an input method's text or a typed character is cut before the box
// takes it, so that megabytes cost no more than what fits; a cut paste goes in as plain text. Text
// the program sets whole (setPlainText, setText, which clear the undo history) is kept as it is,
// for the field's own check to refuse. The box keeps its undo history on.
namespace limiteTesto {

// Bounds the QPlainTextEdit or QTextEdit `casella` to `massimo` characters (a line break counts as
// one); 0 or less lifts the bound. Text it already holds is not cut. False, and nothing done, for
// any other control.
bool Limita(QWidget* casella, int massimo);

} // namespace limiteTesto
