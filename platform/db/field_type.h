#pragma once

namespace db {

// The Jet type of a field, as the structure builder declares it and as recordsets report it.
// Double and Binary appear only for computed columns and columns made outside the layer.
enum class FieldType { Boolean, Long, Double, Date, Text, Memo, Binary };

// Jet's defined size of a value of this type in bytes, for the types whose size is not declared
// (Boolean 1, Long 4, Double and Date 8; 0 for Memo and Binary).
int fixedSize(FieldType type);

} // namespace db
