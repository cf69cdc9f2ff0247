#pragma once

#include <string_view>

namespace db {

// Jet's text order: without regard to case, accented letters beside their base letter
// ("Alfa" < "àlfa" < "Alfb"), and "è" equal to "È". Compares UTF-8 texts; negative, zero or
// positive like strcmp. This is the order of the collation "JET" that every connection registers
// and that every text column of the layer uses.
int compareText(std::string_view left, std::string_view right);

} // namespace db
