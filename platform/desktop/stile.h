#pragma once

// How the program's controls draw themselves beyond the desktop's style, as the Windows controls
// the windows were designed with do:
// - a label shows its text as it stands. Qt guesses rich text from a "<" and would show data such
//   as "<b>Ufficio</b>" in bold with its tags gone. Only a label the program sets to rich text
//   itself (a link it writes, with any data in it escaped) shows markup;
// - the control with the focus shows it as soon as its window opens, not only after a key has moved
//   the focus: a button with the focus is framed inside (the default button looks as the focused
//   one otherwise), a framed box of several lines or a list as a one-line box with the focus is,
//   and the current item of a list is framed in dots of its text's colour, white on a selected row;
// - a menu separator has room above and below its line, so that it shows beside a highlighted item.
namespace stile {

// Makes the program's style the application's, over the desktop's; once per application, later
// calls change nothing. Call after the application object exists, before the first window.
void ImpostaStileProgramma();

} // namespace stile
