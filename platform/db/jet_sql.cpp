/*
 * Turns statements written in the Jet SQL dialect into text with the same meaning in SQLite.
 * tokenize splits the text into Space, Word, Bracketed, String, Number and Symbol tokens.
 * translate first refuses text after a ";", then rewrites each "&" chain into a jet_concat call
 * and each Mod into a jet_mod call. It then walks the tokens once, appending SQLite text and
 * refusing symbols, words and functions the dialect does not have. convertDateWrites,
 * statementKind and singleSourceTable read the same token vectors for the callers' own decisions
 * about a statement.
 */
#include "platform/db/jet_sql.h"

#include "platform/db/sqlite.h"
#include "platform/db/error.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace db::detail {

namespace {

// Any byte from 0x80 up starts a word, so names written with non-ASCII bytes are read as words.
bool isWordStart(unsigned char c)
{
    return std::isalpha(c) || c == '_' || c >= 0x80;
}

// Digits and "$" may follow the first character but not begin a word, so "1a" reads as Number "1"
// then Word "a".
bool isWordChar(unsigned char c)
{
    return isWordStart(c) || std::isdigit(c) || c == '$';
}

// Reads a literal or bracketed name closed by `close`, where a doubled closing quote stands for one.
std::size_t closingOf(std::string_view sql, std::size_t open, char close, bool doubling)
{
    // Scans from just after `open` and returns the index of the closing character. With
    // `doubling`, a closing character followed by another is consumed as a pair and the scan goes
    // on: in 'it''s' the two quotes after t are skipped and the last quote is returned. Brackets
    // and backticks are read without doubling, so the first "]" ends a name.
    for (std::size_t i = open + 1; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        if (doubling && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i;
    }
    // Reached only when the text ends before the closing character; the error quotes the whole
    // statement.
    fail(errc::General, "reading '" + std::string(sql) + "'",
         std::string("unterminated ") + (close == ']' ? "name" : "text"));
}

// Drops the first and last characters (the quotes) and keeps one quote of each doubled pair:
// 'it''s' gives it's, which tokenize then quotes again with quoteText.
std::string unquote(std::string_view quoted, char quote)
{
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        text += quoted[i];
        if (quoted[i] == quote && quoted[i + 1] == quote)
            ++i;
    }
    return text;
}

// Pairs a function name as written in Jet, matched through isWord and so written in upper case,
// with the text translate writes in its place.
struct FunctionName {
    const char* jet;
    const char* layer;
};
// The functions of the dialect: those the layer registers under its own names, then those that
// SQLite has with the same meaning (NULLIF only in the crosstab views the layer writes itself).
constexpr FunctionName functionNames[] = {
    {"IIF", "jet_iif"},   {"ISNULL", "jet_isnull"},       {"LEFT", "jet_left"},
    {"INSTR", "jet_instr"}, {"DATEVALUE", "jet_datevalue"}, {"COUNT", "COUNT"},
    {"SUM", "SUM"},       {"AVG", "AVG"},                 {"MIN", "MIN"},
    {"MAX", "MAX"},       {"ABS", "ABS"},                 {"TRIM", "TRIM"},
    {"LTRIM", "LTRIM"},   {"RTRIM", "RTRIM"},             {"NULLIF", "NULLIF"},
};

// Words before "(" that are not functions.
constexpr std::string_view keywordsBeforeParenthesis[] = {
    "IN",  "EXISTS", "AND",  "OR",   "NOT",    "ON",    "FROM",  "WHERE", "VALUES", "AS",  "JOIN", "HAVING",
    "WHEN", "THEN",  "ELSE", "CASE", "SET",    "SELECT", "UNION", "ALL",  "DISTINCT", "LIKE", "IS", "BETWEEN",
    "BY",  "ANY",    "SOME", "TABLE", "INDEX", "KEY",
};

// SQLite words that Jet does not have: passed through they would mean something else.
constexpr std::string_view foreignWords[] = {
    "GLOB", "REGEXP", "MATCH", "LIMIT", "OFFSET", "COLLATE", "ESCAPE", "PRAGMA", "ATTACH",
    "DETACH", "VACUUM", "REINDEX", "EXPLAIN", "NOTNULL",
};

// The operators and punctuation of the dialect; "&" is rewritten before, "Mod" is a word.
constexpr std::string_view knownSymbols[] = {"(", ")", ",", ".", "*", "=", "<", ">", "<=", ">=", "<>", "+",
                                             "-", "/", ";", "?"};

// Words that end an operand of "&": keywords and the operators that bind less tightly.
constexpr std::string_view operandBoundaries[] = {
    "AND", "OR",   "NOT",   "LIKE",  "IN",   "IS",    "BETWEEN", "SELECT", "FROM",   "WHERE",
    "AS",  "ORDER", "GROUP", "HAVING", "ON", "THEN",  "ELSE",    "WHEN",   "END",    "SET",
    "VALUES", "DISTINCT", "ALL", "TOP", "BY", "ASC", "DESC", "JOIN", "UNION", "CASE",
};

// True when the token is a Word equal to any entry, ignoring case; entries must already be upper
// case, as isWord compares against them unchanged.
template <std::size_t N>
bool isOneOf(const Token& token, const std::string_view (&words)[N])
{
    return std::any_of(std::begin(words), std::end(words), [&](std::string_view word) { return isWord(token, word); });
}

// A quoted text as SQLite reads it whole: SQLite ends a statement at a NUL byte, so each NUL of
// the text is written as char(0) between the pieces around it.
std::string wholeText(const std::string& quoted)
{
    // `quoted` includes its quotes. Example: the literal 'a', NUL, 'b' becomes
    // ('a'||char(0)||'b'), each piece still a complete literal because the quotes are closed and
    // reopened around the call.
    if (quoted.find('\0') == std::string::npos)
        return quoted;
    std::string text = "(";
    for (const char c : quoted)
        text += c == '\0' ? std::string_view("'||char(0)||'") : std::string_view(&c, 1);
    return text + ")";
}

// Throws through fail with the whole statement and the refused construct; rewriteMod and translate
// go on after calling it as if it cannot return.
[[noreturn]] void unknownConstruct(std::string_view sql, const std::string& construct)
{
    fail(errc::General, "lettura di '" + std::string(sql) + "'",
         "costrutto non riconosciuto nel dialetto SQL: " + construct);
}

// A Jet statement ends at its ";": anything after it would be silently dropped by SQLite.
void requireSingleStatement(std::string_view sql, const std::vector<Token>& tokens)
{
    // Spaces are skipped throughout, so a ";" followed only by whitespace passes; any other token
    // after a ";", a second ";" included, fails.
    bool ended = false;
    for (const Token& token : tokens) {
        if (token.kind == TokenKind::Space)
            continue;
        if (ended)
            fail(errc::General, "lettura di '" + std::string(sql) + "'", "una sola istruzione per volta: testo dopo ';'");
        ended = token.kind == TokenKind::Symbol && token.text == ";";
    }
}

// Every symbol ends an operand except "&" itself, the arithmetic signs, the "." of a qualified
// name and the "?" parameter, so commas and comparisons end it; words end it only when listed in
// operandBoundaries.
bool isOperandBoundary(const Token& token)
{
    if (token.kind == TokenKind::Symbol)
        return token.text != "&" && token.text != "+" && token.text != "-" && token.text != "*" &&
               token.text != "/" && token.text != "." && token.text != "?";
    return isOneOf(token, operandBoundaries);
}

// The end of the expression that starts at `i`: the first token at depth 0 that `boundary`
// accepts, or the ")" that closes an enclosing parenthesis.
template <typename Boundary>
std::size_t expressionEnd(const std::vector<Token>& tokens, std::size_t i, Boundary boundary)
{
    // The depth counts parentheses opened from `i` on; a ")" met at depth 0 closes a group that
    // began before `i`. Returns tokens.size() when neither a boundary nor such a ")" appears.
    for (int depth = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.text == "(") {
            ++depth;
        } else if (token.text == ")") {
            if (depth-- == 0)
                break;
        } else if (depth == 0 && boundary(token)) {
            break;
        }
    }
    return i;
}

// Rewrites each "a & b & c" as jet_concat(a, b, c). "&" binds less tightly than arithmetic and more
// tightly than comparisons, so each operand runs to the nearest boundary at its own depth.
std::vector<Token> rewriteConcatenation(std::vector<Token> tokens)
{
    // Each pass rewrites the first "&" left, together with every "&" of its chain at the same
    // depth. An "&" inside parentheses is copied unchanged and found by a later pass, inside the
    // new call; the loop ends when no "&" remains.
    for (;;) {
        const auto ampersand = std::find_if(tokens.begin(), tokens.end(), [](const Token& token) {
            return token.kind == TokenKind::Symbol && token.text == "&";
        });
        if (ampersand == tokens.end())
            return tokens;
        const std::size_t at = std::size_t(ampersand - tokens.begin());
        std::size_t start = at;
        // Walks left from the "&" as expressionEnd walks right: an unmatched "(" or a boundary at
        // depth 0 stops it. Example: in "SELECT a & b FROM t" it stops at SELECT, so the operand
        // starts at the space after it.
        for (int depth = 0; start > 0; --start) {
            const Token& token = tokens[start - 1];
            if (token.text == ")") {
                ++depth;
            } else if (token.text == "(") {
                if (depth-- == 0)
                    break;
            } else if (depth == 0 && isOperandBoundary(token)) {
                break;
            }
        }
        // "SELECT TOP 5 a & b": the count belongs to TOP.
        if (start > 0 && isWord(tokens[start - 1], "TOP")) {
            // Without this, the count 5 would become part of the first argument of jet_concat and
            // TOP would be left without one.
            while (start < at && tokens[start].kind == TokenKind::Space)
                ++start;
            if (start < at && tokens[start].kind == TokenKind::Number)
                ++start;
        }
        // "&" is not a boundary, so the forward scan runs over all later operands of the chain: in
        // "a & b & c FROM t" it stops at FROM, covering "b & c".
        const std::size_t end = expressionEnd(tokens, at + 1, isOperandBoundary);
        std::vector<Token> call{{TokenKind::Space, " "}, {TokenKind::Word, "jet_concat"}, {TokenKind::Symbol, "("}};
        for (std::size_t i = start, depth = 0; i < end; ++i) {
            const Token& token = tokens[i];
            depth += token.text == "(" ? 1 : 0;
            depth -= token.text == ")" ? 1 : 0;
            // Only an "&" at depth 0 becomes an argument separator; the two scans keep the
            // parentheses between `start` and `end` balanced, so depth never goes below 0.
            call.push_back(depth == 0 && token.text == "&" ? Token{TokenKind::Symbol, ","} : token);
        }
        call.push_back({TokenKind::Symbol, ")"});
        call.push_back({TokenKind::Space, " "});
        // The spaces at both ends of the call keep it apart from neighbouring words such as SELECT
        // or FROM.
        tokens.erase(tokens.begin() + std::ptrdiff_t(start), tokens.begin() + std::ptrdiff_t(end));
        tokens.insert(tokens.begin() + std::ptrdiff_t(start), call.begin(), call.end());
    }
}

// The index just past the group that the "(" at `open` begins, or the end of the tokens.
std::size_t pastGroup(const std::vector<Token>& tokens, std::size_t open)
{
    // A boundary that never matches makes expressionEnd stop only at the ")" that closes the
    // group; the min keeps an unclosed group from pointing past the end.
    const std::size_t close = expressionEnd(tokens, open + 1, [](const Token&) { return false; });
    return std::min(close + 1, tokens.size());
}

// The end of the right operand of the "Mod" before `i`: Jet binds "*" and "/" more tightly than
// Mod, so the operand runs over its own products and quotients (its signs, names, calls and
// groups) up to the first other operator or word at its depth.
std::size_t modOperandEnd(const std::vector<Token>& tokens, std::size_t i)
{
    // `operandNext` is true while an operand is awaited: any token is then taken as it, with "+"
    // or "-" counting as a sign that keeps waiting. After an operand only "*", "/" or "." lead to
    // another. Example: for "Mod -b * c + d" the operand is "-b * c" and the end is at "+".
    bool operandNext = true;
    while (i < tokens.size()) {
        const Token& token = tokens[i];
        if (token.kind == TokenKind::Space) {
            ++i;
        } else if (token.text == "(") {
            // A group or argument list is skipped whole, whatever it holds; the name of a call
            // before it was already taken as the operand.
            i = pastGroup(tokens, i);
            operandNext = false;
        } else if (operandNext) {
            operandNext = token.kind == TokenKind::Symbol && (token.text == "+" || token.text == "-");
            ++i;
        } else if (token.kind == TokenKind::Symbol && (token.text == "*" || token.text == "/" || token.text == ".")) {
            operandNext = true;
            ++i;
        } else {
            break;
        }
    }
    return i;
}

bool isKeyword(const Token& token)
{
    return isOneOf(token, operandBoundaries) || isOneOf(token, keywordsBeforeParenthesis);
}

// True for a "+" or "-" at `i` that signs the operand after it rather than adds to the one before.
bool isSign(const std::vector<Token>& tokens, std::size_t i)
{
    // No previous token, any symbol but ")" and "?", or a keyword before it make the "+" or "-" a
    // sign; a name, number, literal, ")" or "?" make it binary. Example: in "x - 1" the "-" is
    // binary, in "= -1" it is a sign.
    std::size_t before = i;
    while (before > 0 && tokens[before - 1].kind == TokenKind::Space)
        --before;
    if (before == 0)
        return true;
    const Token& previous = tokens[before - 1];
    if (previous.kind == TokenKind::Symbol)
        return previous.text != ")" && previous.text != "?";
    return isKeyword(previous);
}

// The index of the "(" that opens the group closed at `close`.
std::size_t groupStart(const std::vector<Token>& tokens, std::size_t close)
{
    // Counts from `close` itself, so depth is 1 after it, and stops where a "(" brings it back to
    // 0; 0 is returned when the walk reaches the start.
    for (int depth = 0; close > 0; --close) {
        if (tokens[close].text == ")")
            ++depth;
        else if (tokens[close].text == "(" && --depth == 0)
            break;
    }
    return close;
}

// The start of the left operand of the "Mod" at `i`: what is multiplied or divided before it, signs,
// names, calls and groups included, back to the first other operator or keyword at its depth.
std::size_t modOperandStart(const std::vector<Token>& tokens, std::size_t i)
{
    // `start` stays at `i` when nothing before Mod is an operand, which rewriteMod refuses.
    // Walking left, an operand is awaited first; after it only "*", "/" or "." lead to an earlier
    // one. Example: in "x + 2 * y Mod 3" the walk takes y, "*" and 2, then stops at the binary
    // "+", so the left operand is "2 * y".
    std::size_t start = i;
    bool operandNext = true;
    for (std::size_t j = i; j > 0;) {
        const Token& token = tokens[j - 1];
        if (token.kind == TokenKind::Space) {
            --j;
        } else if (operandNext && token.text == ")") {
            j = groupStart(tokens, j - 1);
            std::size_t name = j;
            while (name > 0 && tokens[name - 1].kind == TokenKind::Space)
                --name;
            // A word that is not a keyword just before the group's "(" is a function name, so
            // "f(x) Mod 2" keeps f with its arguments; IN or WHERE before it leaves the group
            // alone.
            if (name > 0 && tokens[name - 1].kind == TokenKind::Word && !isKeyword(tokens[name - 1]))
                j = name - 1; // a call
            start = j;
            operandNext = false;
        } else if (operandNext) {
            // Only a value counts as an operand, so "SELECT Mod 2" finds none before Mod and is
            // refused.
            const bool operand = token.kind == TokenKind::Number || token.kind == TokenKind::String ||
                                 token.kind == TokenKind::Bracketed || token.text == "?" ||
                                 (token.kind == TokenKind::Word && !isKeyword(token));
            if (!operand)
                break;
            start = --j;
            operandNext = false;
        } else if (token.text == "*" || token.text == "/" || token.text == ".") {
            --j;
            operandNext = true;
        } else if ((token.text == "+" || token.text == "-") && isSign(tokens, j - 1)) {
            // A sign in front of the operand is taken in only when isSign finds it is not binary:
            // "-a Mod b" keeps the "-" in the left operand.
            start = --j;
        } else {
            break;
        }
    }
    return start;
}

// Rewrites each "a Mod b" as jet_mod(a, b): Jet rounds both operands to whole numbers first, where
// SQLite's "%" cuts them, and binds Mod less tightly than "*" and "/", where "%" binds as tightly.
// The Mods are taken from the left, so that "a Mod b Mod c" is (a Mod b) Mod c.
std::vector<Token> rewriteMod(std::string_view sql, std::vector<Token> tokens)
{
    // After each rewrite the scan resumes just after the call's leading space. A Mod inside a
    // parenthesised right operand is thus rewritten inside the call, and in "a Mod b Mod c" the
    // second Mod takes the first call as its left operand.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!isWord(tokens[i], "MOD"))
            continue;
        std::size_t previous = i;
        while (previous > 0 && tokens[previous - 1].kind == TokenKind::Space)
            --previous;
        // A Mod after "." is a qualified field name, not the operator.
        if (previous > 0 && tokens[previous - 1].text == ".")
            continue; // a field named Mod
        const std::size_t start = modOperandStart(tokens, i);
        const std::size_t end = modOperandEnd(tokens, i + 1);
        const bool rightOperand = std::any_of(tokens.begin() + std::ptrdiff_t(i + 1), tokens.begin() + std::ptrdiff_t(end),
                                              [](const Token& token) { return token.kind != TokenKind::Space; });
        // Each side must hold some token other than a space; otherwise the statement is refused
        // rather than passed on.
        if (start == i || !rightOperand)
            unknownConstruct(sql, "Mod senza operando");
        std::vector<Token> call{{TokenKind::Space, " "}, {TokenKind::Word, "jet_mod"}, {TokenKind::Symbol, "("}};
        call.insert(call.end(), tokens.begin() + std::ptrdiff_t(start), tokens.begin() + std::ptrdiff_t(i));
        call.push_back({TokenKind::Symbol, ","});
        call.insert(call.end(), tokens.begin() + std::ptrdiff_t(i + 1), tokens.begin() + std::ptrdiff_t(end));
        call.push_back({TokenKind::Symbol, ")"});
        call.push_back({TokenKind::Space, " "});
        tokens.erase(tokens.begin() + std::ptrdiff_t(start), tokens.begin() + std::ptrdiff_t(end));
        tokens.insert(tokens.begin() + std::ptrdiff_t(start), call.begin(), call.end());
        i = start;
    }
    return tokens;
}

} // namespace

// Each run of whitespace becomes one Space token holding a single blank, so the output keeps none
// of the input's own spacing.
std::vector<Token> tokenize(std::string_view sql)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        const auto c = static_cast<unsigned char>(sql[i]);
        const std::size_t start = i;
        if (std::isspace(c)) {
            while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i])))
                ++i;
            tokens.push_back({TokenKind::Space, " "});
        } else if (isWordStart(c)) {
            while (i < sql.size() && isWordChar(static_cast<unsigned char>(sql[i])))
                ++i;
            tokens.push_back({TokenKind::Word, std::string(sql.substr(start, i - start))});
        } else if (std::isdigit(c) || (c == '.' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            while (i < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
                ++i;
            if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < sql.size() && (sql[j] == '+' || sql[j] == '-'))
                    ++j;
                if (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) {
                    i = j;
                    while (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i])))
                        ++i;
                }
            }
            tokens.push_back({TokenKind::Number, std::string(sql.substr(start, i - start))});
        } else if (c == '\'' || c == '"') {
            // Single and double quotes both delimit text, which is unquoted and requoted in single
            // quotes: "say ""hi""" becomes the String 'say "hi"'.
            i = closingOf(sql, start, char(c), true) + 1;
            tokens.push_back({TokenKind::String, quoteText(unquote(sql.substr(start, i - start), char(c)))});
        } else if (sql.substr(i, 2) == "--" || sql.substr(i, 2) == "/*") {
            fail(errc::General, "lettura di '" + std::string(sql) + "'",
                 "i commenti (" + std::string(sql.substr(i, 2)) + ") non fanno parte delle istruzioni SQL");
        } else if (c == '[' || c == '`') {
            // Brackets and backticks both give a Bracketed token written with square brackets; the
            // text inside is kept unchanged.
            i = closingOf(sql, start, c == '[' ? ']' : '`', false) + 1;
            tokens.push_back({TokenKind::Bracketed, "[" + std::string(sql.substr(start + 1, i - start - 2)) + "]"});
        } else {
            // "!=", "==" and "||" are read as one symbol each but are not among translate's known
            // symbols, so a statement using them is refused there.
            static constexpr std::string_view pairs[] = {"<=", ">=", "<>", "!=", "==", "||"};
            std::size_t length = 1;
            for (auto pair : pairs)
                if (sql.substr(i, 2) == pair)
                    length = 2;
            i += length;
            tokens.push_back({TokenKind::Symbol, std::string(sql.substr(start, length))});
        }
    }
    return tokens;
}

// The length is compared first, then each character upper-cased against `upperCaseWord`, which
// must be upper case: isWord(t, "select") matches no word.
bool isWord(const Token& token, std::string_view upperCaseWord)
{
    if (token.kind != TokenKind::Word || token.text.size() != upperCaseWord.size())
        return false;
    for (std::size_t i = 0; i < upperCaseWord.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(token.text[i])) != upperCaseWord[i])
            return false;
    return true;
}

std::string nameOf(const Token& token)
{
    // Strips the first and last characters, the brackets tokenize writes around every Bracketed
    // token; other kinds are returned unchanged.
    if (token.kind == TokenKind::Bracketed)
        return token.text.substr(1, token.text.size() - 2);
    return token.text;
}

std::string joinTokens(const std::vector<Token>& tokens, std::size_t from, std::size_t to)
{
    std::string text;
    // `to` is capped at the token count, so the default npos joins up to the end.
    for (std::size_t i = from; i < std::min(to, tokens.size()); ++i)
        text += tokens[i].text;
    return text;
}

std::vector<Token> significant(const std::vector<Token>& tokens)
{
    std::vector<Token> result;
    std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(result),
                 [](const Token& token) { return token.kind != TokenKind::Space; });
    return result;
}

// Example: a"b becomes "a""b".
std::string quoteName(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// Example: O'Hara becomes 'O''Hara'.
std::string quoteText(std::string_view text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

// Only the first two significant tokens are read; CREATE and DROP count only with TABLE right
// after them, so CREATE INDEX gives Other.
StatementKind statementKind(const std::vector<Token>& tokens)
{
    const auto words = significant(tokens);
    if (words.empty())
        return StatementKind::Other;
    if (isWord(words[0], "TRANSFORM"))
        return StatementKind::Transform;
    if (words.size() > 1 && isWord(words[1], "TABLE")) {
        if (isWord(words[0], "CREATE"))
            return StatementKind::CreateTable;
        if (isWord(words[0], "DROP"))
            return StatementKind::DropTable;
    }
    return StatementKind::Other;
}

std::string singleSourceTable(const std::vector<Token>& tokens)
{
    const auto words = significant(tokens);
    if (words.empty() || !isWord(words[0], "SELECT"))
        return {};
    int depth = 0;
    // Index 0 holds SELECT, so `from` staying 0 means no top-level FROM was found; DISTINCT or TOP
    // before it gives empty.
    std::size_t from = 0;
    for (std::size_t i = 1; i < words.size() && from == 0; ++i) {
        const Token& token = words[i];
        if (token.text == "(")
            ++depth;
        else if (token.text == ")")
            --depth;
        else if (depth == 0 && (isWord(token, "DISTINCT") || isWord(token, "TOP")))
            return {};
        else if (depth == 0 && isWord(token, "FROM"))
            from = i;
    }
    if (from == 0 || from + 1 >= words.size())
        return {};
    const Token& table = words[from + 1];
    if (table.kind != TokenKind::Word && table.kind != TokenKind::Bracketed)
        return {};
    // After the table only WHERE or ORDER may follow, so an alias, a comma or a join gives empty.
    if (from + 2 < words.size() && !isWord(words[from + 2], "WHERE") && !isWord(words[from + 2], "ORDER"))
        return {};
    // GROUP, UNION or HAVING after FROM give empty at any depth, inside a subquery too.
    for (std::size_t i = from + 2; i < words.size(); ++i)
        if (isWord(words[i], "GROUP") || isWord(words[i], "UNION") || isWord(words[i], "HAVING"))
            return {};
    return nameOf(table);
}

namespace {

// The index of the next token from `i` on that is not a space.
std::size_t skipSpaces(const std::vector<Token>& tokens, std::size_t i)
{
    while (i < tokens.size() && tokens[i].kind == TokenKind::Space)
        ++i;
    return i;
}

} // namespace

std::vector<Token> convertDateWrites(std::vector<Token> tokens, const std::function<bool(const std::string&, const std::string&)>& isDate)
{
    std::vector<std::pair<std::size_t, std::size_t>> wrapped;  // [start, end) of each value to convert
    std::size_t i = skipSpaces(tokens, 0);
    if (i < tokens.size() && isWord(tokens[i], "INSERT")) {
        const std::size_t into = skipSpaces(tokens, i + 1);
        // INTO is optional; without it the table is the token right after INSERT.
        const std::size_t table = into < tokens.size() && isWord(tokens[into], "INTO") ? skipSpaces(tokens, into + 1) : into;
        std::size_t at = skipSpaces(tokens, table + 1);
        // A statement of any other shape is returned unchanged.
        if (table >= tokens.size() || at >= tokens.size() || tokens[at].text != "(")
            return tokens;
        std::vector<std::string> fields;
        // Collects every name up to the first ")", in order; commas and spaces are skipped by
        // their kind.
        for (++at; at < tokens.size() && tokens[at].text != ")"; ++at)
            if (tokens[at].kind == TokenKind::Word || tokens[at].kind == TokenKind::Bracketed)
                fields.push_back(nameOf(tokens[at]));
        at = skipSpaces(tokens, at + 1);
        if (at >= tokens.size() || !isWord(tokens[at], "VALUES"))
            return tokens;
        at = skipSpaces(tokens, at + 1);
        if (at >= tokens.size() || tokens[at].text != "(")
            return tokens;
        // Values pair with fields by position, each running to the next "," at its depth or to the
        // closing ")", so a comma inside a call does not split it; values past the field count are
        // left alone. Example: in "INSERT INTO T (A, D) VALUES (1, ?)" with D a date field, the
        // range " ?" becomes " jet_todate( ?) ".
        for (std::size_t field = 0; field < fields.size() && at < tokens.size() && tokens[at].text != ")"; ++field) {
            const std::size_t start = at + 1;
            at = expressionEnd(tokens, start, [](const Token& token) { return token.text == ","; });
            if (isDate(nameOf(tokens[table]), fields[field]))
                wrapped.emplace_back(start, at);
        }
    } else if (i < tokens.size() && isWord(tokens[i], "UPDATE")) {
        const std::size_t table = skipSpaces(tokens, i + 1);
        std::size_t at = skipSpaces(tokens, table + 1);
        if (at >= tokens.size() || !isWord(tokens[at], "SET"))
            return tokens;
        // Each assignment starts at SET or at the "," that ended the previous value; the walk
        // stops when `at` lands on WHERE, ";" or the end.
        while (at < tokens.size() && (isWord(tokens[at], "SET") || tokens[at].text == ",")) {
            std::size_t field = skipSpaces(tokens, at + 1);
            // "Tabella.Campo = ..."
            while (skipSpaces(tokens, field + 1) < tokens.size() && tokens[skipSpaces(tokens, field + 1)].text == ".")
                field = skipSpaces(tokens, skipSpaces(tokens, field + 1) + 1);
            // For a qualified name the loop above leaves `field` on its last part, so "T.D = ..."
            // tests D; the table given to isDate is the one after UPDATE.
            const std::size_t equals = skipSpaces(tokens, field + 1);
            // An assignment not written as name = value abandons the whole statement: values found
            // before it are not wrapped either.
            if (equals >= tokens.size() || tokens[equals].text != "=")
                return tokens;
            const std::size_t start = equals + 1;
            at = expressionEnd(tokens, start, [](const Token& token) {
                return token.text == "," || token.text == ";" || isWord(token, "WHERE");
            });
            if (isDate(nameOf(tokens[table]), nameOf(tokens[field])))
                wrapped.emplace_back(start, at);
        }
    }
    // The ranges ascend and do not overlap, so filling from the last keeps earlier indices valid;
    // within a range the end is filled before the start for the same reason.
    for (auto range = wrapped.rbegin(); range != wrapped.rend(); ++range) {
        tokens.insert(tokens.begin() + std::ptrdiff_t(range->second),
                      {Token{TokenKind::Symbol, ")"}, Token{TokenKind::Space, " "}});
        tokens.insert(tokens.begin() + std::ptrdiff_t(range->first),
                      {Token{TokenKind::Space, " "}, Token{TokenKind::Word, "jet_todate"}, Token{TokenKind::Symbol, "("}});
    }
    return tokens;
}

std::string translate(std::string_view jetSql)
{
    return translate(jetSql, tokenize(jetSql));
}

std::string translate(std::string_view jetSql, std::vector<Token> original)
{
    // Checked on the tokens as given, before the rewrites add tokens of their own.
    requireSingleStatement(jetSql, original);
    // Concatenation is rewritten first. Mod is not an operand boundary, so in "a Mod b & c" the
    // first argument of jet_concat is "a Mod b", which rewriteMod then turns into jet_mod inside
    // the call.
    const std::vector<Token> tokens = rewriteMod(jetSql, rewriteConcatenation(std::move(original)));
    const auto words = significant(tokens);
    // Function mapping and the collation of literals apply only to these four statements; in any
    // other, a word before "(" and a literal are written unchanged.
    const bool dataStatement = !words.empty() && (isWord(words[0], "SELECT") || isWord(words[0], "UPDATE") ||
                                                  isWord(words[0], "DELETE") || isWord(words[0], "INSERT"));

    auto nextSignificant = [&](std::size_t i) {
        ++i;
        while (i < tokens.size() && tokens[i].kind == TokenKind::Space)
            ++i;
        return i;
    };
    // Returns a pointer into `tokens`, which the loop never changes, or null at the start.
    auto previousSignificant = [&](std::size_t i) -> const Token* {
        while (i > 0) {
            --i;
            if (tokens[i].kind != TokenKind::Space)
                return &tokens[i];
        }
        return nullptr;
    };
    auto followedByParenthesis = [&](std::size_t i) {
        const std::size_t next = nextSignificant(i);
        return next < tokens.size() && tokens[next].text == "(";
    };

    // A TOP count waiting to be written as LIMIT at the end of its SELECT; `depth` is the
    // parenthesis depth at which that SELECT stands.
    struct PendingLimit {
        int depth;
        std::string count;
    };
    std::vector<PendingLimit> limits;
    int depth = 0;
    std::string out;
    // Writes, innermost first, every pending LIMIT opened at `closingDepth` or deeper. It runs
    // before a ")" or a top-level ";" is written, so "(SELECT TOP 3 x FROM t)" becomes "(SELECT x
    // FROM t LIMIT 3)".
    auto closeLimits = [&](int closingDepth) {
        while (!limits.empty() && limits.back().depth >= closingDepth) {
            out += " LIMIT " + limits.back().count;
            limits.pop_back();
        }
    };

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const Token* previous = previousSignificant(i);
        const bool qualified = previous && previous->text == ".";
        if (token.kind == TokenKind::Symbol &&
            std::find(std::begin(knownSymbols), std::end(knownSymbols), token.text) == std::end(knownSymbols))
            unknownConstruct(jetSql, "'" + token.text + "'");
        // Only input tokens are checked, so a foreign word after "." passes as a field name, and
        // the "||" and COLLATE that this loop writes itself are never refused.
        if (token.kind == TokenKind::Word && !qualified && isOneOf(token, foreignWords))
            unknownConstruct(jetSql, token.text);
        // Jet divides as floating point whatever the operands, SQLite keeps whole numbers whole. The
        // left operand of a "/" is everything multiplicative before it, so a factor of 1.0 placed
        // just before the "/" makes that operand real without reading where it starts.
        if (token.kind == TokenKind::Symbol && token.text == "/") {
            // Example: 7 / 2 is written 7 * 1.0 / 2, which SQLite reads as (7 * 1.0) / 2 and so
            // gives 3.5.
            out += "* 1.0 /";
            continue;
        }
        if (token.kind == TokenKind::Symbol && token.text == "(") {
            ++depth;
        } else if (token.kind == TokenKind::Symbol && token.text == ")") {
            closeLimits(depth);
            --depth;
        } else if (token.kind == TokenKind::Symbol && token.text == ";" && depth == 0) {
            closeLimits(0);
        }

        if (isWord(token, "DELETE")) {
            const std::size_t star = nextSignificant(i);
            const std::size_t from = nextSignificant(star);
            if (star < tokens.size() && tokens[star].text == "*" && from < tokens.size() && isWord(tokens[from], "FROM")) {
                out += token.text + " ";
                // DELETE * FROM drops the star: "DELETE " is written and the next pass starts at
                // FROM.
                i = from - 1;
                continue;
            }
        }
        // For SELECT [DISTINCT | ALL] TOP n the count is recorded at the current depth and the
        // loop resumes after the number, so TOP and n are not written; when no Number follows TOP,
        // the tokens are written as they are.
        if (isWord(token, "SELECT")) {
            std::size_t at = nextSignificant(i);
            std::string between;
            if (at < tokens.size() && (isWord(tokens[at], "DISTINCT") || isWord(tokens[at], "ALL"))) {
                between = " " + tokens[at].text;
                at = nextSignificant(at);
            }
            const std::size_t count = nextSignificant(at);
            if (at < tokens.size() && isWord(tokens[at], "TOP") && count < tokens.size() &&
                tokens[count].kind == TokenKind::Number) {
                limits.push_back({depth, tokens[count].text});
                out += token.text + between;
                i = count;
                continue;
            }
        }
        if (token.kind == TokenKind::Word && !qualified) {
            // True and False become -1 and 0 unless qualified or followed by "("; the parentheses
            // keep "x-True" from becoming "x--1", which SQLite reads as a comment.
            if ((isWord(token, "TRUE") || isWord(token, "FALSE")) && !followedByParenthesis(i)) {
                out += isWord(token, "TRUE") ? "(-1)" : "0";
                continue;
            }
            const bool tableName = previous && isWord(*previous, "INTO");
            // A word before "(" is a call unless it is a keyword, the table after INTO with its
            // field list, or a call the rewrites wrote as jet_...; it must be in functionNames, so
            // Left( becomes jet_left( and an unlisted name is refused.
            if (followedByParenthesis(i) && dataStatement && !tableName && !isOneOf(token, keywordsBeforeParenthesis) &&
                token.text.rfind("jet_", 0) != 0) {
                const auto function = std::find_if(std::begin(functionNames), std::end(functionNames),
                                                   [&](const FunctionName& name) { return isWord(token, name.jet); });
                if (function == std::end(functionNames))
                    unknownConstruct(jetSql, "funzione " + token.text);
                out += function->layer;
                continue;
            }
        }
        // Each literal gets the JET collation, appended after the checks above have run.
        if (token.kind == TokenKind::String && dataStatement) {
            out += wholeText(token.text) + " COLLATE JET";
            continue;
        }
        out += token.text;
    }
    // Pending LIMITs of a statement without a ";" are written at its end.
    closeLimits(0);
    return out;
}

} // namespace db::detail
