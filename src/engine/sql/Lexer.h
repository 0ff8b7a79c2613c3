#pragma once
#include <QString>
#include <vector>

namespace bx::sql {

// One token of the dialect. Names keep their spelling; keywords are names
// too and are recognised by the parser, without regard to case.
struct Token
{
    enum class Kind {
        Name,        // bare name or keyword
        QuotedName,  // [bracketed name]
        String,      // "text" or 'text', quotes removed and doubled quotes undone
        Number,      // 12, 1.5, 2E3 (text kept)
        Date,        // #...#, the text between the hash signs
        Symbol,      // ( ) , ; . ! * + - / \ & ^ = < > <= >= <>
        End,
    };
    Kind kind = Kind::End;
    QString text;
    int position = 0;  // offset in the statement text
    int length = 0;

    bool isName() const { return kind == Kind::Name || kind == Kind::QuotedName; }
    bool isKeyword(const char *word) const;   // a bare name equal to word (any case)
    bool isSymbol(const char *symbol) const;
};

// Splits a statement into tokens. Throws DbException 3075 for a character
// outside the dialect or an unterminated string, name or date.
std::vector<Token> tokenize(const QString &text);

} // namespace bx::sql
