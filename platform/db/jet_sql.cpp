#include "platform/db/jet_sql.h"

#include "platform/db/sqlite.h"
#include "platform/db/error.h"

#include <algorithm>
#include <cctype>

namespace db::detail {

namespace {

bool isWordStart(unsigned char c)
{
    return std::isalpha(c) || c == '_' || c >= 0x80;
}

bool isWordChar(unsigned char c)
{
    return isWordStart(c) || std::isdigit(c) || c == '$';
}

// Reads a literal or bracketed name closed by `close`, where a doubled closing quote stands for one.
std::size_t closingOf(std::string_view sql, std::size_t open, char close, bool doubling)
{
    for (std::size_t i = open + 1; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        if (doubling && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i;
    }
    fail(errc::General, "reading '" + std::string(sql) + "'",
         std::string("unterminated ") + (close == ']' ? "name" : "text"));
}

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

struct FunctionName {
    const char* jet;
    const char* layer;
};
constexpr FunctionName functionNames[] = {
    {"IIF", "jet_iif"},   {"ISNULL", "jet_isnull"},       {"LEFT", "jet_left"},
    {"INSTR", "jet_instr"}, {"DATEVALUE", "jet_datevalue"},
};

} // namespace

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
            i = closingOf(sql, start, char(c), true) + 1;
            tokens.push_back({TokenKind::String, quoteText(unquote(sql.substr(start, i - start), char(c)))});
        } else if (c == '[' || c == '`') {
            i = closingOf(sql, start, c == '[' ? ']' : '`', false) + 1;
            tokens.push_back({TokenKind::Bracketed, "[" + std::string(sql.substr(start + 1, i - start - 2)) + "]"});
        } else {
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
    if (token.kind == TokenKind::Bracketed)
        return token.text.substr(1, token.text.size() - 2);
    return token.text;
}

std::string joinTokens(const std::vector<Token>& tokens, std::size_t from, std::size_t to)
{
    std::string text;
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
    if (from + 2 < words.size() && !isWord(words[from + 2], "WHERE") && !isWord(words[from + 2], "ORDER"))
        return {};
    for (std::size_t i = from + 2; i < words.size(); ++i)
        if (isWord(words[i], "GROUP") || isWord(words[i], "UNION") || isWord(words[i], "HAVING"))
            return {};
    return nameOf(table);
}

std::string translate(std::string_view jetSql)
{
    const std::vector<Token> tokens = tokenize(jetSql);
    const auto words = significant(tokens);
    const bool dataStatement = !words.empty() && (isWord(words[0], "SELECT") || isWord(words[0], "UPDATE") ||
                                                  isWord(words[0], "DELETE") || isWord(words[0], "INSERT"));

    auto nextSignificant = [&](std::size_t i) {
        ++i;
        while (i < tokens.size() && tokens[i].kind == TokenKind::Space)
            ++i;
        return i;
    };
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

    struct PendingLimit {
        int depth;
        std::string count;
    };
    std::vector<PendingLimit> limits;
    int depth = 0;
    std::string out;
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
                i = from - 1;
                continue;
            }
        }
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
            if ((isWord(token, "TRUE") || isWord(token, "FALSE")) && !followedByParenthesis(i)) {
                out += isWord(token, "TRUE") ? "(-1)" : "0";
                continue;
            }
            if (followedByParenthesis(i)) {
                const auto function = std::find_if(std::begin(functionNames), std::end(functionNames),
                                                   [&](const FunctionName& name) { return isWord(token, name.jet); });
                if (function != std::end(functionNames)) {
                    out += function->layer;
                    continue;
                }
            }
        }
        if (token.kind == TokenKind::String && dataStatement) {
            out += token.text + " COLLATE JET";
            continue;
        }
        out += token.text;
    }
    closeLimits(0);
    return out;
}

} // namespace db::detail
