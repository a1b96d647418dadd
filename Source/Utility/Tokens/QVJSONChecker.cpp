#include "Utility/Tokens/QVJSONChecker.h"

#include <array>
#include <cstdint>
#include <vector>

namespace
{

// Character classes of the ASCII bytes; every byte of 128 and above is Etc (so accepted only
// inside strings).
enum Class : int8_t
{
    Space,
    White,
    LCurly,
    RCurly,
    LSquare,
    RSquare,
    Colon,
    Comma,
    Quote,
    Backslash,
    Slash,
    Plus,
    Minus,
    Point,
    Zero,
    Digit,
    LowA,
    LowB,
    LowC,
    LowD,
    LowE,
    LowF,
    LowL,
    LowN,
    LowR,
    LowS,
    LowT,
    LowU,
    UpperABCDF,
    UpperE,
    Etc,
    ClassCount,
    Invalid = -1,
};

enum State : int8_t
{
    GO, // start
    OK, // a complete value
    OB, // object, before the first key
    KE, // object, before a later key
    CO, // colon
    VA, // value
    AR, // array, before the first element
    ST, // string
    ES, // escape
    U1,
    U2,
    U3,
    U4, // \u and its four hex digits
    MI, // minus
    ZE, // zero
    IN, // integer
    FR, // point, a digit must follow
    FS, // fraction digits
    E1, // e
    E2, // e and sign
    E3, // exponent digits
    T1,
    T2,
    T3, // true
    F1,
    F2,
    F3,
    F4, // false
    N1,
    N2,
    N3, // null
    StateCount,
};

// Negative transitions are the stack actions; Reject ends the run.
enum Action : int8_t
{
    Reject = -1,
    ColonAction = -2,
    CommaAction = -3,
    QuoteAction = -4,
    OpenArray = -5,
    OpenObject = -6,
    CloseArray = -7,
    CloseObject = -8,
    CloseEmptyObject = -9,
};

enum Mode : int8_t
{
    Done,
    Key,
    Object,
    Array,
};

constexpr std::array<int8_t, 128> MakeClasses()
{
    std::array<int8_t, 128> classes{};
    for (auto& c : classes)
        c = Etc;
    for (int i = 0; i < 32; ++i)
        classes[size_t(i)] = Invalid;
    classes['\t'] = White;
    classes['\n'] = White;
    classes['\r'] = White;
    classes[' '] = Space;
    classes['"'] = Quote;
    classes['+'] = Plus;
    classes[','] = Comma;
    classes['-'] = Minus;
    classes['.'] = Point;
    classes['/'] = Slash;
    classes['0'] = Zero;
    for (char d = '1'; d <= '9'; ++d)
        classes[size_t(d)] = Digit;
    classes[':'] = Colon;
    for (char u : {'A', 'B', 'C', 'D', 'F'})
        classes[size_t(u)] = UpperABCDF;
    classes['E'] = UpperE;
    classes['['] = LSquare;
    classes['\\'] = Backslash;
    classes[']'] = RSquare;
    classes['a'] = LowA;
    classes['b'] = LowB;
    classes['c'] = LowC;
    classes['d'] = LowD;
    classes['e'] = LowE;
    classes['f'] = LowF;
    classes['l'] = LowL;
    classes['n'] = LowN;
    classes['r'] = LowR;
    classes['s'] = LowS;
    classes['t'] = LowT;
    classes['u'] = LowU;
    classes['{'] = LCurly;
    classes['}'] = RCurly;
    return classes;
}

using Table = std::array<std::array<int8_t, ClassCount>, StateCount>;

// The transition table, written as the rules of each state rather than 961 literal cells.
constexpr Table MakeTable()
{
    Table t{};
    for (auto& row : t)
        for (auto& cell : row)
            cell = Reject;
    auto blanks = [&t](State s, int8_t to)
    {
        t[s][Space] = to;
        t[s][White] = to;
    };
    auto digits = [&t](State s, int8_t to)
    {
        t[s][Zero] = to;
        t[s][Digit] = to;
    };
    auto hex = [&t](State s, int8_t to)
    {
        for (Class c : {Zero, Digit, LowA, LowB, LowC, LowD, LowE, LowF, UpperABCDF, UpperE})
            t[s][c] = to;
    };
    // After a complete value: more blanks, or what may follow a value.
    auto afterValue = [&t, &blanks](State s)
    {
        blanks(s, OK);
        t[s][RCurly] = CloseObject;
        t[s][RSquare] = CloseArray;
        t[s][Comma] = CommaAction;
    };
    auto valueStart = [&t, &blanks, &digits](State s)
    {
        blanks(s, s);
        t[s][LCurly] = OpenObject;
        t[s][LSquare] = OpenArray;
        t[s][Quote] = ST;
        t[s][Minus] = MI;
        t[s][Zero] = ZE;
        t[s][Digit] = IN;
        t[s][LowF] = F1;
        t[s][LowN] = N1;
        t[s][LowT] = T1;
    };

    blanks(GO, GO);
    t[GO][LCurly] = OpenObject;
    t[GO][LSquare] = OpenArray;

    afterValue(OK);

    blanks(OB, OB);
    t[OB][RCurly] = CloseEmptyObject;
    t[OB][Quote] = ST;

    blanks(KE, KE);
    t[KE][Quote] = ST;

    blanks(CO, CO);
    t[CO][Colon] = ColonAction;

    valueStart(VA);
    valueStart(AR);
    t[AR][RSquare] = CloseArray;

    for (auto& cell : t[ST])
        cell = ST;
    t[ST][White] = Reject;
    t[ST][Quote] = QuoteAction;
    t[ST][Backslash] = ES;

    for (Class c : {Quote, Backslash, Slash, LowB, LowF, LowN, LowR, LowT})
        t[ES][c] = ST;
    t[ES][LowU] = U1;
    hex(U1, U2);
    hex(U2, U3);
    hex(U3, U4);
    hex(U4, ST);

    t[MI][Zero] = ZE;
    t[MI][Digit] = IN;

    afterValue(ZE);
    t[ZE][Point] = FR;
    t[ZE][LowE] = E1;
    t[ZE][UpperE] = E1;

    afterValue(IN);
    digits(IN, IN);
    t[IN][Point] = FR;
    t[IN][LowE] = E1;
    t[IN][UpperE] = E1;

    digits(FR, FS);

    afterValue(FS);
    digits(FS, FS);
    t[FS][LowE] = E1;
    t[FS][UpperE] = E1;

    t[E1][Plus] = E2;
    t[E1][Minus] = E2;
    digits(E1, E3);
    digits(E2, E3);
    afterValue(E3);
    digits(E3, E3);

    t[T1][LowR] = T2;
    t[T2][LowU] = T3;
    t[T3][LowE] = OK;
    t[F1][LowA] = F2;
    t[F2][LowL] = F3;
    t[F3][LowS] = F4;
    t[F4][LowE] = OK;
    t[N1][LowU] = N2;
    t[N2][LowL] = N3;
    t[N3][LowL] = OK;
    return t;
}

constexpr std::array<int8_t, 128> kClasses = MakeClasses();
constexpr Table kTable = MakeTable();

class Automaton
{
public:
    Automaton() { mStack.push_back(Done); }

    bool Feed(uint8_t byte)
    {
        const int8_t cls = byte >= 128 ? int8_t(Etc) : kClasses[byte];
        if (cls == Invalid)
            return false;
        const int8_t next = kTable[mState][cls];
        if (next >= 0)
        {
            mState = State(next);
            return true;
        }
        switch (Action(next))
        {
        case CloseEmptyObject:
            return Pop(Key, OK);
        case CloseObject:
            return Pop(Object, OK);
        case CloseArray:
            return Pop(Array, OK);
        case OpenObject:
            return Push(Key, OB);
        case OpenArray:
            return Push(Array, AR);
        case QuoteAction:
            switch (mStack.back())
            {
            case Key:
                mState = CO;
                return true;
            case Array:
            case Object:
                mState = OK;
                return true;
            default:
                return false;
            }
        case CommaAction:
            switch (mStack.back())
            {
            case Object:
                mStack.back() = Key;
                mState = KE;
                return true;
            case Array:
                mState = VA;
                return true;
            default:
                return false;
            }
        case ColonAction:
            if (mStack.back() != Key)
                return false;
            mStack.back() = Object;
            mState = VA;
            return true;
        default:
            return false;
        }
    }

    bool Finished() const { return mState == OK && mStack.size() == 1 && mStack.back() == Done; }

private:
    bool Push(Mode mode, State state)
    {
        if (mStack.size() >= size_t(QVJSONChecker::kMaxOpenContainers) + 1)
            return false;
        mStack.push_back(mode);
        mState = state;
        return true;
    }
    bool Pop(Mode mode, State state)
    {
        if (mStack.back() != mode)
            return false;
        mStack.pop_back();
        mState = state;
        return true;
    }

    State mState = GO;
    std::vector<Mode> mStack;
};

} // namespace

bool QVJSONChecker::AcceptsBytes(const char* bytes, qsizetype length)
{
    Automaton automaton;
    for (qsizetype i = 0; i < length; ++i)
        if (!automaton.Feed(uint8_t(bytes[i])))
            return false;
    return automaton.Finished();
}

bool QVJSONChecker::LooksLikeJSON(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first != u'[' && first != u'{')
        return false;
    qsizetype last = text.size() - 1;
    while (last > 0 && text.at(last).isSpace())
        --last;
    if (text.at(last) != (first == u'[' ? u']' : u'}'))
        return false;
    const QByteArray utf8 = text.toUtf8();
    return AcceptsBytes(utf8.constData(), utf8.size());
}
