/*
 * Cuts the text of one statement into a flat list of tokens, in one pass from left to right and
 * with no regard to grammar. The first character of a token picks the branch, and each branch
 * either moves i past the token or throws, so the loop comes to an end. The list closes with an
 * End token, which the parser relies on as the stop for its lookahead.
 */
#include "engine/sql/Lexer.h"

#include "engine/sql/DbError.h"
#include "engine/sql/Errors.h"

namespace bx::sql {

bool Token::isKeyword(const char *word) const
{
    // A bracketed name fails this test by its kind, so [select] can serve as a name where a bare
    // select is a keyword.
    return kind == Kind::Name && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool Token::isSymbol(const char *symbol) const
{
    return kind == Kind::Symbol && text == QLatin1String(symbol);
}

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

[[noreturn]] void fail(const QString &text, int from)
{
    // The message quotes at most 40 characters, counted from the start of the bad token.
    throw DbException(errors::syntaxInExpression(text.mid(from, 40)));
}

} // namespace

std::vector<Token> tokenize(const QString &text)
{
    std::vector<Token> tokens;
    // A rough guess to save regrowth: 40 characters reserve room for 14 tokens.
    tokens.reserve(text.size() / 4 + 4);
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = i;
        if (isNameStart(c)) {
            int j = i + 1;
            while (j < n && isNamePart(text[j]))
                ++j;
            t.kind = Token::Kind::Name;
            t.text = text.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            int j = i;
            while (j < n && text[j].isDigit())
                ++j;
            if (j < n && text[j] == u'.') {
                ++j;
                while (j < n && text[j].isDigit())
                    ++j;
            }
            if (j < n && (text[j] == u'e' || text[j] == u'E')) {
                int k = j + 1;
                if (k < n && (text[k] == u'+' || text[k] == u'-'))
                    ++k;
                // An E counts as an exponent only when a digit follows, after an optional sign. In
                // 2E+ the number stops before the E, and the check below then refuses it.
                if (k < n && text[k].isDigit()) {
                    while (k < n && text[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            if (j < n && isNameStart(text[j]))
                fail(text, i); // 12abc
            t.kind = Token::Kind::Number;
            t.text = text.mid(i, j - i);
            i = j;
        } else if (c == u'"' || c == u'\'') {
            QString value;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    fail(text, i);
                if (text[j] == c) {
                    // Two quotes of the opening kind stand for one, so 'it''s' gives it's. The
                    // other kind of quote is plain text here.
                    if (j + 1 < n && text[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            t.kind = Token::Kind::String;
            t.text = value;
            i = j;
        } else if (c == u'[') {
            const int close = int(text.indexOf(u']', i + 1));
            // Empty brackets are refused, so a QuotedName has at least one character.
            if (close < 0 || close == i + 1)
                fail(text, i);
            t.kind = Token::Kind::QuotedName;
            t.text = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == u'#') {
            const int close = int(text.indexOf(u'#', i + 1));
            if (close < 0)
                fail(text, i);
            t.kind = Token::Kind::Date;
            t.text = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            static const QString singles = QStringLiteral("(),;.!*+-/\\&^=");
            t.kind = Token::Kind::Symbol;
            if (c == u'<' || c == u'>') {
                if (i + 1 < n && (text[i + 1] == u'=' || (c == u'<' && text[i + 1] == u'>'))) {
                    t.text = text.mid(i, 2);
                    i += 2;
                } else {
                    t.text = c;
                    ++i;
                }
            } else if (singles.contains(c)) {
                t.text = c;
                ++i;
            } else {
                fail(text, i);
            }
        }
        // Measured in the source, so quotes, brackets and hash signs count although text lacks
        // them.
        t.length = i - t.position;
        tokens.push_back(std::move(t));
    }
    Token end;
    end.position = n;
    tokens.push_back(end);
    return tokens;
}

} // namespace bx::sql
