#pragma once

#include <QDialogButtonBox>

class QDialog;

namespace dialoghi {

// The OK / "Annulla" row of the program's own small dialogs, wired to accept and reject the dialog.
// The dialog owns the returned box; the caller places it in its layout.
QDialogButtonBox* PulsantiOkAnnulla(QDialog& dialogo);

} // namespace dialoghi
