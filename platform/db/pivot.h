#pragma once

#include "platform/db/connection_state.h"
#include "platform/db/jet_sql.h"

#include <string>
#include <vector>

namespace db::detail {

// "TRANSFORM agg(x) SELECT rows FROM f [WHERE w] GROUP BY g PIVOT p" as a plain SQLite SELECT:
// one column per distinct value of p present now, named after the value, holding
// agg(CASE WHEN p = value THEN x END), Null where the aggregate finds nothing.
std::string expandCrosstab(ConnectionState& state, const std::vector<Token>& tokens);

} // namespace db::detail
