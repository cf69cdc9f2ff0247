#pragma once

#include <memory>

// Keys typed ahead: while a command is at work, what the user types meanwhile is held, and goes to
// the dialog the command opens as soon as that dialog has the focus where it starts. Without it the
// keys reach whatever the pending events happen to meet on the way: the window the command left
// (disabled by then, so the keys are lost), a waiting notice, or a dialog still setting up its card.
//
// A key released whose press came before the hold is not handed on: it belongs to the key that
// started the command. No shortcut runs on a key held. Keys still held when the command ends
// without a dialog go, after it, to the control that has the focus then.
namespace tastiInAttesa {

// Holds the keys from its creation to its end. A hold made while another one is on adds nothing:
// the outer one hands the keys on.
class Trattieni
{
public:
    Trattieni();
    ~Trattieni();
    Trattieni(const Trattieni&) = delete;
    Trattieni& operator=(const Trattieni&) = delete;

private:
    class Filtro;
    std::unique_ptr<Filtro> m_filtro;
};

} // namespace tastiInAttesa
