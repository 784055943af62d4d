/*
 * Turns a filter text into a tree of conditions and tests rows against it. The text is first cut
 * into tokens, then a recursive descent parser builds the tree, with one method for each level of
 * precedence: or, and, not, and the single comparison. Field names become column numbers during
 * parsing, so a tree fits only the column layout it was parsed for. Testing a row walks the tree
 * and fetches values through the getter passed to matches(). Text that cannot be parsed throws
 * DbError before any tree is returned.
 */
#include "platform/db/DatasetFilter.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QVector>

namespace {

// The types that make compareValues try a comparison by number before one by text.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

// Dates in the shared text formats, so a date read from either engine compares with a literal
// such as '2026-12-01 08:00:00' the same way.
QString textOf(const QVariant& v) {
    return Connection::toDbValue(v).toString();
}

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like, NotLike, IsNull, NotNull };

class Comparison final : public DatasetFilter {
public:
    Comparison(int column, Op op, QVariant literal, QChar escape = QChar())
        : column_(column), op_(op), literal_(std::move(literal)), escape_(escape) {}
    // A null value fails each test except "is null", so neither X = 1 nor X <> 1 accepts it. The
    // result is a plain true or false, and Negation flips it: "not X = 1" does accept a null X.
    bool matches(const ValueGetter& value) const override {
        const QVariant v = value(column_);
        const bool null = v.isNull() || !v.isValid();
        switch (op_) {
        case Op::IsNull:
            return null;
        case Op::NotNull:
            return !null;
        case Op::Like:
            return !null && likeMatch(textOf(v), literal_.toString(), escape_);
        case Op::NotLike:
            return !null && !likeMatch(textOf(v), literal_.toString(), escape_);
        default:
            break;
        }
        if (null)
            return false;
        const int c = compareValues(v, literal_);
        switch (op_) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        case Op::Ge:
            return c >= 0;
        default:
            return false;
        }
    }

private:
    int column_;
    Op op_;
    QVariant literal_;
    QChar escape_;
};

class Junction final : public DatasetFilter {
public:
    Junction(bool isAnd, std::shared_ptr<DatasetFilter> a, std::shared_ptr<DatasetFilter> b)
        : and_(isAnd), a_(std::move(a)), b_(std::move(b)) {}
    bool matches(const ValueGetter& value) const override {
        // The right side is not evaluated when the left one settles the result.
        return and_ ? (a_->matches(value) && b_->matches(value))
                    : (a_->matches(value) || b_->matches(value));
    }

private:
    bool and_;
    std::shared_ptr<DatasetFilter> a_, b_;
};

class Negation final : public DatasetFilter {
public:
    explicit Negation(std::shared_ptr<DatasetFilter> a) : a_(std::move(a)) {}
    bool matches(const ValueGetter& value) const override { return !a_->matches(value); }

private:
    std::shared_ptr<DatasetFilter> a_;
};

// A default token has the kind End, which is what peek() hands out after the last real token.
struct Token {
    enum Kind { Word, String, Number, Symbol, End } kind = End;
    QString text;
};

class Parser {
public:
    Parser(const QString& text, const DatasetFilter::FieldResolver& resolve)
        : text_(text), resolve_(resolve) {
        // The whole text is cut up here, so an unclosed quote or a stray character throws from the
        // constructor, before parsing starts.
        tokenize();
    }

    std::shared_ptr<DatasetFilter> parse() {
        auto e = parseOr();
        // Tokens left over mean that two conditions stand side by side without and/or, as in "A =
        // 1 B = 2".
        if (peek().kind != Token::End)
            fail();
        return e;
    }

private:
    // Does not return, which is why parsePrimary can call it in a branch that leaves op unset. The
    // message carries the full filter text.
    [[noreturn]] void fail() const {
        throw DbError(QStringLiteral("过滤条件不正确：%1").arg(text_));
    }

    void tokenize() {
        int i = 0;
        const int n = int(text_.size());
        while (i < n) {
            const QChar c = text_.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const QChar quote = c;
                t.kind = Token::String;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text_.at(i) == quote) {
                        // A doubled quote stands for one quote character: 'it''s' gives it's. The
                        // other kind of quote needs no doubling inside the text.
                        if (i + 1 < n && text_.at(i + 1) == quote) {
                            t.text += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    t.text += text_.at(i++);
                }
                if (!closed)
                    fail();
            } else if (c == QLatin1Char('[')) {
                // Brackets admit names that the plain word rule would split or reject, such as
                // [Unit Price] or [1A]. The brackets themselves are not part of the name.
                t.kind = Token::Word;
                ++i;
                while (i < n && text_.at(i) != QLatin1Char(']'))
                    t.text += text_.at(i++);
                if (i >= n)
                    fail();
                ++i;
            } else if (c.isDigit() ||
                       ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n &&
                        text_.at(i + 1).isDigit() && lastIsOperator())) {
                // A leading minus or point belongs to a number only where a value can follow: "A =
                // -5" gives the number -5, while "A -5" fails as an unknown symbol. Text such as
                // 1.2.3 is collected whole here and rejected when parsePrimary converts it.
                t.kind = Token::Number;
                t.text += c;
                ++i;
                while (i < n && (text_.at(i).isDigit() || text_.at(i) == QLatin1Char('.')))
                    t.text += text_.at(i++);
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                // A point is part of the word, so T.BM reaches the field resolver as one name.
                t.kind = Token::Word;
                while (i < n &&
                       (text_.at(i).isLetterOrNumber() || text_.at(i) == QLatin1Char('_') ||
                        text_.at(i) == QLatin1Char('.')))
                    t.text += text_.at(i++);
            } else {
                t.kind = Token::Symbol;
                static const char* two[] = {"<>", "<=", ">=", "!="};
                bool matched = false;
                // Pairs are tried before single characters, otherwise "<=" would become "<" and
                // "=" and the comparison would fail to parse.
                for (const char* s : two) {
                    if (text_.mid(i, 2) == QLatin1String(s)) {
                        t.text = QLatin1String(s);
                        i += 2;
                        matched = true;
                        break;
                    }
                }
                if (!matched) {
                    if (QStringLiteral("=<>()").contains(c))
                        t.text = c;
                    else
                        fail();
                    ++i;
                }
            }
            tokens_.push_back(t);
        }
    }

    // The start of the text and an opening parenthesis count as operators too; a closing
    // parenthesis does not.
    bool lastIsOperator() const {
        if (tokens_.isEmpty())
            return true;
        const Token& t = tokens_.last();
        return t.kind == Token::Symbol && t.text != QLatin1String(")");
    }

    const Token& peek() const {
        static const Token end;
        return pos_ < tokens_.size() ? tokens_[pos_] : end;
    }
    // At the end the position stays put and End is returned again, so the parse methods need no
    // bounds checks of their own.
    Token take() {
        Token t = peek();
        if (pos_ < tokens_.size())
            ++pos_;
        return t;
    }
    // Keywords match in any letter case. A quoted 'and' is a String token and is not taken for a
    // keyword.
    bool isWord(const Token& t, const char* w) const {
        return t.kind == Token::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // The loosest level: "A = 1 or B = 2 and C = 3" groups as A or (B and C), because parseAnd
    // takes the whole right part first.
    std::shared_ptr<DatasetFilter> parseOr() {
        auto left = parseAnd();
        while (isWord(peek(), "or")) {
            take();
            left = std::make_shared<Junction>(false, left, parseAnd());
        }
        return left;
    }
    std::shared_ptr<DatasetFilter> parseAnd() {
        auto left = parseNot();
        while (isWord(peek(), "and")) {
            take();
            left = std::make_shared<Junction>(true, left, parseNot());
        }
        return left;
    }
    std::shared_ptr<DatasetFilter> parseNot() {
        if (isWord(peek(), "not")) {
            take();
            // Calling itself lets "not not A = 1" parse. It takes one operand, so in "not A = 1
            // and B = 2" the negation covers just A = 1.
            return std::make_shared<Negation>(parseNot());
        }
        return parsePrimary();
    }
    // Reads a parenthesised expression, which starts again at the loosest level, or one comparison
    // in the order field, operator, literal. The field must stand on the left.
    std::shared_ptr<DatasetFilter> parsePrimary() {
        Token t = take();
        if (t.kind == Token::Symbol && t.text == QLatin1String("(")) {
            auto e = parseOr();
            Token close = take();
            if (close.kind != Token::Symbol || close.text != QLatin1String(")"))
                fail();
            return e;
        }
        if (t.kind != Token::Word)
            fail();
        const int column = resolve_(t.text);
        // An unknown field gets a message of its own that names it, apart from the general syntax
        // error.
        if (column < 0)
            throw DbError(QStringLiteral("过滤条件中的字段[%1]不存在").arg(t.text));
        Token opTok = take();
        Op op;
        if (isWord(opTok, "is")) {
            bool negate = false;
            if (isWord(peek(), "not")) {
                take();
                negate = true;
            }
            if (!isWord(take(), "null"))
                fail();
            return std::make_shared<Comparison>(column, negate ? Op::NotNull : Op::IsNull,
                                                QVariant());
        }
        if (isWord(opTok, "like")) {
            op = Op::Like;
        } else if (isWord(opTok, "not") && isWord(peek(), "like")) {
            take();
            op = Op::NotLike;
        } else if (opTok.kind == Token::Symbol) {
            const QString& s = opTok.text;
            if (s == QLatin1String("="))
                op = Op::Eq;
            else if (s == QLatin1String("<>") || s == QLatin1String("!="))
                op = Op::Ne;
            else if (s == QLatin1String("<"))
                op = Op::Lt;
            else if (s == QLatin1String(">"))
                op = Op::Gt;
            else if (s == QLatin1String("<="))
                op = Op::Le;
            else if (s == QLatin1String(">="))
                op = Op::Ge;
            else
                fail();
        } else {
            fail();
        }
        Token lit = take();
        QVariant literal;
        if (lit.kind == Token::String) {
            literal = lit.text;
        } else if (lit.kind == Token::Number) {
            bool ok = false;
            const double d = lit.text.toDouble(&ok);
            if (!ok)
                fail();
            // Numbers are kept as double, and quoted digits stay text. compareValues uses that
            // difference to choose between comparing by number and by text.
            literal = d;
        } else if (isWord(lit, "null")) {
            // "A = null" is read as "is null" and "A <> null" as "is not null", because an
            // ordinary comparison fails on a null value.
            return std::make_shared<Comparison>(column, op == Op::Ne ? Op::NotNull : Op::IsNull,
                                                QVariant());
        } else {
            fail();
        }
        // A null character means that no escape was given, and likeAt then treats each pattern
        // character normally.
        QChar escape;
        if ((op == Op::Like || op == Op::NotLike) && isWord(peek(), "escape")) {
            take();
            const Token e = take();
            if (e.kind != Token::String || e.text.size() != 1)
                fail();
            escape = e.text.at(0);
        }
        return std::make_shared<Comparison>(column, op, literal, escape);
    }

    QString text_;
    const DatasetFilter::FieldResolver& resolve_;
    QVector<Token> tokens_;
    int pos_ = 0;
};

// Matches p from pi against s from si, ignoring letter case. The escape test comes before the
// wildcard tests, so with escape '!' the pattern '5!%' matches "5%" but not "5x". An escape
// character at the very end of the pattern has nothing to escape and is handled like other
// characters.
bool likeAt(const QString& s, int si, const QString& p, int pi, QChar escape) {
    while (pi < p.size()) {
        const QChar pc = p.at(pi);
        if (!escape.isNull() && pc == escape && pi + 1 < p.size()) {
            if (si >= s.size() || s.at(si).toCaseFolded() != p.at(pi + 1).toCaseFolded())
                return false;
            ++si;
            pi += 2;
            continue;
        }
        if (pc == QLatin1Char('%')) {
            while (pi < p.size() && p.at(pi) == QLatin1Char('%'))
                ++pi;
            if (pi == p.size())
                return true;
            // Tries the rest of the pattern at each remaining position. For '%,SL,%' and the text
            // ",AB,SL," the attempt at 0 fails on A against S, the one at 3 matches ",SL,", and
            // the closing % accepts what is left.
            for (int k = si; k <= s.size(); ++k)
                if (likeAt(s, k, p, pi, escape))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (pc != QLatin1Char('_') && s.at(si).toCaseFolded() != pc.toCaseFolded())
            return false;
        ++si;
        ++pi;
    }
    // The pattern must use up the whole text: 'a' does not match "ab", 'a%' does.
    return si == s.size();
}

} // namespace

std::shared_ptr<DatasetFilter> DatasetFilter::parse(const QString& text,
                                                    const FieldResolver& resolve) {
    // The parser holds a reference to resolve, which is fine for this local object. The finished
    // tree keeps column numbers and literals and needs neither the parser nor the resolver.
    Parser p(text, resolve);
    return p.parse();
}

bool DatasetFilter::likeMatch(const QString& text, const QString& pattern, QChar escape) {
    return likeAt(text, 0, pattern, 0, escape);
}

// Returns -1, 0 or 1. Nulls equal each other and come before all other values.
int DatasetFilter::compareValues(const QVariant& a, const QVariant& b) {
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // One numeric side is enough to try numbers. A text column holding "10" passes X > 9, as 10 is
    // above 9, but fails X > '9', where both sides are text and "10" sorts before "9". If either
    // side does not convert, the comparison falls through to text.
    if (isNumeric(a) || isNumeric(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Unlike likeMatch, this comparison respects letter case: "SL" matches like 'sl' but does not
    // equal 'sl'.
    const QString x = textOf(a);
    const QString y = textOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
