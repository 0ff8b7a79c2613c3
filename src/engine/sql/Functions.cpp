// The functions and the collation that the emitted SQL uses, registered on
// every connection by registerDialect().
#include "engine/sql/Conversions.h"
#include "engine/sql/DateText.h"
#include "engine/sql/Errors.h"
#include "engine/sql/Translator.h"

#include <QDateTime>
#include <QVarLengthArray>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace bx::sql {

namespace {

// --- arguments and results ---

void fail(sqlite3_context *ctx, int number)
{
    // Setting an error result does not leave the calling function, so callers return straight
    // after this and set no other result.
    const QByteArray text = errors::functionErrorText(number);
    sqlite3_result_error(ctx, text.constData(), int(text.size()));
}

QString textOf(sqlite3_value *v)
{
    // The text call comes before the byte count, because it may convert the value and so change
    // its length. The explicit length keeps text with embedded zero characters whole. SQL Null
    // gives a null QString, which callers that care about Null must test for beforehand with
    // isNull().
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes before utf8 is destroyed on return. A null
    // QString arrives as empty text and not as SQL Null, so a caller that wants Null has to set it
    // itself.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// A number from a value: Null (also a blank text) gives Missing; a text that
// is no number raises 3464 and gives Failed.
enum class Got { Value, Missing, Failed };

// Writes *out only with Got::Value. With Failed the error is already set and the caller just
// returns; with Missing no result is set, because callers differ in what Null means to them (Null
// for CDbl, 0 for a Yes/No column).
Got numberOf(sqlite3_context *ctx, sqlite3_value *v, double *out)
{
    // The type is read before the text, since SQLite leaves a value's type undefined once it has
    // been converted.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Got::Missing;
    case SQLITE_INTEGER:
        *out = double(sqlite3_value_int64(v));
        return Got::Value;
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return Got::Value;
    case SQLITE_TEXT: {
        const QString text = textOf(v);
        if (text.trimmed().isEmpty())
            return Got::Missing;
        if (const auto number = parseNumberText(text)) {
            *out = *number;
            return Got::Value;
        }
        // A text that does not parse joins the blobs at the shared failure below.
        break;
    }
    default:
        break;
    }
    fail(ctx, errors::TypeMismatch);
    return Got::Failed;
}

// A serial date from a value: a number as it stands, a text read as a date.
Got dateOf(sqlite3_context *ctx, sqlite3_value *v, double *out)
{
    // Keeps the contract of numberOf(): *out is written for Value, the error is already set for
    // Failed, and Missing leaves the result to the caller.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Got::Missing;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        // The upper bound lies one above kMaxSerialDate because the fraction is the time of day:
        // kMaxSerialDate + 0.75 must still pass. The test covers numbers only; a text date is
        // taken as parseDateText() returns it.
        if (*out < kMinSerialDate || *out > kMaxSerialDate + 1) {
            fail(ctx, errors::TypeMismatch);
            return Got::Failed;
        }
        return Got::Value;
    case SQLITE_TEXT: {
        const QString text = textOf(v);
        if (text.trimmed().isEmpty())
            return Got::Missing;
        if (const auto serial = parseDateText(text)) {
            *out = *serial;
            return Got::Value;
        }
        break;
    }
    default:
        break;
    }
    fail(ctx, errors::TypeMismatch);
    return Got::Failed;
}

QString generalText(sqlite3_value *v)
{
    // Writes numbers in the dialect's form and not in SQLite's own. Null comes out as a null
    // QString, so callers test for it first.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    default:
        return textOf(v);
    }
}

bool kindIsDate(sqlite3_value *kind)
{
    // The length test comes before the byte is read, so an empty kind is not indexed. Null, a
    // longer text or another letter all mean "not a date".
    return sqlite3_value_type(kind) == SQLITE_TEXT && sqlite3_value_bytes(kind) == 1
        && sqlite3_value_text(kind)[0] == 'd';
}

// --- operators ---

// bx_concat(value, kind, value, kind, ...): the & operator; kind 'd' for a date.
// Joined as UTF-8 bytes (text as stored, numbers and dates written as the
// dialect writes them) without going through QString: it runs once for every
// row of the invoice set-up, and short results never leave the stack.
void concatFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QVarLengthArray<char, 256> out;
    auto appendText = [&](const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        out.append(utf8.constData(), utf8.size());
    };
    // Tells "all values Null" from "empty text": 'Inv ' & Null gives 'Inv ' and '' & Null gives
    // '', but Null & Null gives Null.
    bool any = false;
    for (int i = 0; i + 1 < argc; i += 2) {
        sqlite3_value *v = argv[i];
        // Read once and kept, as the text call further down may convert the value and make its
        // type unreliable.
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL)
            continue;
        any = true;
        // A date held as text is already in written form and is copied as it stands; only a serial
        // number goes through dateText().
        if (type != SQLITE_TEXT && kindIsDate(argv[i + 1])) {
            appendText(dateText(sqlite3_value_double(v)));
        } else if (type == SQLITE_INTEGER) {
            // The longest 64-bit number, -9223372036854775808, takes 20 characters, so to_chars()
            // cannot run out of room and its error code needs no test.
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(v));
            out.append(digits, written.ptr - digits);
        } else if (type == SQLITE_FLOAT) {
            appendText(numberText(sqlite3_value_double(v)));
        } else if (const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v))) {
            // The byte count is asked for after the text pointer, for the same reason as in
            // textOf(). Blobs also end up here and are joined byte for byte.
            out.append(p, sqlite3_value_bytes(v));
        }
    }
    if (any)
        sqlite3_result_text64(ctx, out.constData(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    else
        sqlite3_result_null(ctx);
}

// bx_add(a, b): + on operands of unknown type: text joins text, else numbers add.
void addFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // Only two texts are joined: '2' + '3' gives '23', while '2' + 3 goes on to the numbers and
    // gives 5.0.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
        return resultText(ctx, textOf(argv[0]) + textOf(argv[1]));
    // Two integers stay an exact integer. When the sum does not fit 64 bits, control falls through
    // to the double addition, so 9223372036854775807 + 1 gives a real near 9.22e18 and no error.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        sqlite3_int64 sum;
        if (!__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum))
            return sqlite3_result_int64(ctx, sum);
    }
    // Both start at 0 because numberOf() leaves them alone for a blank text: '' + 5 gives 5.0. The
    // || stops at the first failure, so only one error is set.
    double a = 0, b = 0;
    if (numberOf(ctx, argv[0], &a) == Got::Failed || numberOf(ctx, argv[1], &b) == Got::Failed)
        return;
    sqlite3_result_double(ctx, a + b);
}

// Both operands as numbers; false when either is Null or failed (the result is then set).
bool twoNumbers(sqlite3_context *ctx, sqlite3_value **argv, double *a, double *b)
{
    // Failures are looked at before Null, so an unreadable text raises its error even beside a
    // Null: Null / 'abc' fails and does not give Null.
    const Got ga = numberOf(ctx, argv[0], a);
    if (ga == Got::Failed)
        return false;
    const Got gb = numberOf(ctx, argv[1], b);
    if (gb == Got::Failed)
        return false;
    if (ga == Got::Missing || gb == Got::Missing) {
        sqlite3_result_null(ctx);
        return false;
    }
    return true;
}

void divideFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double a, b;
    if (!twoNumbers(ctx, argv, &a, &b))
        return;
    // Tested here because a double division by zero would give infinity or NaN and no error; 0 / 0
    // fails too.
    if (b == 0)
        return fail(ctx, errors::DivisionByZero);
    sqlite3_result_double(ctx, a / b);
}

// \ and Mod round both operands to whole numbers first.
bool twoWholes(sqlite3_context *ctx, sqlite3_value **argv, sqlite3_int64 *a, sqlite3_int64 *b)
{
    double x, y;
    if (!twoNumbers(ctx, argv, &x, &y))
        return false;
    // Half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, so 7.5 Mod 2.5 is worked
    // out as 8 Mod 2 = 0.
    x = roundHalfEven(x);
    y = roundHalfEven(y);
    // 9.2e18 is just inside the 64-bit range (about 9.223e18), which keeps the casts below
    // defined. It also shuts out the smallest 64-bit number, whose division by -1 would overflow.
    if (std::fabs(x) > 9.2e18 || std::fabs(y) > 9.2e18) {
        fail(ctx, errors::NumericOverflow);
        return false;
    }
    *a = sqlite3_int64(x);
    *b = sqlite3_int64(y);
    if (*b == 0) {
        fail(ctx, errors::DivisionByZero);
        return false;
    }
    return true;
}

void intDivideFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_int64 a, b;
    if (twoWholes(ctx, argv, &a, &b))
        sqlite3_result_int64(ctx, a / b);
}

void modFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The remainder takes the sign of the left operand: -7 Mod 2 gives -1, which fits the quotient
    // -3 of bx_intdiv.
    sqlite3_int64 a, b;
    if (twoWholes(ctx, argv, &a, &b))
        sqlite3_result_int64(ctx, a % b);
}

void powerFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double a, b;
    if (twoNumbers(ctx, argv, &a, &b))
        sqlite3_result_double(ctx, std::pow(a, b));
}

// --- Like: * any run, ? one character, # one digit, [list], [!list], [a-z] ---

bool matchOne(const QString &p, int *j, QChar c)
{
    // Compares c with the one pattern item at *j and moves *j past that whole item, whether it
    // matched or not; like() therefore passes a copy of its position. *j must lie inside the
    // pattern, and a star is handled by like() before it gets here.
    const QChar pc = p[*j];
    if (pc == u'?') {
        ++*j;
        return true;
    }
    if (pc == u'#') {
        ++*j;
        return c.isDigit();
    }
    if (pc == u'[') {
        // Searching from the next character makes "[]" an empty list that matches nothing, while
        // "[!]" matches any one character. Signs inside a list stand for themselves, so "[*]"
        // matches a star.
        const int close = int(p.indexOf(u']', *j + 1));
        if (close < 0) { // no list: a plain bracket
            ++*j;
            return c == pc;
        }
        int k = *j + 1;
        bool negate = false;
        if (k < close && p[k] == u'!') {
            negate = true;
            ++k;
        }
        bool found = false;
        for (; k < close; ++k) {
            // A range needs a character on both sides of the dash before the closing bracket:
            // "[a-c]" is a range, but in "[a-]" the dash is a plain list member. Bounds compare by
            // code unit, so a reversed range such as "[c-a]" matches nothing.
            if (k + 2 < close && p[k + 1] == u'-') {
                found = found || (c >= p[k] && c <= p[k + 2]);
                // Together with the loop's own step this passes all three characters of the range.
                k += 2;
            } else {
                found = found || c == p[k];
            }
        }
        *j = close + 1;
        // For a negated list the answer is turned round: found must differ from negate.
        return found != negate;
    }
    ++*j;
    return c == pc;
}

bool like(const QString &s, const QString &p)
{
    // Works without recursion by remembering only the latest star (starJ) and where its run ends
    // in the text (starI). On a mismatch that star takes one more character and matching resumes
    // after it. For "aab" against "*ab", the first try fails at the second 'a'; the star then
    // takes one 'a' and "ab" matches. Earlier stars need no retry, as the latest one can absorb
    // whatever they could.
    int i = 0, j = 0, starJ = -1, starI = 0;
    while (i < s.size()) {
        if (j < p.size() && p[j] == u'*') {
            starJ = j++;
            starI = i;
            continue;
        }
        // matchOne() moves next even when it fails, so j only takes it over after a match.
        int next = j;
        if (j < p.size() && matchOne(p, &next, s[i])) {
            ++i;
            j = next;
            continue;
        }
        // With no star before this point there is nothing to stretch, and the mismatch is final.
        if (starJ < 0)
            return false;
        j = starJ + 1;
        i = ++starI;
    }
    // Stars left over at the end match an empty run: "ab" matches "ab**". Anything else left in
    // the pattern means no match.
    while (j < p.size() && p[j] == u'*')
        ++j;
    return j == p.size();
}

void likeFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // Folding both sides makes letters and list ranges ignore case: "[A-C]" is compared as
    // "[a-c]". Numbers are matched by their written form, so 15 matches "1*". True is -1 in this
    // dialect, not 1.
    const bool match = like(generalText(argv[0]).toCaseFolded(), generalText(argv[1]).toCaseFolded());
    sqlite3_result_int(ctx, match ? -1 : 0);
}

// --- conversions ---

void cdateFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double serial;
    // Nothing is done for Failed, since dateOf() has set the error; serial holds a number only
    // with Value.
    const Got got = dateOf(ctx, argv[0], &serial);
    if (got == Got::Value)
        sqlite3_result_double(ctx, serial);
    else if (got == Got::Missing)
        sqlite3_result_null(ctx);
}

void cdblFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    // As in cdateFunction(), Failed needs no branch here because the error is already the result.
    const Got got = numberOf(ctx, argv[0], &v);
    if (got == Got::Value)
        sqlite3_result_double(ctx, v);
    else if (got == Got::Missing)
        sqlite3_result_null(ctx);
}

void csngFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v;
    const Got got = numberOf(ctx, argv[0], &v);
    if (got == Got::Missing)
        return sqlite3_result_null(ctx);
    if (got == Got::Failed)
        return;
    // Checked before the cast, because converting a double beyond the float range is undefined in
    // C++.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        return fail(ctx, errors::NumericOverflow);
    // The trip through float drops the digits a single cannot hold: 0.1 comes back as about
    // 0.100000001490116.
    sqlite3_result_double(ctx, double(float(v)));
}

// A whole number in [low, high], rounded half to even (CInt, CLng, CByte, and
// values written into whole-number columns, whose range the table checks).
void wholeNumber(sqlite3_context *ctx, sqlite3_value *v, double low, double high)
{
    // An integer is compared as a double but returned from n itself, so a large value keeps its
    // last digits, which a trip through double could lose.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        if (double(n) < low || double(n) > high)
            return fail(ctx, errors::NumericOverflow);
        return sqlite3_result_int64(ctx, n);
    }
    double d;
    const Got got = numberOf(ctx, v, &d);
    if (got == Got::Missing)
        return sqlite3_result_null(ctx);
    if (got == Got::Failed)
        return;
    // The range is tested on the rounded value: for CInt, 32767.4 becomes 32767 and passes, while
    // 32767.5 becomes 32768 and overflows. Callers must give bounds inside the 64-bit range, or
    // the final cast would be undefined.
    d = roundHalfEven(d);
    if (d < low || d > high)
        return fail(ctx, errors::NumericOverflow);
    sqlite3_result_int64(ctx, sqlite3_int64(d));
}

void cintFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    wholeNumber(ctx, argv[0], -32768, 32767);
}

void clngFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    wholeNumber(ctx, argv[0], -2147483648.0, 2147483647.0);
}

void cbyteFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    wholeNumber(ctx, argv[0], 0, 255);
}

void toIntFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // These bounds stay just inside the 64-bit range so that the cast in wholeNumber() is defined;
    // narrower limits are left to the table.
    wholeNumber(ctx, argv[0], -9.2e18, 9.2e18);
}

// Money: rounded half away from zero to 1/10,000 (CCur, and every value
// written into a Currency column).
void currencyFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    std::optional<Currency> money;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        // An empty optional means the amount did not fit, which the test after the switch turns
        // into an overflow.
        money = Currency::fromDoubleChecked(double(n));
        break;
    }
    case SQLITE_FLOAT:
        money = Currency::fromDoubleChecked(sqlite3_value_double(v));
        break;
    case SQLITE_TEXT: {
        const QString text = textOf(v);
        if (text.trimmed().isEmpty())
            return sqlite3_result_null(ctx);
        Currency parsed;
        // Text is read straight into a Currency and not through a double. Text that does not parse
        // is a type mismatch here, not an overflow.
        if (!Currency::fromString(text, &parsed))
            return fail(ctx, errors::TypeMismatch);
        money = parsed;
        break;
    }
    default:
        return fail(ctx, errors::TypeMismatch);
    }
    if (!money)
        return fail(ctx, errors::NumericOverflow);
    sqlite3_result_double(ctx, money->toDouble());
}

bool booleanWord(const QString &text, bool *out)
{
    // Returns whether the text is one of the known words and leaves *out untouched if not, so that
    // booleanOf() can go on to try it as a number.
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0 || t.compare(u"Yes", Qt::CaseInsensitive) == 0
        || t.compare(u"On", Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (t.compare(u"False", Qt::CaseInsensitive) == 0 || t.compare(u"No", Qt::CaseInsensitive) == 0
        || t.compare(u"Off", Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    return false;
}

// Yes/No: -1 or 0; for a column (toColumn) Null becomes 0, as Yes/No is never Null.
void booleanOf(sqlite3_context *ctx, sqlite3_value *v, bool toColumn)
{
    if (isNull(v))
        return toColumn ? sqlite3_result_int(ctx, 0) : sqlite3_result_null(ctx);
    bool truth = false;
    // Words come before numbers: 'Yes' is settled here, '-1' falls through to numberOf(), and a
    // text that is neither raises the type mismatch there.
    if (sqlite3_value_type(v) == SQLITE_TEXT && booleanWord(textOf(v), &truth))
        return sqlite3_result_int(ctx, truth ? -1 : 0);
    double d;
    const Got got = numberOf(ctx, v, &d);
    // A blank text arrives here as Missing and is treated just like Null above.
    if (got == Got::Missing)
        return toColumn ? sqlite3_result_int(ctx, 0) : sqlite3_result_null(ctx);
    if (got == Got::Value)
        sqlite3_result_int(ctx, d != 0 ? -1 : 0);
}

void cboolFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    booleanOf(ctx, argv[0], false);
}

void toBoolFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    booleanOf(ctx, argv[0], true);
}

// bx_cstr(value [, 'd']): the value as text; a date in the general date form.
void cstrFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (isNull(v))
        return sqlite3_result_null(ctx);
    // The argument count is tested first because bx_cstr is also registered with one argument,
    // where argv[1] does not exist. A value that is already text stays as it is even with kind
    // 'd'.
    if (argc > 1 && kindIsDate(argv[1]) && sqlite3_value_type(v) != SQLITE_TEXT)
        return resultText(ctx, dateText(sqlite3_value_double(v)));
    resultText(ctx, generalText(v));
}

// --- text ---

// Start and length arguments: whole numbers, not negative (Mid's start at least 1).
bool positionOf(sqlite3_context *ctx, sqlite3_value *v, int minimum, sqlite3_int64 *out)
{
    double d;
    const Got got = numberOf(ctx, v, &d);
    if (got == Got::Failed)
        return false;
    if (got == Got::Missing) {
        sqlite3_result_null(ctx);
        return false;
    }
    // The limit applies after rounding: a start of 0.5 for Mid becomes 0 and fails, while 0.6
    // becomes 1 and passes. A length of 2.5 counts as 2.
    d = roundHalfEven(d);
    if (d < minimum || d > 2147483647.0) {
        fail(ctx, errors::InvalidProcedureCall);
        return false;
    }
    *out = sqlite3_int64(d);
    return true;
}

void leftFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_int64 n;
    // The count is checked before the text, so Left(Null, -1) raises an error while Left(Null, 2)
    // gives Null.
    if (!positionOf(ctx, argv[1], 0, &n))
        return;
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // A count beyond the end gives the whole text. Characters are counted as UTF-16 units, as
    // QString stores them.
    resultText(ctx, textOf(argv[0]).left(qsizetype(n)));
}

void rightFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_int64 n;
    // Same order as in leftFunction(): a bad count raises its error even when the text is Null.
    if (!positionOf(ctx, argv[1], 0, &n))
        return;
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).right(qsizetype(n)));
}

void midFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A length of -1 tells QString::mid() to take everything to the end. It stays so when the
    // third argument is absent, since positionOf() lets no negative number through.
    sqlite3_int64 start, length = -1;
    if (!positionOf(ctx, argv[1], 1, &start))
        return;
    if (argc > 2 && !positionOf(ctx, argv[2], 0, &length))
        return;
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // The dialect counts from 1 and QString from 0: Mid('abcdef', 2, 3) takes three characters
    // from index 1 and gives 'bcd'. A start past the end gives empty text.
    resultText(ctx, textOf(argv[0]).mid(qsizetype(start - 1), qsizetype(length)));
}

void upperFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Qt's conversion covers letters beyond ASCII, which SQLite's built-in upper() leaves alone by
    // default.
    resultText(ctx, textOf(argv[0]).toUpper());
}

void lowerFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).toLower());
}

// --- dates ---

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Invalid };

Interval intervalOf(sqlite3_value *v)
{
    // Case and outer blanks do not matter. Note that "m" is the month and "n" the minute, and that
    // "w" and "ww" are different intervals. Null or an unknown text gives Invalid, which each
    // caller must reject before its switch.
    const QString i = textOf(v).trimmed().toLower();
    if (i == u"yyyy")
        return Interval::Year;
    if (i == u"q")
        return Interval::Quarter;
    if (i == u"m")
        return Interval::Month;
    if (i == u"y")
        return Interval::DayOfYear;
    if (i == u"d")
        return Interval::Day;
    if (i == u"w")
        return Interval::Weekday;
    if (i == u"ww")
        return Interval::Week;
    if (i == u"h")
        return Interval::Hour;
    if (i == u"n")
        return Interval::Minute;
    if (i == u"s")
        return Interval::Second;
    return Interval::Invalid;
}

void resultDate(sqlite3_context *ctx, const QDateTime &dt)
{
    const double serial = toSerialDate(dt);
    // The finite test is needed because NaN compares false with both bounds and would slip
    // through. Leaving the range by calculation is an invalid call, whereas dateOf() reports an
    // out-of-range input as a type mismatch.
    if (!std::isfinite(serial) || serial < kMinSerialDate || serial > kMaxSerialDate + 1)
        return fail(ctx, errors::InvalidProcedureCall);
    sqlite3_result_double(ctx, serial);
}

void dateAddFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Interval interval = intervalOf(argv[0]);
    if (interval == Interval::Invalid)
        return fail(ctx, errors::InvalidProcedureCall);
    double n, serial;
    // Both arguments are read before Null is considered, so a bad date raises its error even when
    // the number is Null.
    const Got gn = numberOf(ctx, argv[1], &n);
    if (gn == Got::Failed)
        return;
    const Got gd = dateOf(ctx, argv[2], &serial);
    if (gd == Got::Failed)
        return;
    if (gn == Got::Missing || gd == Got::Missing)
        return sqlite3_result_null(ctx);
    const QDateTime dt = fromSerialDate(serial);
    // The count is rounded half to even before it is used: adding 1.5 days adds 2, and adding 0.5
    // adds none.
    const qint64 k = qint64(roundHalfEven(n));
    switch (interval) {
    case Interval::Year:
        return resultDate(ctx, dt.addYears(int(k)));
    case Interval::Quarter:
        return resultDate(ctx, dt.addMonths(int(k * 3)));
    case Interval::Month:
        // Qt moves a day that the target month lacks back to that month's last day: 31 January
        // plus one month gives 28 or 29 February. The same holds for years and quarters.
        return resultDate(ctx, dt.addMonths(int(k)));
    // For adding, these three intervals all mean calendar days; "w" does not skip weekends.
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday:
        return resultDate(ctx, dt.addDays(k));
    case Interval::Week:
        return resultDate(ctx, dt.addDays(k * 7));
    case Interval::Hour:
        return resultDate(ctx, dt.addSecs(k * 3600));
    case Interval::Minute:
        return resultDate(ctx, dt.addSecs(k * 60));
    case Interval::Second:
        return resultDate(ctx, dt.addSecs(k));
    case Interval::Invalid:
        break;
    }
}

// The first day of the week: 1 Sunday (the default) .. 7 Saturday; 0 counts as Sunday.
int firstDayOf(sqlite3_context *ctx, int argc, sqlite3_value **argv, int index, bool *ok)
{
    *ok = true;
    // The argument is optional: bx_datepart and bx_datediff are registered with an open argument
    // count, so argc must be tested before argv is indexed.
    if (argc <= index || isNull(argv[index]))
        return 1;
    const sqlite3_int64 day = sqlite3_value_int64(argv[index]);
    // After a failure the returned number is meaningless; callers test *ok and return, as the
    // error is already set.
    if (day < 0 || day > 7) {
        fail(ctx, errors::InvalidProcedureCall);
        *ok = false;
    }
    return day == 0 ? 1 : int(day);
}

int weekdayFrom(const QDate &date, int firstDay)
{
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 1 and Saturday into 7.
    const int sunday1 = date.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    // Turns the week so that firstDay becomes 1. With firstDay 2 (Monday), a Monday gives (2 - 2 +
    // 7) % 7 + 1 = 1 and a Sunday gives (1 - 2 + 7) % 7 + 1 = 7.
    return (sunday1 - firstDay + 7) % 7 + 1;
}

// Days since a fixed Sunday-based origin, counted in weeks that begin on firstDay.
qint64 weekNumber(const QDate &date, int firstDay)
{
    // Goes back to the first day of the date's week and divides by 7, so days of one week share a
    // number and the next week is one higher. With Sunday first, Monday 1 January 2024 is day
    // 45292, its week starts at 45291, giving 6470; Sunday 7 January is day 45298, giving 6471.
    // Only differences between two results mean anything.
    const qint64 day = QDate(1899, 12, 30).daysTo(date);
    // The division rounds down, not towards zero; otherwise the weeks on either side of the origin
    // would both get number 0.
    return qint64(std::floor(double(day - (weekdayFrom(date, firstDay) - 1)) / 7.0));
}

void datePartFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Interval interval = intervalOf(argv[0]);
    if (interval == Interval::Invalid)
        return fail(ctx, errors::InvalidProcedureCall);
    bool ok = true;
    // Read for all intervals, so a first day outside 0 to 7 raises an error even when the interval
    // makes no use of it.
    const int firstDay = firstDayOf(ctx, argc, argv, 2, &ok);
    if (!ok)
        return;
    double serial;
    const Got got = dateOf(ctx, argv[1], &serial);
    if (got == Got::Missing)
        return sqlite3_result_null(ctx);
    if (got == Got::Failed)
        return;
    const QDateTime dt = fromSerialDate(serial);
    const QDate d = dt.date();
    const QTime t = dt.time();
    int part = 0;
    switch (interval) {
    case Interval::Year: part = d.year(); break;
    // Months 1 to 3 give 1, 4 to 6 give 2 and so on: for May, (5 - 1) / 3 + 1 = 2.
    case Interval::Quarter: part = (d.month() - 1) / 3 + 1; break;
    case Interval::Month: part = d.month(); break;
    case Interval::DayOfYear: part = d.dayOfYear(); break;
    case Interval::Day: part = d.day(); break;
    case Interval::Weekday: part = weekdayFrom(d, firstDay); break;
    case Interval::Week:
        // Week 1 is the week that holds 1 January, however short it is. For 7 January 2024 with
        // Sunday first this is 6471 - 6470 + 1 = 2; with Monday first both dates fall in the same
        // week and the result is 1.
        part = int(weekNumber(d, firstDay) - weekNumber(QDate(d.year(), 1, 1), firstDay) + 1);
        break;
    case Interval::Hour: part = t.hour(); break;
    case Interval::Minute: part = t.minute(); break;
    case Interval::Second: part = t.second(); break;
    case Interval::Invalid: break;
    }
    sqlite3_result_int(ctx, part);
}

// DateDiff counts the interval's boundaries crossed from the first date to the second.
void dateDiffFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Interval interval = intervalOf(argv[0]);
    if (interval == Interval::Invalid)
        return fail(ctx, errors::InvalidProcedureCall);
    bool ok = true;
    const int firstDay = firstDayOf(ctx, argc, argv, 3, &ok);
    if (!ok)
        return;
    double s1, s2;
    // Each date is checked for failure before either is checked for Null, so an unreadable date is
    // reported even beside a Null.
    const Got g1 = dateOf(ctx, argv[1], &s1);
    if (g1 == Got::Failed)
        return;
    const Got g2 = dateOf(ctx, argv[2], &s2);
    if (g2 == Got::Failed)
        return;
    if (g1 == Got::Missing || g2 == Got::Missing)
        return sqlite3_result_null(ctx);
    const QDateTime a = fromSerialDate(s1), b = fromSerialDate(s2);
    // Calendar days only; the times play no part, so 23:59 to 00:01 the next day counts as 1.
    // Results are negative when the second date is the earlier one.
    const qint64 days = a.date().daysTo(b.date());
    // Each time is cut to whole seconds before the subtraction, so fractions of a second do not
    // shift the count.
    const qint64 seconds = qint64(days) * 86400 + (b.time().msecsSinceStartOfDay() / 1000)
        - (a.time().msecsSinceStartOfDay() / 1000);
    qint64 diff = 0;
    switch (interval) {
    // Only the year numbers count: 31 December to 1 January gives 1, though a single day has
    // passed.
    case Interval::Year: diff = b.date().year() - a.date().year(); break;
    case Interval::Quarter:
        // Numbers the quarters in one unbroken row so that a change of year needs no special case:
        // November 2023 is 2023 * 4 + 3 = 8095 and January 2024 is 8096, a difference of 1.
        diff = (b.date().year() * 4 + (b.date().month() - 1) / 3) - (a.date().year() * 4 + (a.date().month() - 1) / 3);
        break;
    case Interval::Month:
        diff = (b.date().year() * 12 + b.date().month()) - (a.date().year() * 12 + a.date().month());
        break;
    case Interval::DayOfYear:
    case Interval::Day: diff = days; break;
    // "w" counts full spans of seven days, while "ww" counts week starts crossed: from a Saturday
    // to the next day "w" gives 0 and "ww", with Sunday first, gives 1.
    case Interval::Weekday: diff = days / 7; break;
    case Interval::Week: diff = weekNumber(b.date(), firstDay) - weekNumber(a.date(), firstDay); break;
    case Interval::Hour:
        // Minutes are left out on purpose of the rule above: 10:59 to 11:00 crosses one hour
        // boundary and gives 1.
        diff = days * 24 + b.time().hour() - a.time().hour();
        break;
    case Interval::Minute:
        diff = days * 1440 + (b.time().hour() * 60 + b.time().minute()) - (a.time().hour() * 60 + a.time().minute());
        break;
    case Interval::Second: diff = seconds; break;
    case Interval::Invalid: break;
    }
    sqlite3_result_int64(ctx, diff);
}

// The date part and the time part of a serial (Date() and Time() of NOW).
void dateOnlyFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Cuts towards zero, to agree with timeOnlyFunction(): -1.25 splits into day -1 and time 0.25,
    // where rounding down would give -2 and 0.75.
    sqlite3_result_double(ctx, std::trunc(sqlite3_value_double(argv[0])));
}

void timeOnlyFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const double serial = sqlite3_value_double(argv[0]);
    // The sign is dropped because the fraction of a negative serial is negative, while a time of
    // day is not.
    sqlite3_result_double(ctx, std::fabs(serial - std::trunc(serial)));
}

// --- Format, IsNumeric, IsDate ---

// bx_format(value, format, kind): kind 'd' for a date value, 'b' for Yes/No.
void formatFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (isNull(v))
        return sqlite3_result_null(ctx);
    // A Null format is passed on as an empty one and does not make the result Null; only a Null
    // value does that.
    const QString format = isNull(argv[1]) ? QString() : textOf(argv[1]);
    // Text goes to its own formatter whatever the kind says; the kind matters for numbers only.
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return resultText(ctx, formatText(textOf(v), format));
    if (sqlite3_value_type(v) != SQLITE_INTEGER && sqlite3_value_type(v) != SQLITE_FLOAT)
        return fail(ctx, errors::TypeMismatch);
    resultText(ctx, formatValue(sqlite3_value_double(v), kindIsDate(argv[2]), format));
}

void isNumericFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Null and blobs keep this false, so the answer is 0 and not Null, and a text that does not
    // parse raises no error.
    bool numeric = false;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        numeric = true;
        break;
    case SQLITE_TEXT:
        numeric = parseNumberText(textOf(argv[0])).has_value();
        break;
    default:
        break;
    }
    sqlite3_result_int(ctx, numeric ? -1 : 0);
}

void isDateFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Only text is tested as a date: a number gives 0, even one that could serve as a serial date,
    // and so does Null.
    const bool date = sqlite3_value_type(argv[0]) == SQLITE_TEXT && parseDateText(textOf(argv[0])).has_value();
    sqlite3_result_int(ctx, date ? -1 : 0);
}

// bx_raise(number, text): fails the statement with that engine error (the checks of a rebuild).
void raiseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int number = sqlite3_value_int(argv[0]);
    const QString detail = argc > 1 ? textOf(argv[1]) : QString();
    // The number is put into the message itself, in the form "bx3464: ...", followed by the
    // description made from the number and the detail. The detail is empty when the function is
    // called with one argument.
    const QByteArray text = "bx" + QByteArray::number(number) + ": "
        + errors::make(number, detail).description.toUtf8();
    sqlite3_result_error(ctx, text.constData(), int(text.size()));
}

// --- Sum of money: exact, in units of 1/10,000 ---

struct CurrencySum
{
    // The running total in whole units, so 0.1 added three times is 1000 + 1000 + 1000 = 3000
    // units, exactly 0.3, where doubles would drift. SQLite hands out this struct as zeroed memory
    // and runs no constructor, so all zero must remain a valid starting state.
    std::int64_t units;
    // Set once a row has been added; it separates a sum of 0 from a group with no values, which
    // gives Null.
    bool any;
    // Set together with an error, so that later rows are ignored.
    bool failed;
};

void currencySumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The first call for a group allocates the struct and later calls return the same one; a null
    // pointer means that memory ran out.
    auto *sum = static_cast<CurrencySum *>(sqlite3_aggregate_context(ctx, sizeof(CurrencySum)));
    if (!sum || sum->failed)
        return;
    sqlite3_value *v = argv[0];
    std::optional<Currency> money;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        // Null rows are skipped and leave the any flag alone.
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        money = Currency::fromDoubleChecked(sqlite3_value_double(v));
        break;
    case SQLITE_TEXT: {
        Currency parsed;
        if (Currency::fromString(textOf(v), &parsed))
            money = parsed;
        else {
            sum->failed = true;
            return fail(ctx, errors::TypeMismatch);
        }
        break;
    }
    default:
        sum->failed = true;
        return fail(ctx, errors::TypeMismatch);
    }
    std::int64_t total;
    // The sum goes into total first, so the stored units are never replaced by an overflowed
    // value. An amount too large for Currency ends in the same error as a total that is too large.
    if (!money || __builtin_add_overflow(sum->units, money->units(), &total)) {
        sum->failed = true;
        return fail(ctx, errors::NumericOverflow);
    }
    sum->units = total;
    sum->any = true;
}

void currencySumFinal(sqlite3_context *ctx)
{
    // Size 0 asks for the existing struct without creating one, so a group whose step never ran
    // yields a null pointer and the sum is Null.
    auto *sum = static_cast<CurrencySum *>(sqlite3_aggregate_context(ctx, 0));
    if (!sum || !sum->any || sum->failed)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, Currency::fromUnits(sum->units).toDouble());
}

// --- the text collation ---

bool isAscii(const unsigned char *p, int n)
{
    // In UTF-8 every byte of a character beyond ASCII has its high bit set, so one such byte is
    // enough to decide.
    for (int i = 0; i < n; ++i) {
        if (p[i] & 0x80)
            return false;
    }
    return true;
}

// Letters that carry their mark inside them (a stroke, a ligature), which no
// decomposition separates: what they sort as (case-folded).
const char16_t *plainLetters(QChar c)
{
    // Expects case-folded input, which is why only small letters are listed; nullptr means that
    // the letter stands for itself.
    switch (c.unicode()) {
    case u'\u00f8': return u"o";    // ø
    case u'\u00e6': return u"ae";   // æ
    case u'\u0153': return u"oe";   // œ
    case u'\u00df': return u"ss";   // ß
    case u'\u0111': return u"d";    // đ
    case u'\u00f0': return u"d";    // ð
    case u'\u0142': return u"l";    // ł
    case u'\u0127': return u"h";    // ħ
    case u'\u0167': return u"t";    // ŧ
    case u'\u00fe': return u"th";   // þ
    case u'\u0131': return u"i";    // ı
    default: return nullptr;
    }
}

// The letters without their accents, for the first comparison.
QString baseLetters(const QString &folded)
{
    // Form D splits "é" into "e" and a separate accent mark, which the loop then drops. A letter
    // such as "ø" does not split and is replaced from plainLetters().
    const QString decomposed = folded.normalized(QString::NormalizationForm_D);
    QString base;
    base.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        if (const char16_t *plain = plainLetters(c))
            base += QString::fromUtf16(plain);
        else
            base += c;
    }
    return base;
}

// Without regard to case, in every script: equal when the case-folded texts
// are equal; ordered by the letters without accents first ("e" < "é" < "f"),
// then by the accents. Fixed rules, the same on every machine.
int collate(void *, int n1, const void *v1, int n2, const void *v2)
{
    // SQLite passes lengths and no closing zero, so the text must not be read past n1 and n2.
    const auto *p1 = static_cast<const unsigned char *>(v1);
    const auto *p2 = static_cast<const unsigned char *>(v2);
    // Plain ASCII is compared without building any QString. Both paths must order ASCII text
    // alike, because a sort or an index mixes the two; a change to one needs the same change in
    // the other.
    if (isAscii(p1, n1) && isAscii(p2, n2)) {
        const int n = std::min(n1, n2);
        for (int i = 0; i < n; ++i) {
            int a = p1[i], b = p2[i];
            if (a >= 'A' && a <= 'Z')
                a += 32;
            if (b >= 'A' && b <= 'Z')
                b += 32;
            if (a != b)
                return a < b ? -1 : 1;
        }
        // When one text is the beginning of the other, the shorter comes first: "ab" before "abc".
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    }
    // Composing first makes "é" as one character equal to "e" followed by an accent mark.
    const QString a = QString::fromUtf8(reinterpret_cast<const char *>(p1), n1)
                          .normalized(QString::NormalizationForm_C)
                          .toCaseFolded();
    const QString b = QString::fromUtf8(reinterpret_cast<const char *>(p2), n2)
                          .normalized(QString::NormalizationForm_C)
                          .toCaseFolded();
    if (a == b)
        return 0;
    // Accents only decide when the base letters tie: "côte" sorts before "cotf", since "cote" is
    // less than "cotf".
    const int primary = baseLetters(a).compare(baseLetters(b));
    if (primary != 0)
        return primary < 0 ? -1 : 1;
    // The texts are known to differ here, so the result is never 0, and a unique index keeps "e"
    // and "é" apart.
    return a.compare(b) < 0 ? -1 : 1;
}

struct FunctionEntry
{
    const char *name;
    // The argument count SQLite accepts; -1 accepts any count. One name may appear with several
    // counts, as bx_mid does with 2 and 3.
    int argc;
    void (*function)(sqlite3_context *, int, sqlite3_value **);
};

} // namespace

// SQLite keeps functions and collations per connection, so this must run on a connection before
// any statement that uses them.
void registerDialect(sqlite3 *db)
{
    registerValueTypes();
    // Stored indexes keep the order collate() gave when they were written; after a change to its
    // rules they have to be rebuilt, or lookups will miss rows.
    sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, &collate, nullptr);
    static const FunctionEntry functions[] = {
        {"bx_concat", -1, &concatFunction},   {"bx_add", 2, &addFunction},
        {"bx_div", 2, &divideFunction},       {"bx_intdiv", 2, &intDivideFunction},
        {"bx_mod", 2, &modFunction},          {"bx_pow", 2, &powerFunction},
        {"bx_like", 2, &likeFunction},        {"bx_cdate", 1, &cdateFunction},
        {"bx_todate", 1, &cdateFunction},     {"bx_cdbl", 1, &cdblFunction},
        {"bx_todbl", 1, &cdblFunction},       {"bx_csng", 1, &csngFunction},
        {"bx_cint", 1, &cintFunction},        {"bx_clng", 1, &clngFunction},
        {"bx_cbyte", 1, &cbyteFunction},      {"bx_toint", 1, &toIntFunction},
        {"bx_ccur", 1, &currencyFunction},    {"bx_curround", 1, &currencyFunction},
        {"bx_cbool", 1, &cboolFunction},      {"bx_tobool", 1, &toBoolFunction},
        {"bx_cstr", 1, &cstrFunction},        {"bx_cstr", 2, &cstrFunction},
        {"bx_left", 2, &leftFunction},        {"bx_right", 2, &rightFunction},
        {"bx_mid", 2, &midFunction},          {"bx_mid", 3, &midFunction},
        {"bx_ucase", 1, &upperFunction},      {"bx_lcase", 1, &lowerFunction},
        {"bx_dateadd", 3, &dateAddFunction},  {"bx_datediff", -1, &dateDiffFunction},
        {"bx_datepart", -1, &datePartFunction}, {"bx_dateonly", 1, &dateOnlyFunction},
        {"bx_timeonly", 1, &timeOnlyFunction}, {"bx_format", 3, &formatFunction},
        {"bx_isnumeric", 1, &isNumericFunction}, {"bx_isdate", 1, &isDateFunction},
    };
    // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite
    // compute a constant call once and accept the function in an index; a function that reads the
    // clock or other state must not get this flag. SQLITE_INNOCUOUS lets views, triggers and table
    // definitions call it even when the schema is not trusted.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const FunctionEntry &f : functions)
        sqlite3_create_function_v2(db, f.name, f.argc, flags, nullptr, f.function, nullptr, nullptr, nullptr);
    // An aggregate has no plain function: that place stays null, and the step and final callbacks
    // are given in its stead.
    sqlite3_create_function_v2(db, "bx_cursum", 1, flags, nullptr, nullptr, &currencySumStep, &currencySumFinal,
                               nullptr);
    // Not deterministic: SQLite would otherwise evaluate it once, before any row is seen.
    for (int argc : {1, 2})
        sqlite3_create_function_v2(db, "bx_raise", argc, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, &raiseFunction,
                                   nullptr, nullptr, nullptr);
    // Every name the dialect emits is quoted; a quoted name must never turn into a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

} // namespace bx::sql
