#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace db::detail {

// The system's statements are written in Jet's SQL dialect; the layer reads them with this
// tokenizer and rewrites only what SQLite reads differently.
enum class TokenKind { Space, Word, Bracketed, String, Number, Symbol };

struct Token {
    TokenKind kind;
    std::string text;  // Strings are held in SQLite form: single quotes, inner quotes doubled.
};

// Throws db::Error for an unterminated literal or bracket, and for a comment ("--", "/*"): Jet
// has none, and one would hide the rest of a line from the rewriting below.
std::vector<Token> tokenize(std::string_view sql);

// Case-insensitive test of a Word token.
bool isWord(const Token& token, std::string_view upperCaseWord);
// The name a Word or Bracketed token stands for (brackets removed).
std::string nameOf(const Token& token);
// Joins tokens back into text.
std::string joinTokens(const std::vector<Token>& tokens, std::size_t from = 0, std::size_t to = std::string::npos);
// Tokens without the spaces.
std::vector<Token> significant(const std::vector<Token>& tokens);

// Jet to SQLite: DELETE * FROM, SELECT [DISTINCT] TOP n, True/False as -1/0, the Jet functions
// (IIf, IsNull, Left, Instr, DateValue) as the layer's registered functions, double-quoted strings,
// and the Jet collation on text literals, so that comparisons with function results ignore case
// as they do in Jet.
// "a & b" becomes jet_concat(a, b), "a Mod b" jet_mod(a, b), and "/" divides as floating point. A construct the dialect does not have (an
// unknown function or operator, an SQLite-only word) and a second statement after ";" are refused
// with db::Error naming them, never passed through to mean something else.
std::string translate(std::string_view jetSql);
// The same for tokens already read (and possibly rewritten) from `jetSql`, which names them in errors.
std::string translate(std::string_view jetSql, std::vector<Token> tokens);

// In "INSERT INTO t (fields) VALUES (values)" and "UPDATE t SET field = value, ... [WHERE ...]",
// wraps each value written into a field for which `isDate(table, field)` holds in jet_todate(),
// so that a text is stored as a date whatever way it comes (a literal or a parameter).
std::vector<Token> convertDateWrites(std::vector<Token> tokens,
                                     const std::function<bool(const std::string& table, const std::string& field)>& isDate);

enum class StatementKind { Other, CreateTable, DropTable, Transform };
StatementKind statementKind(const std::vector<Token>& tokens);

// The table of "SELECT <list> FROM <table> [WHERE ...] [ORDER BY ...]", the only form a recordset
// can write back through; empty for any other statement.
std::string singleSourceTable(const std::vector<Token>& tokens);

// The text for a name in SQLite: double quotes, inner quotes doubled.
std::string quoteName(std::string_view name);
// A text literal in SQLite: single quotes, inner quotes doubled.
std::string quoteText(std::string_view text);

} // namespace db::detail
