/*
 * Builds the shared OK and "Annulla" button row for the program's small dialogs, parented to the
 * dialog and wired to its accept and reject slots.
 */
#include "platform/dialogs/pulsanti.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace dialoghi {

QDialogButtonBox* PulsantiOkAnnulla(QDialog& dialogo)
{
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    // Only Cancel is relabelled; OK keeps the text Qt gives it.
    pulsanti->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    QObject::connect(pulsanti, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(pulsanti, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    return pulsanti;
}

} // namespace dialoghi
