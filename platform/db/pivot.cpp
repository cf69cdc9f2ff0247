/*
 * Rewrites a Jet crosstab (TRANSFORM aggregate, SELECT, FROM, optional WHERE, GROUP BY, PIVOT
 * expression) into a grouped SQLite SELECT. split cuts the statement into clause texts and takes
 * the aggregate apart. expandCrosstab then runs one query through the connection for the distinct
 * pivot values and writes one aggregate column per value, returning the translated second query
 * without running it.
 */
#include "platform/db/pivot.h"

#include "platform/db/error.h"

#include <array>
#include <map>

namespace db::detail {

namespace {

enum Clause { Transform, Select, From, Where, GroupBy, Pivot, ClauseCount };

// `text` holds each clause's tokens without its keyword, joined back; it stays empty for a WHERE
// that is not written.
struct Crosstab {
    std::array<std::string, ClauseCount> text;
    std::string aggregate;  // function name
    std::string argument;   // its argument text
};

// Each keyword at depth 0 records where its clause's text starts; a repeated clause or an IN after
// PIVOT is refused, and every clause but WHERE is required.
Crosstab split(const std::vector<Token>& tokens, const std::string& operation)
{
    std::array<std::size_t, ClauseCount> start{};
    std::array<bool, ClauseCount> seen{};
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.text == "(")
            ++depth;
        if (token.text == ")")
            --depth;
        if (depth != 0 || token.kind != TokenKind::Word)
            continue;
        auto mark = [&](Clause clause, std::size_t skip) {
            if (seen[clause])
                fail(errc::General, operation, "clausola ripetuta: " + token.text);
            seen[clause] = true;
            start[clause] = i + skip;
        };
        if (isWord(token, "TRANSFORM"))
            mark(Transform, 1);
        else if (isWord(token, "SELECT"))
            mark(Select, 1);
        else if (isWord(token, "FROM"))
            mark(From, 1);
        else if (isWord(token, "WHERE"))
            mark(Where, 1);
        else if (isWord(token, "GROUP"))
            mark(GroupBy, 3);  // GROUP, space, BY
        else if (isWord(token, "PIVOT"))
            mark(Pivot, 1);
        else if (isWord(token, "IN") && seen[Pivot])
            fail(errc::General, operation, "PIVOT ... IN non è gestito");
    }
    for (Clause required : {Transform, Select, From, GroupBy, Pivot})
        if (!seen[required])
            fail(errc::General, operation, "query a campi incrociati incompleta");

    Crosstab crosstab;
    for (int clause = 0; clause < ClauseCount; ++clause) {
        if (!seen[clause])
            continue;
        std::size_t end = tokens.size();
        // A clause runs up to the keyword of the nearest clause that starts after it, whatever the
        // enum order; GROUP BY is three tokens because tokenize leaves one Space between GROUP and
        // BY.
        for (int other = 0; other < ClauseCount; ++other)
            if (seen[other] && start[other] > start[clause])
                end = std::min(end, start[other] - (other == GroupBy ? 3 : 1));
        crosstab.text[clause] = joinTokens(tokens, start[clause], end);
    }

    // The TRANSFORM text must be a call with at least one argument token, as in Sum(Qty): Count()
    // is refused.
    const auto aggregate = significant(tokenize(crosstab.text[Transform]));
    if (aggregate.size() < 4 || aggregate[0].kind != TokenKind::Word || aggregate[1].text != "(" ||
        aggregate.back().text != ")")
        fail(errc::General, operation, "funzione di aggregazione non riconosciuta");
    crosstab.aggregate = aggregate[0].text;
    // The argument is rejoined with a space after each token, which keeps it apart from the END
    // written after it.
    std::vector<Token> argument(aggregate.begin() + 2, aggregate.end() - 1);
    for (const auto& token : argument)
        crosstab.argument += token.text + " ";
    return crosstab;
}

// Writes the first column of the current row as a literal to compare with: integers and reals
// bare, any other value as quoted text.
std::string literalOf(Statement& row)
{
    switch (sqlite3_column_type(row.get(), 0)) {
    case SQLITE_INTEGER: return std::to_string(row.int64(0));
    case SQLITE_FLOAT: return std::to_string(sqlite3_column_double(row.get(), 0));
    default: return quoteText(row.text(0).toStdString());
    }
}

} // namespace

std::string expandCrosstab(ConnectionState& state, const std::vector<Token>& tokens)
{
    const std::string operation = "lettura di '" + joinTokens(tokens) + "'";
    const Crosstab crosstab = split(tokens, operation);
    const std::string where = crosstab.text[Where].empty() ? "" : " WHERE " + crosstab.text[Where];
    const std::string pivot = crosstab.text[Pivot];

    // The pivot values in their order, as literals and as column names.
    std::vector<std::pair<std::string, std::string>> values;
    // ORDER BY 1 fixes the order of the pivot columns; a NULL pivot value gets no column.
    state.forEachRow(translate("SELECT DISTINCT " + pivot + " FROM " + crosstab.text[From] + where + " ORDER BY 1"), {},
                     [&](Statement& row) {
                         if (!row.isNull(0))
                             values.emplace_back(literalOf(row), row.text(0).toStdString());
                     },
                     operation);

    const bool count = isWord(Token{TokenKind::Word, crosstab.aggregate}, "COUNT");
    std::string select = "SELECT " + crosstab.text[Select];
    for (const auto& [literal, column] : values) {
        // Example: for values 'A' and 'B', Sum(Qty) gives Sum(CASE WHEN (Kind) = 'A' THEN Qty END)
        // AS [A] and the same for B; rows of other values give NULL, which the aggregate skips.
        std::string cell = crosstab.aggregate + "(CASE WHEN (" + pivot + ") = " + literal + " THEN " +
                           crosstab.argument + "END)";
        // A COUNT over no matching row is 0; NULLIF makes such a cell NULL, as a Sum over no rows
        // is.
        if (count)
            cell = "NULLIF(" + cell + ", 0)";
        select += ", " + cell + " AS [" + column + "]";
    }
    select += " FROM " + crosstab.text[From] + where + " GROUP BY " + crosstab.text[GroupBy];
    // The assembled text is still Jet, with bracketed column names and Jet functions in its
    // clauses, so it goes through translate like any statement.
    return translate(select);
}

} // namespace db::detail
