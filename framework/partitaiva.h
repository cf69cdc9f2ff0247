#pragma once

#include <QString>

// The check of an Italian VAT number ("partita IVA"): eleven digits whose last is the check digit
// of the first ten (odd positions added as they are, even positions doubled and reduced by 9 when
// above 9; the check digit brings the sum to a multiple of 10).
namespace QOVatCheck {

bool PartitaIvaValida(const QString& cTesto);

} // namespace QOVatCheck
