#include "Utility/Tokens/CalculationEngine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <unordered_map>

#include <sys/random.h>

#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <unicode/calendar.h>
#include <unicode/uchar.h>

#include "Defines/QVVariables.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Text/FilterText.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CheckedInteger.h"
#include "Utility/Tokens/DateCalculations.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr double kPi = 3.141592653589793;
// 2^-23: the smallest divisor, and the tolerance of equality and of a true condition.
constexpr double kEpsilon = 1.1920928955078125e-7;
constexpr double kRelativeEpsilon = 2.220446049250313e-14;

enum class Sym : uint8_t
{
    End,
    Number,
    Variable,
    Function,
    Word,
    Open,
    Close,
    Comma,
    Colon,
    Question,
    OpenSquare,
    CloseSquare,
    Plus,
    Minus,
    Times,
    Divide,
    Power,
    Modulo,
    IntegerDivide,
    Percent,
    Degrees,
    Factorial,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    ShiftLeft,
    ShiftRight,
    And,
    Or,
    Xor,
    Pi,
    SquareRoot,
};

enum class Op : uint8_t
{
    Const,
    CheckVariable, // the read made when the name is first met: missing or empty is an error
    Variable,
    VariableIndex,
    VariableCoordinate,
    Negate,
    SquareRoot,
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Modulo,
    IntegerDivide,
    ShiftLeft,
    ShiftRight,
    And,
    Or,
    Xor,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Degrees,
    Percent,
    Factorial,
    Select,
    // A function: `coordinate` is the argument count, `name` the SymSpecial, `number` the index
    // of the raw text of a token-text function.
    Function,
    // A screen argument written as a name: the screen word the variable holds, else the
    // variable's value as a screen index.
    ScreenName,
    // A geometric function: `name` the SymSpecial, `coordinate` the coordinate or colour word
    // with the argument flags above bit 4, `number` the position of the opening bracket.
    World,
    EndValue,
    SyntaxError,
};

// Which arguments of a geometric function are on the stack, lowest first.
constexpr int kWorldLead = 1;     // a screen, window index or button
constexpr int kWorldFraction = 2; // the fraction after a coordinate word

int WorldArgumentCount(SymSpecial function, int flags)
{
    if (function == SymSpecial::SS_Pixel)
        return 2;
    return ((flags & kWorldLead) ? 1 : 0) + ((flags & kWorldFraction) ? 1 : 0);
}

enum class Coordinate : uint8_t
{
    X,
    Y,
    Width,
    Height,
    Right,
    Bottom,
    MidX,
    MidY,
    Fuzz,
    Index,
};

enum class Colour : uint8_t
{
    Red,
    Green,
    Blue,
    Hue,
    Saturation,
    Brightness,
    White,
    Cyan,
    Magenta,
    Yellow,
    Black,
};

struct Instruction
{
    Op op;
    uint8_t coordinate = 0;
    uint32_t name = 0;
    uint64_t position = 0;
    double number = 0;
};

bool IsAsciiUpperOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

enum class FormInCalculationEngine : uint8_t
{
    Primary,
    EmptyBrackets,
    OptionalValue,
    Rounding,
    Pair,
    Rand,
    Random,
    DateParts,
    TokenText,
    WorldValue,
    WorldForm,
};

struct FunctionName
{
    std::u16string_view name;
    SymSpecial function;
};

constexpr FunctionName kFunctionNames[] = {
#define QV_FUNCTION(name, member, form) {u"" name, SymSpecial::member},
#define QV_FUNCTION_ALIAS(name, member) {u"" name, SymSpecial::member},
#include "Utility/Tokens/CalculationFunctions.def"
#undef QV_FUNCTION
#undef QV_FUNCTION_ALIAS
};
static_assert(std::size(kFunctionNames) == 115, "the function-name table lists 115 names");

constexpr FormInCalculationEngine kForms[] = {
#define QV_FUNCTION(name, member, form) FormInCalculationEngine::form,
#define QV_FUNCTION_ALIAS(name, member)
#include "Utility/Tokens/CalculationFunctions.def"
#undef QV_FUNCTION
#undef QV_FUNCTION_ALIAS
};

FormInCalculationEngine FormOf(SymSpecial function)
{
    return kForms[size_t(function)];
}

// A name listed here is never a variable.
const std::unordered_map<std::u16string_view, SymSpecial>& FunctionNames()
{
    static const std::unordered_map<std::u16string_view, SymSpecial> names = []
    {
        std::unordered_map<std::u16string_view, SymSpecial> map;
        for (const FunctionName& entry : kFunctionNames)
            map.emplace(entry.name, entry.function);
        return map;
    }();
    return names;
}

std::optional<SymSpecial> FunctionFor(std::u16string_view name)
{
    const auto& names = FunctionNames();
    const auto found = names.find(name);
    if (found == names.end())
        return std::nullopt;
    return found->second;
}

struct OperatorWord
{
    std::u16string_view word;
    Sym sym;
};
constexpr OperatorWord kOperatorWords[] = {
    {u"MOD", Sym::Modulo},      {u"DIV", Sym::IntegerDivide}, {u"PI", Sym::Pi},
    {u"SQRT", Sym::SquareRoot}, {u"XOR", Sym::Xor},           {u"OR", Sym::Or},
    {u"AND", Sym::And},
};

std::optional<Sym> OperatorWordSymbol(std::u16string_view name)
{
    for (const OperatorWord& entry : kOperatorWords)
        if (entry.word == name)
            return entry.sym;
    return std::nullopt;
}

bool IsReservedName(std::u16string_view name)
{
    for (const char16_t c : name)
        if (!IsAsciiUpperOrDigit(c))
            return false;
    return OperatorWordSymbol(name) || FunctionNames().count(name) != 0;
}

bool IsNameStart(char16_t c)
{
    if (c < 0x80)
        return unsigned((c | 0x20) - 'a') < 26;
    return !QChar::isSurrogate(c) && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool IsNameInterior(char16_t c)
{
    if (c < 0x80)
        return unsigned((c | 0x20) - 'a') < 26 || unsigned(c - '0') < 10 || c == u'_' || c == u' ';
    return !QChar::isSurrogate(c) && u_hasBinaryProperty(UChar32(c), UCHAR_POSIX_ALNUM);
}

bool IsSign(QChar c)
{
    return c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u'\u2212';
}

} // namespace

// MARK: - The compiled form

struct CalculationEngine::Program
{
    std::vector<Instruction> code;
    std::vector<QString> names;
    // The raw texts of the token-text function arguments.
    std::vector<QString> texts;
    size_t stackSize = 0;
};

namespace
{

using Program = CalculationEngine::Program;

// Reads the text once, left to right, and writes the instructions in the order in which the
// values are needed. The levels mirror the precedence table, loosest first.
class Compiler
{
public:
    Compiler(const QString& text, Program& program)
        : mText(reinterpret_cast<const char16_t*>(text.constData())), mLength(text.size()), mProgram(program)
    {
    }

    void Compile()
    {
        GetSymbol();
        // A calculation with nothing in it fails at its start, not after its blanks.
        if (mSym == Sym::End)
        {
            SyntaxError(0);
            return;
        }
        Eval80();
        while (mSym == Sym::Comma)
        {
            Emit({Op::EndValue});
            GetSymbol();
            Eval80();
        }
        Emit({Op::EndValue});
        if (mSym != Sym::End)
            SyntaxError(mSymStart);
        FinishStack();
    }

private:
    // MARK: Characters and symbols

    // -1 at the end of the text and, once a syntax error is recorded, for every further read.
    int Current() const { return (mFailed || mPosition >= mLength) ? -1 : mText[mPosition]; }
    int Peek(qsizetype offset) const
    {
        const qsizetype at = mPosition + offset;
        return (mFailed || at >= mLength) ? -1 : mText[at];
    }

    void GetSymbol(bool keyword = false)
    {
        for (int c = Current(); c >= 0 && c < 0x21; c = Current())
            ++mPosition;
        const int c = Current();
        mSymStart = c < 0 ? uint64_t(mLength) : uint64_t(mPosition);
        if (c < 0)
        {
            mSym = Sym::End;
            return;
        }
        if (c == u'$' || c == u'.' || (c >= u'0' && c <= u'9'))
            return ReadNumber();
        if (c == u'"' || c == u'\'')
            return ReadCharacterConstant(char16_t(c));
        if (ReadOperator(char16_t(c)))
            return;
        ReadName(keyword);
    }

    void ReadNumber()
    {
        const qsizetype start = mPosition;
        for (int c = Current(); c >= 0; c = Current())
        {
            const bool ascii =
                c < 0x80 && (std::isalnum(c) || c == u'#' || c == u'$' || c == u'.' || c == u'_');
            if (!ascii)
                break;
            ++mPosition;
        }
        double value = 0;
        if (!CalculationEngine::GetStringValue(
                QStringView(reinterpret_cast<const QChar*>(mText + start), mPosition - start), value))
        {
            SyntaxError(mSymStart);
            mSym = Sym::End;
            return;
        }
        mSym = Sym::Number;
        mNumber = value;
    }

    void ReadCharacterConstant(char16_t quote)
    {
        ++mPosition;
        double value = 0;
        for (int c = Current(); c != quote; c = Current())
        {
            if (c < 0)
            {
                SyntaxError(mSymStart);
                mSym = Sym::End;
                return;
            }
            value = value * 256 + (c & 0xFF);
            ++mPosition;
        }
        ++mPosition;
        mSym = Sym::Number;
        mNumber = value;
    }

    bool ReadOperator(char16_t c)
    {
        Sym sym;
        qsizetype length = 1;
        switch (c)
        {
        case u'(':
            sym = Sym::Open;
            break;
        case u')':
            sym = Sym::Close;
            break;
        case u',':
            sym = Sym::Comma;
            break;
        case u':':
            sym = Sym::Colon;
            break;
        case u'?':
            sym = Sym::Question;
            break;
        case u'[':
            sym = Sym::OpenSquare;
            break;
        case u']':
            sym = Sym::CloseSquare;
            break;
        case u'+':
            sym = Sym::Plus;
            break;
        case u'-':
        case u'\u2013':
        case u'\u2014':
        case u'\u2212':
            sym = Sym::Minus;
            break;
        case u'*':
            sym = Peek(1) == u'*' ? (length = 2, Sym::Power) : Sym::Times;
            break;
        case u'/':
        case u'\u00F7':
            sym = Sym::Divide;
            break;
        case u'^':
            sym = Sym::Power;
            break;
        case u'\u00BF':
            sym = Sym::Modulo;
            break;
        case u'\u2A38':
            sym = Sym::IntegerDivide;
            break;
        case u'%':
            sym = Sym::Percent;
            break;
        case u'\u00B0':
            sym = Sym::Degrees;
            break;
        case u'!':
            sym = Peek(1) == u'=' ? (length = 2, Sym::NotEqual) : Sym::Factorial;
            break;
        case u'=':
            sym = Sym::Equal;
            length = Peek(1) == u'=' ? 2 : 1;
            break;
        case u'\u2260':
            sym = Sym::NotEqual;
            break;
        case u'<':
        {
            const int next = Peek(1);
            sym = next == u'<'   ? Sym::ShiftLeft
                  : next == u'>' ? Sym::NotEqual
                  : next == u'=' ? Sym::LessEqual
                                 : Sym::Less;
            length = sym == Sym::Less ? 1 : 2;
            break;
        }
        case u'>':
        {
            const int next = Peek(1);
            sym = next == u'>' ? Sym::ShiftRight : next == u'=' ? Sym::GreaterEqual : Sym::Greater;
            length = sym == Sym::Greater ? 1 : 2;
            break;
        }
        case u'\u2264':
            sym = Sym::LessEqual;
            break;
        case u'\u2265':
            sym = Sym::GreaterEqual;
            break;
        case u'\u226A':
            sym = Sym::ShiftLeft;
            break;
        case u'\u226B':
            sym = Sym::ShiftRight;
            break;
        case u'&':
            sym = Sym::And;
            break;
        case u'|':
            sym = Sym::Or;
            break;
        case u'\u03C0':
        case u'\u03A0':
            sym = Sym::Pi;
            break;
        case u'\u221A':
            sym = Sym::SquareRoot;
            break;
        default:
            return false;
        }
        mPosition += length;
        mSym = sym;
        return true;
    }

    // Whether the text at `at` is an operator word followed by a space.
    bool OperatorWordFollows(qsizetype at) const
    {
        for (const OperatorWord& entry : kOperatorWords)
        {
            const qsizetype end = at + qsizetype(entry.word.size());
            if (end < mLength && mText[end] == u' ' &&
                std::u16string_view(mText + at, entry.word.size()) == entry.word)
                return true;
        }
        return false;
    }

    // A name grows one character at a time while it stays a valid variable name (trailing white
    // space included, as the variable store trims it), and ends before a space that follows an
    // operator word or function name, or that precedes an operator word and a space.
    void ReadName(bool keyword)
    {
        const qsizetype start = mPosition;
        if (!IsNameStart(mText[start]))
        {
            SyntaxError(mSymStart);
            mSym = Sym::End;
            return;
        }
        qsizetype end = start + 1;
        bool oddSpaceAtEnd = false; // white space other than " " after the last name character
        for (; end < mLength; ++end)
        {
            const char16_t c = mText[end];
            if (c == u' ' && (IsReservedName(std::u16string_view(mText + start, end - start)) ||
                              OperatorWordFollows(end + 1)))
                break;
            if (QChar::isSpace(c))
            {
                oddSpaceAtEnd = oddSpaceAtEnd || c != u' ';
                continue;
            }
            if (oddSpaceAtEnd || !IsNameInterior(c))
                break;
        }
        mPosition = end;
        qsizetype nameEnd = end;
        while (nameEnd > start && mText[nameEnd - 1] == u' ')
            --nameEnd;
        const std::u16string_view name(mText + start, nameEnd - start);
        mNameStart = mSymStart;
        if (const std::optional<Sym> sym = OperatorWordSymbol(name))
        {
            mSym = *sym;
            return;
        }
        if (const std::optional<SymSpecial> function = FunctionFor(name))
        {
            mSym = Sym::Function;
            mFunction = *function;
            return;
        }
        const QString text(reinterpret_cast<const QChar*>(name.data()), qsizetype(name.size()));
        if (keyword)
        {
            mSym = Sym::Word;
            mWord = text.toUpper();
            mWordText = text;
            return;
        }
        mSym = Sym::Variable;
        mVariable = AddName(text);
        Emit({Op::CheckVariable, 0, mVariable, mNameStart});
    }

    uint32_t AddName(const QString& name)
    {
        for (size_t i = 0; i < mProgram.names.size(); ++i)
            if (mProgram.names[i] == name)
                return uint32_t(i);
        mProgram.names.push_back(name);
        return uint32_t(mProgram.names.size() - 1);
    }

    // MARK: Output

    void Emit(const Instruction& instruction)
    {
        if (!mFailed)
            mProgram.code.push_back(instruction);
    }

    void SyntaxError(uint64_t position)
    {
        if (mFailed)
            return;
        mProgram.code.push_back({Op::SyntaxError, 0, 0, position});
        mFailed = true;
    }

    bool Enter()
    {
        if (++mDepth > CalculationEngine::kMaxNesting)
        {
            SyntaxError(mSymStart);
            return false;
        }
        return true;
    }
    void Leave() { --mDepth; }

    void FinishStack()
    {
        size_t depth = 0;
        size_t most = 0;
        for (const Instruction& instruction : mProgram.code)
        {
            switch (instruction.op)
            {
            case Op::Const:
            case Op::Variable:
            case Op::VariableCoordinate:
            case Op::ScreenName:
                ++depth;
                break;
            case Op::World:
                depth = depth + 1 -
                        size_t(WorldArgumentCount(SymSpecial(instruction.name), instruction.coordinate >> 4));
                break;
            case Op::CheckVariable:
            case Op::VariableIndex:
            case Op::Negate:
            case Op::SquareRoot:
            case Op::Degrees:
            case Op::Percent:
            case Op::Factorial:
            case Op::SyntaxError:
                break;
            case Op::Select:
                depth -= 2;
                break;
            case Op::Function:
                depth = depth + 1 - instruction.coordinate;
                break;
            case Op::EndValue:
                --depth;
                break;
            default:
                --depth;
                break;
            }
            most = std::max(most, depth);
        }
        mProgram.stackSize = most;
    }

    // MARK: Levels

    void Eval80()
    {
        if (mFailed)
            return;
        Eval70();
        if (mSym != Sym::Question)
            return;
        if (!Enter())
            return;
        GetSymbol();
        Eval80();
        Leave();
        if (mSym != Sym::Colon)
        {
            SyntaxError(mSymStart);
            return;
        }
        if (!Enter())
            return;
        GetSymbol();
        Eval80();
        Leave();
        Emit({Op::Select});
    }

    template <typename Next> void Binary(Next next, std::initializer_list<std::pair<Sym, Op>> operators)
    {
        if (mFailed)
            return;
        (this->*next)();
        for (;;)
        {
            const auto found = std::find_if(operators.begin(), operators.end(),
                                            [&](const auto& entry) { return entry.first == mSym; });
            if (mFailed || found == operators.end())
                return;
            GetSymbol();
            (this->*next)();
            // A failed division is reported at the symbol after the divisor.
            Emit({found->second, 0, 0, mSymStart});
        }
    }

    void Eval70()
    {
        Binary(&Compiler::Eval60, {{Sym::And, Op::And}, {Sym::Or, Op::Or}, {Sym::Xor, Op::Xor}});
    }
    void Eval60()
    {
        Binary(&Compiler::Eval50, {{Sym::Less, Op::Less},
                                   {Sym::Greater, Op::Greater},
                                   {Sym::Equal, Op::Equal},
                                   {Sym::NotEqual, Op::NotEqual},
                                   {Sym::LessEqual, Op::LessEqual},
                                   {Sym::GreaterEqual, Op::GreaterEqual}});
    }
    void Eval50()
    {
        Binary(&Compiler::Eval40, {{Sym::ShiftLeft, Op::ShiftLeft}, {Sym::ShiftRight, Op::ShiftRight}});
    }
    void Eval40() { Binary(&Compiler::Eval30, {{Sym::Plus, Op::Add}, {Sym::Minus, Op::Subtract}}); }
    void Eval30()
    {
        Binary(&Compiler::Eval20, {{Sym::Times, Op::Multiply},
                                   {Sym::Divide, Op::Divide},
                                   {Sym::Modulo, Op::Modulo},
                                   {Sym::IntegerDivide, Op::IntegerDivide}});
    }

    void Eval20()
    {
        if (mFailed)
            return;
        Eval15();
        if (mSym != Sym::Power)
            return;
        if (!Enter())
            return;
        GetSymbol();
        Eval20();
        Leave();
        Emit({Op::Power});
    }

    void Eval15()
    {
        if (mFailed)
            return;
        Eval10();
        for (;;)
        {
            if (mSym == Sym::Degrees || mSym == Sym::Percent)
            {
                Emit({mSym == Sym::Degrees ? Op::Degrees : Op::Percent});
                GetSymbol();
            }
            else if (mSym == Sym::Factorial)
            {
                GetSymbol();
                Emit({Op::Factorial, 0, 0, mSymStart});
            }
            else
                return;
        }
    }

    void Eval10()
    {
        if (mFailed)
            return;
        switch (mSym)
        {
        case Sym::Number:
            Emit({Op::Const, 0, 0, 0, mNumber});
            GetSymbol();
            return;
        case Sym::Pi:
            Emit({Op::Const, 0, 0, 0, kPi});
            GetSymbol();
            return;
        case Sym::Open:
            if (!Enter())
                return;
            GetSymbol();
            Eval80();
            Leave();
            if (mSym != Sym::Close)
                SyntaxError(mSymStart);
            else
                GetSymbol();
            return;
        case Sym::Minus:
        case Sym::SquareRoot:
        {
            const Op op = mSym == Sym::Minus ? Op::Negate : Op::SquareRoot;
            if (!Enter())
                return;
            GetSymbol();
            Eval10();
            Leave();
            Emit({op});
            return;
        }
        case Sym::Variable:
            return VariableForm();
        case Sym::Function:
            return FunctionForm();
        default:
            SyntaxError(mSymStart);
            return;
        }
    }

    // MARK: Function arguments

    void EmitFunction(SymSpecial function, int argc, uint64_t position, double aux = 0)
    {
        Emit({Op::Function, uint8_t(argc), uint32_t(function), position, aux});
    }

    // The symbol after a function name is the start of its argument form.
    void FunctionForm()
    {
        const SymSpecial function = mFunction;
        const uint64_t nameStart = mSymStart;
        GetSymbol();
        switch (FormOf(function))
        {
        case FormInCalculationEngine::Primary:
            if (!Enter())
                return;
            Eval10();
            Leave();
            return EmitFunction(function, 1, nameStart);
        case FormInCalculationEngine::EmptyBrackets:
        case FormInCalculationEngine::WorldValue:
            if (!OptionalEmptyBrackets())
                return;
            return EmitFunction(function, 0, nameStart);
        case FormInCalculationEngine::OptionalValue:
            return OptionalValue(function, nameStart);
        case FormInCalculationEngine::Rounding:
            return BracketedValues(function, 1, 2, false);
        case FormInCalculationEngine::Pair:
            return BracketedValues(function, 2, 2, false);
        case FormInCalculationEngine::Rand:
            return BracketedValues(function, 1, 2, true);
        case FormInCalculationEngine::Random:
            return BracketedValues(function, 0, 2, true);
        case FormInCalculationEngine::DateParts:
            return DateParts(function);
        case FormInCalculationEngine::TokenText:
            return BracketedTokenText(function);
        case FormInCalculationEngine::WorldForm:
            return WorldForm(function, nameStart);
        }
    }

    // MARK: Geometric forms

    // Everything a failed first reading may have changed, so that the second starts afresh.
    struct Snapshot
    {
        qsizetype position;
        bool failed;
        int depth;
        Sym sym;
        uint64_t symStart;
        uint64_t nameStart;
        double number;
        uint32_t variable;
        SymSpecial function;
        QString word;
        QString wordText;
        size_t code;
        size_t names;
        size_t texts;
    };

    Snapshot Save() const
    {
        return {mPosition,
                mFailed,
                mDepth,
                mSym,
                mSymStart,
                mNameStart,
                mNumber,
                mVariable,
                mFunction,
                mWord,
                mWordText,
                mProgram.code.size(),
                mProgram.names.size(),
                mProgram.texts.size()};
    }

    void Restore(const Snapshot& snapshot)
    {
        mPosition = snapshot.position;
        mFailed = snapshot.failed;
        mDepth = snapshot.depth;
        mSym = snapshot.sym;
        mSymStart = snapshot.symStart;
        mNameStart = snapshot.nameStart;
        mNumber = snapshot.number;
        mVariable = snapshot.variable;
        mFunction = snapshot.function;
        mWord = snapshot.word;
        mWordText = snapshot.wordText;
        mProgram.code.resize(snapshot.code);
        mProgram.names.resize(snapshot.names);
        mProgram.texts.resize(snapshot.texts);
    }

    enum class Lead
    {
        None,
        ScreenWord, // a screen word, or a name whose variable holds one
        Expression, // a screen or window index
    };

    void WorldForm(SymSpecial function, uint64_t nameStart)
    {
        switch (function)
        {
        case SymSpecial::SS_Mousebutton:
            return MouseButtonForm(nameStart);
        case SymSpecial::SS_Pixel:
            return PixelForm(nameStart);
        case SymSpecial::SS_Screen:
        case SymSpecial::SS_Screenvisible:
            return TwoAttempts(function, nameStart, Lead::ScreenWord, Lead::Expression, true);
        case SymSpecial::SS_Screenindex:
            return TwoAttempts(function, nameStart, Lead::ScreenWord, Lead::Expression, false);
        case SymSpecial::SS_Window:
            return TwoAttempts(function, nameStart, Lead::Expression, Lead::None, true);
        default:
            return GeometricForm(function, nameStart, Lead::None, true);
        }
    }

    // The word form first; when it ends in a syntax error, everything is put back and the
    // other form is read.
    void TwoAttempts(SymSpecial function, uint64_t nameStart, Lead first, Lead second, bool coordinate)
    {
        const Snapshot snapshot = Save();
        GeometricForm(function, nameStart, first, coordinate);
        if (!mFailed)
            return;
        Restore(snapshot);
        GeometricForm(function, nameStart, second, coordinate);
    }

    void EmitWorld(SymSpecial function, uint64_t nameStart, int word, int flags, uint64_t bracketStart)
    {
        Emit({Op::World, uint8_t(word | (flags << 4)), uint32_t(function), nameStart, double(bracketStart)});
    }

    // "(" [lead ","] coordinate-word ["," fraction] ")", or "(" lead ")" without a coordinate.
    void GeometricForm(SymSpecial function, uint64_t nameStart, Lead lead, bool wantCoordinate)
    {
        if (mSym != Sym::Open)
        {
            SyntaxError(mSymStart);
            return;
        }
        const uint64_t bracketStart = mSymStart;
        if (!Enter())
            return;
        int flags = 0;
        int word = 0;
        if (lead == Lead::ScreenWord)
        {
            GetSymbol(true);
            if (mSym != Sym::Word)
            {
                SyntaxError(mSymStart);
                return;
            }
            if (const std::optional<int> code = ScreenWord(mWord))
                Emit({Op::Const, 0, 0, 0, double(*code)});
            else
                Emit({Op::ScreenName, 0, AddName(mWordText), mSymStart});
            GetSymbol();
            flags |= kWorldLead;
        }
        else if (lead == Lead::Expression)
        {
            GetSymbol();
            Eval80();
            flags |= kWorldLead;
        }
        if (wantCoordinate)
        {
            if (lead != Lead::None)
            {
                if (mSym != Sym::Comma)
                {
                    SyntaxError(mSymStart);
                    return;
                }
            }
            GetSymbol(true);
            const std::optional<Coordinate> coordinate =
                mSym == Sym::Word ? CoordinateWord(mWord, true) : std::nullopt;
            if (!coordinate)
            {
                SyntaxError(mSymStart);
                return;
            }
            word = int(*coordinate);
            GetSymbol();
            if (mSym == Sym::Comma)
            {
                GetSymbol();
                Eval80();
                flags |= kWorldFraction;
            }
        }
        Leave();
        if (mSym != Sym::Close)
        {
            SyntaxError(mSymStart);
            return;
        }
        GetSymbol();
        EmitWorld(function, nameStart, word, flags, bracketStart);
    }

    // "(" [button] ")": the brackets are required.
    void MouseButtonForm(uint64_t nameStart)
    {
        if (mSym != Sym::Open)
        {
            SyntaxError(mSymStart);
            return;
        }
        const uint64_t bracketStart = mSymStart;
        if (!Enter())
            return;
        GetSymbol();
        int flags = 0;
        if (mSym != Sym::Close)
        {
            Eval80();
            flags = kWorldLead;
        }
        Leave();
        if (mSym != Sym::Close)
        {
            SyntaxError(mSymStart);
            return;
        }
        GetSymbol();
        EmitWorld(SymSpecial::SS_Mousebutton, nameStart, 0, flags, bracketStart);
    }

    // "(" colour-word "," x "," y ")".
    void PixelForm(uint64_t nameStart)
    {
        if (mSym != Sym::Open)
        {
            SyntaxError(mSymStart);
            return;
        }
        const uint64_t bracketStart = mSymStart;
        if (!Enter())
            return;
        GetSymbol(true);
        const std::optional<Colour> colour = mSym == Sym::Word ? ColourWord(mWord) : std::nullopt;
        if (!colour)
        {
            SyntaxError(mSymStart);
            return;
        }
        GetSymbol();
        for (int i = 0; i < 2; ++i)
        {
            if (mSym != Sym::Comma)
            {
                SyntaxError(mSymStart);
                return;
            }
            GetSymbol();
            Eval80();
        }
        Leave();
        if (mSym != Sym::Close)
        {
            SyntaxError(mSymStart);
            return;
        }
        GetSymbol();
        EmitWorld(SymSpecial::SS_Pixel, nameStart, int(*colour), 0, bracketStart);
    }

    static std::optional<int> ScreenWord(const QString& word)
    {
        static const QHash<QString, int> words = {
            {QStringLiteral("MAIN"), -9899},     {QStringLiteral("SECOND"), -9898},
            {QStringLiteral("THIRD"), -9897},    {QStringLiteral("INTERNAL"), -9896},
            {QStringLiteral("EXTERNAL"), -9895}, {QStringLiteral("FRONT"), -9894},
            {QStringLiteral("BACK"), -9893},     {QStringLiteral("BACK2"), -9892},
            {QStringLiteral("MOUSE"), -9891},
        };
        const auto found = words.constFind(word);
        if (found == words.cend())
            return std::nullopt;
        return *found;
    }

    static std::optional<Colour> ColourWord(const QString& word)
    {
        static const QHash<QString, Colour> words = {
            {QStringLiteral("RED"), Colour::Red},
            {QStringLiteral("GREEN"), Colour::Green},
            {QStringLiteral("BLUE"), Colour::Blue},
            {QStringLiteral("HUE"), Colour::Hue},
            {QStringLiteral("SATURATION"), Colour::Saturation},
            {QStringLiteral("BRIGHTNESS"), Colour::Brightness},
            {QStringLiteral("WHITE"), Colour::White},
            {QStringLiteral("CYAN"), Colour::Cyan},
            {QStringLiteral("MAGENTA"), Colour::Magenta},
            {QStringLiteral("YELLOW"), Colour::Yellow},
            {QStringLiteral("BLACK"), Colour::Black},
        };
        const auto found = words.constFind(word);
        if (found == words.cend())
            return std::nullopt;
        return *found;
    }

public:
    // For the screen-word test of a variable's value at run time.
    static std::optional<int> ScreenWordOf(const QString& text)
    {
        return ScreenWord(text.trimmed().toUpper());
    }

private:
    bool OptionalEmptyBrackets()
    {
        if (mSym != Sym::Open)
            return true;
        GetSymbol();
        if (mSym != Sym::Close)
        {
            SyntaxError(mSymStart);
            return false;
        }
        GetSymbol();
        return true;
    }

    void OptionalValue(SymSpecial function, uint64_t nameStart)
    {
        if (!Enter())
            return;
        if (mSym != Sym::Open)
        {
            Eval10();
            Leave();
            return EmitFunction(function, 1, nameStart);
        }
        GetSymbol();
        int argc = 0;
        if (mSym != Sym::Close)
        {
            Eval80();
            argc = 1;
            if (mSym != Sym::Close)
            {
                SyntaxError(mSymStart);
                return;
            }
        }
        Leave();
        GetSymbol();
        EmitFunction(function, argc, nameStart);
    }

    // "(" with `least` to `most` values separated by ","; `emptyAllowed` accepts "()" before
    // counting. Fewer than `least` fails at the symbol after the ")".
    void BracketedValues(SymSpecial function, int least, int most, bool emptyAllowed)
    {
        if (mSym != Sym::Open)
        {
            SyntaxError(mSymStart);
            return;
        }
        const uint64_t bracketStart = mSymStart;
        if (!Enter())
            return;
        GetSymbol();
        int count = 0;
        if (!(emptyAllowed && mSym == Sym::Close))
        {
            for (;;)
            {
                Eval80();
                ++count;
                if (mSym != Sym::Comma || count == most)
                    break;
                GetSymbol();
            }
        }
        Leave();
        if (!emptyAllowed && count < least)
        {
            SyntaxError(mSymStart);
            return;
        }
        if (mSym != Sym::Close)
        {
            SyntaxError(mSymStart);
            return;
        }
        GetSymbol();
        if (count < least)
        {
            SyntaxError(mSymStart);
            return;
        }
        EmitFunction(function, count, bracketStart);
    }

    void DateParts(SymSpecial function)
    {
        if (mSym != Sym::Open)
            return EmitFunction(function, 0, mSymStart);
        const uint64_t bracketStart = mSymStart;
        if (!Enter())
            return;
        GetSymbol();
        int count = 0;
        if (mSym != Sym::Close)
        {
            for (;;)
            {
                Eval80();
                ++count;
                if (mSym != Sym::Comma || count == 6)
                    break;
                GetSymbol();
            }
        }
        Leave();
        if (mSym != Sym::Close || (count != 0 && count != 3 && count != 6))
        {
            SyntaxError(mSymStart);
            return;
        }
        GetSymbol();
        EmitFunction(function, count, bracketStart);
    }

    // The characters inside the brackets, raw: inner brackets balance, anything else (commas,
    // quotes, "%") is text.
    void BracketedTokenText(SymSpecial function)
    {
        if (mSym != Sym::Open)
        {
            SyntaxError(mSymStart);
            return;
        }
        const uint64_t bracketStart = mSymStart;
        const qsizetype start = mPosition;
        int depth = 1;
        qsizetype i = start;
        for (; i < mLength; ++i)
        {
            if (mText[i] == u'(')
                ++depth;
            else if (mText[i] == u')' && --depth == 0)
                break;
        }
        if (i >= mLength)
        {
            SyntaxError(bracketStart);
            return;
        }
        mProgram.texts.emplace_back(reinterpret_cast<const QChar*>(mText + start), i - start);
        const double textIndex = double(mProgram.texts.size() - 1);
        mPosition = i + 1;
        GetSymbol();
        EmitFunction(function, 0, bracketStart, textIndex);
    }

    void VariableForm()
    {
        const uint32_t name = mVariable;
        while (Current() >= 0 && Current() < 0x21)
            ++mPosition;
        if (Current() == u'.')
        {
            ++mPosition;
            GetSymbol(true);
            const std::optional<Coordinate> coordinate =
                mSym == Sym::Word ? CoordinateWord(mWord, false) : std::nullopt;
            if (!coordinate)
            {
                SyntaxError(mSymStart);
                return;
            }
            Emit({Op::VariableCoordinate, uint8_t(*coordinate), name, mNameStart});
            GetSymbol();
            return;
        }
        if (Current() == u'[')
        {
            GetSymbol();
            if (!Enter())
                return;
            GetSymbol();
            Eval80();
            Leave();
            if (mSym != Sym::CloseSquare)
            {
                SyntaxError(mSymStart);
                return;
            }
            Emit({Op::VariableIndex, 0, name, mNameStart});
            GetSymbol();
            return;
        }
        Emit({Op::Variable, 0, name, mNameStart});
        GetSymbol();
    }

    // "INDEX" only where `index` allows it: no variable answers it, so after a variable it
    // fails like an unknown word.
    static std::optional<Coordinate> CoordinateWord(const QString& word, bool index)
    {
        if (index && word == u"INDEX")
            return Coordinate::Index;
        static const QHash<QString, Coordinate> words = {
            {QStringLiteral("X"), Coordinate::X},         {QStringLiteral("LEFT"), Coordinate::X},
            {QStringLiteral("Y"), Coordinate::Y},         {QStringLiteral("TOP"), Coordinate::Y},
            {QStringLiteral("WIDTH"), Coordinate::Width}, {QStringLiteral("HEIGHT"), Coordinate::Height},
            {QStringLiteral("RIGHT"), Coordinate::Right}, {QStringLiteral("BOTTOM"), Coordinate::Bottom},
            {QStringLiteral("MIDX"), Coordinate::MidX},   {QStringLiteral("MIDY"), Coordinate::MidY},
            {QStringLiteral("FUZZ"), Coordinate::Fuzz},
        };
        const auto found = words.constFind(word);
        if (found == words.cend())
            return std::nullopt;
        return *found;
    }

    const char16_t* mText;
    qsizetype mLength;
    Program& mProgram;
    qsizetype mPosition = 0;
    bool mFailed = false;
    int mDepth = 0;
    Sym mSym = Sym::End;
    uint64_t mSymStart = 0;
    uint64_t mNameStart = 0;
    double mNumber = 0;
    uint32_t mVariable = 0;
    SymSpecial mFunction = SymSpecial::SS_Sin;
    QString mWord;
    QString mWordText; // the word as written
};

// Compiled calculations by text, per thread. Bounded in count and in text length, so a stream of
// distinct or huge texts cannot grow it without limit; when full it starts again.
constexpr int kCacheCapacity = 1024;
constexpr qsizetype kCacheTextLimit = 2048;

std::shared_ptr<const Program> CompileText(const QString& text)
{
    auto program = std::make_shared<Program>();
    Compiler(text, *program).Compile();
    return program;
}

std::shared_ptr<const Program> CachedProgram(const QString& text)
{
    if (text.size() > kCacheTextLimit)
        return CompileText(text);
    thread_local QHash<QString, std::shared_ptr<const Program>> cache;
    if (const auto found = cache.constFind(text); found != cache.cend())
        return *found;
    if (cache.size() >= kCacheCapacity)
        cache.clear();
    std::shared_ptr<const Program> program = CompileText(text);
    cache.insert(text, program);
    return program;
}

bool DigitValue(char16_t c, int& digit)
{
    if (c >= u'0' && c <= u'9')
        digit = c - u'0';
    else if (c >= u'A' && c <= u'Z')
        digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'z')
        digit = c - u'a' + 10;
    else
        return false;
    return true;
}

} // namespace

// MARK: - Variables

struct CalculationEngine::CachedVariable
{
    QString name;
    // Being evaluated, or failed: reading it again is a variable error (this is what stops a
    // variable that refers to itself).
    bool marker = true;
    QString result;
};

// MARK: - Number texts

bool CalculationEngine::GetStringValue(QStringView text, double& value)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && IsSign(text.front()))
    {
        negative = true;
        text = text.mid(1);
    }
    int base = 10;
    bool prefixed = false;
    if (text.startsWith(u'$'))
        text = text.mid(1), base = 16, prefixed = true;
    else if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text = text.mid(2), base = 16, prefixed = true;

    // Base-10 digits go through from_chars, so that "0.1" is the nearest double to 0.1.
    QVarLengthArray<char, 64> decimal{'0'};
    double result = 0;
    double scale = 0; // the weight of the next fraction digit; 0 before the point
    bool point = false;
    bool anyDigit = false;
    for (const QChar character : text)
    {
        const char16_t c = character.unicode();
        int digit = 0;
        if (c == u'_')
            continue;
        if (c == u'.')
        {
            if (point)
                return false;
            point = true;
            scale = 1.0 / base;
            decimal.append('.');
            continue;
        }
        if (c == u'#')
        {
            // The value so far becomes the base.
            if (point || prefixed || base != 10 || !anyDigit)
                return false;
            double given = 0;
            if (std::from_chars(decimal.data(), decimal.data() + decimal.size(), given).ec != std::errc() ||
                given < 2 || given > 36)
                return false;
            base = int(given);
            prefixed = true;
            decimal.clear();
            decimal.append('0');
            result = 0;
            anyDigit = false;
            continue;
        }
        if (!DigitValue(c, digit) || digit >= base)
            return false;
        anyDigit = true;
        if (base == 10)
            decimal.append(char('0' + digit));
        else if (point)
        {
            result += digit * scale;
            scale /= base;
        }
        else
            result = result * base + digit;
    }
    if (base == 10)
    {
        result = 0;
        if (anyDigit)
        {
            // The leading "0" gives from_chars a digit before any point.
            const char* begin = decimal.data();
            const char* end = begin + decimal.size() - (decimal.back() == '.' ? 1 : 0);
            if (std::from_chars(begin, end, result).ec != std::errc())
                result = HUGE_VAL;
        }
    }
    value = negative ? -result : result;
    return true;
}

// MARK: - Engine

CalculationEngine::CalculationEngine(const QString& text, const QVariantMap* context, UseCache useCache)
    : mProgram(useCache == UseCache::Yes ? CachedProgram(text) : CompileText(text)), mContext(context)
{
}

CalculationEngine::CalculationEngine(const QString& text, const QVariantMap* context,
                                     const CalculationEngine* caller)
    : mProgram(CachedProgram(text)), mContext(context), mCaller(caller),
      mVariableNesting(caller->mVariableNesting + 1), mInstance(caller->mInstance)
{
}

CalculationEngine::~CalculationEngine() = default;

CalculateError CalculationEngine::Error() const
{
    switch (mErrorState)
    {
    case CalculateErrorType::kNone:
        return {};
    case CalculateErrorType::kSyntaxError:
        return {mErrorState, mSyntaxErrorPosition};
    default:
        return {mErrorState, mWarningPosition};
    }
}

void CalculationEngine::SetWarningOrError(uint64_t position, CalculateErrorType kind)
{
    switch (kind)
    {
    case CalculateErrorType::kNone:
        QVAssertMessage(false, "errorState != CalculateErrorType::kNone");
        return;
    case CalculateErrorType::kSyntaxError:
        if (mErrorState != CalculateErrorType::kSyntaxError)
        {
            mErrorState = kind;
            mSyntaxErrorPosition = position;
        }
        return;
    case CalculateErrorType::kTokenTextError:
    case CalculateErrorType::kUndefinedVariable:
        if (mErrorState == CalculateErrorType::kNone ||
            mErrorState == CalculateErrorType::kUndefinedLocalVariable)
        {
            mErrorState = kind;
            mWarningPosition = position;
        }
        return;
    case CalculateErrorType::kUndefinedLocalVariable:
        if (mErrorState == CalculateErrorType::kNone)
        {
            mErrorState = kind;
            mWarningPosition = position;
        }
        return;
    }
}

void CalculationEngine::SetVariableError(const QString& name, uint64_t position)
{
    const bool local = QVVariables::IsLocalVariable(name) || QVVariables::IsInstanceVariable(name);
    SetWarningOrError(position, local ? CalculateErrorType::kUndefinedLocalVariable
                                      : CalculateErrorType::kUndefinedVariable);
}

const VariableInstanceInformation& CalculationEngine::Instance()
{
    if (!mInstance)
        mInstance = VariableInstanceInformation::FromCurrent();
    return *mInstance;
}

const QString& CalculationEngine::VariableText(uint32_t index)
{
    if (mVariableTexts.size() < mProgram->names.size())
        mVariableTexts.resize(mProgram->names.size());
    std::optional<QString>& text = mVariableTexts[index];
    if (!text)
        text = QVVariables::GetConcealPassword(Instance(), mProgram->names[index]);
    return *text;
}

const CalculationEngine::CachedVariable* CalculationEngine::FindCached(const QString& name) const
{
    for (const CalculationEngine* engine = this; engine; engine = engine->mCaller)
        for (const auto& entry : engine->mCache)
            if (entry->name == name)
                return entry.get();
    return nullptr;
}

// The variable's value is itself a calculation, evaluated once per engine. Null when the variable
// is missing, failed, or is being evaluated further up (it refers to itself).
double CalculationEngine::VariableNumber(const QString& name, uint32_t index, uint64_t position)
{
    double value = 0;
    const CachedVariable* variable = GetVariableValue(index, position);
    if (!variable || !GetStringValue(variable->result, value))
    {
        SetVariableError(name, position);
        return 0;
    }
    return value;
}

const CalculationEngine::CachedVariable* CalculationEngine::GetVariableValue(uint32_t index,
                                                                             uint64_t position)
{
    const QString& name = mProgram->names[index];
    if (const CachedVariable* cached = FindCached(name))
    {
        if (cached->marker)
            SetVariableError(name, position);
        return cached->marker ? nullptr : cached;
    }
    if (mContext && !mContext->isEmpty())
    {
        // A caller may hand in values already known.
        const auto given = mContext->constFind(QStringLiteral("Variable-") + name);
        if (given != mContext->cend())
        {
            if (given->typeId() == QMetaType::QString)
            {
                mCache.push_back(
                    std::make_unique<CachedVariable>(CachedVariable{name, false, given->toString()}));
                return mCache.back().get();
            }
            SetVariableError(name, position);
            return nullptr;
        }
    }
    mCache.push_back(std::make_unique<CachedVariable>(CachedVariable{name, true, QString()}));
    CachedVariable* entry = mCache.back().get();
    const QString& text = VariableText(index);
    if (text.isEmpty() || mVariableNesting >= kMaxVariableNesting)
        return nullptr;
    CalculationEngine nested(text, mContext, this);
    QString result = nested.EvalCommas();
    if (nested.ErrorState() != CalculateErrorType::kNone)
        return nullptr;
    entry->result = std::move(result);
    entry->marker = false;
    return entry;
}

// Part `part` (counting from 0) of the variable's comma-separated value, when it is a number.
std::optional<double> CalculationEngine::VariablePart(const CachedVariable& variable, qsizetype part,
                                                      qsizetype& count) const
{
    const QStringView text = variable.result;
    count = text.count(u',') + 1;
    if (part < 0 || part >= count)
        return std::nullopt;
    qsizetype start = 0;
    for (qsizetype i = 0; i < part; ++i)
        start = text.indexOf(u',', start) + 1;
    qsizetype end = text.indexOf(u',', start);
    if (end < 0)
        end = text.size();
    double value = 0;
    if (!GetStringValue(text.mid(start, end - start), value))
        return std::nullopt;
    return value;
}

void CalculationEngine::Run()
{
    mEvaluated = true;
    const Program& program = *mProgram;
    QVarLengthArray<double, 32> stack(qsizetype(program.stackSize) + 1);
    double* top = stack.data(); // one past the last value
    const auto pop = [&top] { return *--top; };
    const auto failSyntax = [&](uint64_t position)
    {
        SetWarningOrError(position, CalculateErrorType::kSyntaxError);
        mValues.clear();
    };

    for (const Instruction& instruction : program.code)
    {
        switch (instruction.op)
        {
        case Op::Const:
            *top++ = instruction.number;
            break;
        case Op::CheckVariable:
            if (VariableText(instruction.name).isEmpty())
                SetVariableError(program.names[instruction.name], instruction.position);
            break;
        case Op::Variable:
        {
            *top++ = VariableNumber(program.names[instruction.name], instruction.name, instruction.position);
            break;
        }
        case Op::VariableIndex:
        {
            const int64_t index = CheckedInteger::FromDouble(pop());
            const CachedVariable* variable = GetVariableValue(instruction.name, instruction.position);
            std::optional<double> value;
            if (variable)
            {
                qsizetype count = 0;
                const std::optional<double> first = VariablePart(*variable, 0, count);
                if (index == 0)
                    value = double(count);
                else if (index > 0 && index <= count)
                    value = index == 1 ? first : VariablePart(*variable, qsizetype(index - 1), count);
                else if (index < 0 && index >= -int64_t(count)) // never negates the saturated minimum
                    value = VariablePart(*variable, qsizetype(count + index), count);
            }
            if (!value)
                SetVariableError(program.names[instruction.name], instruction.position);
            *top++ = value.value_or(0);
            break;
        }
        case Op::VariableCoordinate:
        {
            const CachedVariable* variable = GetVariableValue(instruction.name, instruction.position);
            qsizetype count = 0;
            bool ok = variable != nullptr;
            const auto part = [&](qsizetype index)
            {
                std::optional<double> value;
                if (variable)
                    value = VariablePart(*variable, index, count);
                ok = ok && value;
                return value.value_or(0);
            };
            double value = 0;
            const double first = part(0);
            const bool rectangle = count >= 4;
            switch (Coordinate(instruction.coordinate))
            {
            case Coordinate::X:
                value = first;
                break;
            case Coordinate::Y:
                value = part(1);
                break;
            case Coordinate::Width:
                value = rectangle ? part(2) : first;
                break;
            case Coordinate::Height:
                value = rectangle ? part(3) : part(1);
                break;
            case Coordinate::Right:
                value = first + part(2);
                break;
            case Coordinate::Bottom:
                value = part(1) + part(3);
                break;
            case Coordinate::MidX:
                value = first + part(2) * 0.5;
                break;
            case Coordinate::MidY:
                value = part(1) + part(3) * 0.5;
                break;
            case Coordinate::Fuzz:
                value = part(4);
                break;
            case Coordinate::Index: // never compiled after a variable
                ok = false;
                break;
            }
            if (!ok || (count != 2 && count != 4 && count != 5))
                SetVariableError(program.names[instruction.name], instruction.position);
            *top++ = value;
            break;
        }
        case Op::Negate:
            top[-1] = -top[-1];
            break;
        case Op::SquareRoot:
            top[-1] = std::sqrt(top[-1]);
            break;
        case Op::Degrees:
            top[-1] = top[-1] / 180 * kPi;
            break;
        case Op::Percent:
            top[-1] = top[-1] / 100;
            break;
        case Op::Factorial:
        {
            const double x = top[-1];
            // Truncated toward zero, 0 to 29; anything else (NaN included) fails.
            if (!(x > -1 && x < 30))
                return failSyntax(instruction.position);
            double product = 1;
            for (int n = int(x); n > 1; --n)
                product *= n;
            top[-1] = product;
            break;
        }
        case Op::Select:
        {
            const double otherwise = pop();
            const double then = pop();
            top[-1] = std::fabs(top[-1]) > kEpsilon ? then : otherwise;
            break;
        }
        case Op::Function:
        {
            const int argc = instruction.coordinate;
            top -= argc;
            double result = 0;
            const SymSpecial function = SymSpecial(instruction.name);
            const bool ok =
                FormOf(function) == FormInCalculationEngine::TokenText
                    ? TokenTextFunction(function, uint32_t(instruction.number), instruction.position, result)
                    : CallFunction(function, argc, top, instruction.position, result);
            if (!ok)
            {
                mValues.clear();
                return;
            }
            *top++ = result;
            break;
        }
        case Op::ScreenName:
        {
            const QString& text = VariableText(instruction.name);
            // A caller may hand in the variable's value, as for any other variable read.
            QString given;
            if (mContext && !mContext->isEmpty())
            {
                const auto found =
                    mContext->constFind(QStringLiteral("Variable-") + program.names[instruction.name]);
                if (found != mContext->cend() && found->typeId() == QMetaType::QString)
                    given = found->toString();
            }
            if (const std::optional<int> code = Compiler::ScreenWordOf(given.isEmpty() ? text : given))
            {
                *top++ = double(*code);
                break;
            }
            // Not a screen word: the name is read as the expression it also is.
            if (text.isEmpty())
                SetVariableError(program.names[instruction.name], instruction.position);
            *top++ = VariableNumber(program.names[instruction.name], instruction.name, instruction.position);
            break;
        }
        case Op::World:
        {
            const SymSpecial function = SymSpecial(instruction.name);
            const int flags = instruction.coordinate >> 4;
            top -= WorldArgumentCount(function, flags);
            double result = 0;
            if (!WorldFunction(function, instruction.coordinate & 0xF, flags, top, instruction.position,
                               uint64_t(instruction.number), result))
            {
                mValues.clear();
                return;
            }
            *top++ = result;
            break;
        }
        case Op::EndValue:
            mValues.push_back(pop());
            break;
        case Op::SyntaxError:
            return failSyntax(instruction.position);
        default:
        {
            const double b = pop();
            double& a = top[-1];
            switch (instruction.op)
            {
            case Op::Add:
                a += b;
                break;
            case Op::Subtract:
                a -= b;
                break;
            case Op::Multiply:
                a *= b;
                break;
            case Op::Divide:
                if (std::fabs(b) <= kEpsilon)
                    return failSyntax(instruction.position);
                a /= b;
                break;
            case Op::Power:
                a = std::pow(a, b);
                break;
            case Op::Modulo:
            case Op::IntegerDivide:
            {
                const int64_t divisor = CheckedInteger::FromDouble(b);
                if (divisor == 0)
                    return failSyntax(instruction.position);
                const int64_t dividend = CheckedInteger::FromDouble(a);
                a = double(instruction.op == Op::Modulo ? CheckedInteger::Modulo(dividend, divisor)
                                                        : CheckedInteger::Divide(dividend, divisor));
                break;
            }
            case Op::ShiftLeft:
                a = double(
                    CheckedInteger::ShiftLeft(CheckedInteger::FromDouble(a), CheckedInteger::FromDouble(b)));
                break;
            case Op::ShiftRight:
                a = double(
                    CheckedInteger::ShiftRight(CheckedInteger::FromDouble(a), CheckedInteger::FromDouble(b)));
                break;
            case Op::And:
                a = double(CheckedInteger::FromDouble(a) & CheckedInteger::FromDouble(b));
                break;
            case Op::Or:
                a = double(CheckedInteger::FromDouble(a) | CheckedInteger::FromDouble(b));
                break;
            case Op::Xor:
                a = double(CheckedInteger::FromDouble(a) ^ CheckedInteger::FromDouble(b));
                break;
            case Op::Equal:
            case Op::NotEqual:
            {
                const double difference = std::fabs(a - b);
                const bool equal = difference <= kEpsilon ||
                                   difference <= std::max(std::fabs(a), std::fabs(b)) * kRelativeEpsilon;
                a = (equal == (instruction.op == Op::Equal)) ? 1 : 0;
                break;
            }
            case Op::Less:
                a = a < b ? 1 : 0;
                break;
            case Op::Greater:
                a = a > b ? 1 : 0;
                break;
            case Op::LessEqual:
                a = a <= b ? 1 : 0;
                break;
            case Op::GreaterEqual:
                a = a >= b ? 1 : 0;
                break;
            default:
                break;
            }
            break;
        }
        }
    }
}

const std::vector<double>& CalculationEngine::EvalValues()
{
    if (!mEvaluated)
        Run();
    return mValues;
}

QString CalculationEngine::EvalCommas()
{
    const std::vector<double>& values = EvalValues();
    if (values.size() == 1)
        return Calculate::DoubleValue(values.front());
    QString result;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            result.append(u',');
        result.append(Calculate::DoubleValue(values[i]));
    }
    return result;
}

// MARK: - Functions

namespace
{

constexpr double kSecondsFrom1970To2001 = 978307200;

std::function<double()>& TriggerTimeHook()
{
    static std::function<double()> hook;
    return hook;
}

std::function<std::optional<double>(SymSpecial)>& WorldValueHook()
{
    static std::function<std::optional<double>(SymSpecial)> hook;
    return hook;
}

std::shared_ptr<CalculationWorld>& WorldHook()
{
    static std::shared_ptr<CalculationWorld> world;
    return world;
}

// The numbers of a rectangle or point text as the platform writes them ("{{x, y}, {w, h}}",
// "{x, y}"), in order; missing ones are 0.
std::array<double, 4> ContextNumbers(const QVariantMap* context, const QString& key, double fallback)
{
    std::array<double, 4> numbers{fallback, fallback, fallback, fallback};
    if (!context)
        return numbers;
    const auto found = context->constFind(key);
    if (found == context->cend() || found->typeId() != QMetaType::QString)
        return numbers;
    numbers.fill(0);
    static const QRegularExpression kNumber(QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QString text = found->toString();
    size_t i = 0;
    for (auto it = kNumber.globalMatch(text); it.hasNext() && i < numbers.size(); ++i)
        numbers[i] = it.next().captured(0).toDouble();
    return numbers;
}

// One component of an 8-bit RGB colour in the colour space its word names, 0 to 1.
double ColourComponent(Colour colour, const std::array<uint8_t, 3>& rgb)
{
    const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
    const double most = std::max({r, g, b}), least = std::min({r, g, b});
    switch (colour)
    {
    case Colour::Red:
        return r;
    case Colour::Green:
        return g;
    case Colour::Blue:
        return b;
    case Colour::Brightness:
        return most;
    case Colour::Saturation:
        return most <= 0 ? 0 : (most - least) / most;
    case Colour::Hue:
    {
        const double delta = most - least;
        if (delta <= 0)
            return 0;
        double hue = most == r ? (g - b) / delta : most == g ? 2 + (b - r) / delta : 4 + (r - g) / delta;
        hue /= 6;
        return hue < 0 ? hue + 1 : hue;
    }
    case Colour::White:
        // The luma weights of a device grey.
        return 0.299 * r + 0.587 * g + 0.114 * b;
    case Colour::Cyan:
    case Colour::Magenta:
    case Colour::Yellow:
    case Colour::Black:
    {
        // Device CMYK: the grey part moves to black.
        const double black = 1 - most;
        if (colour == Colour::Black)
            return black;
        if (black >= 1)
            return 0;
        const double channel = colour == Colour::Cyan ? r : colour == Colour::Magenta ? g : b;
        return (1 - channel - black) / (1 - black);
    }
    }
    return 0;
}

int64_t ScreenArgument(double value)
{
    return std::clamp<int64_t>(CheckedInteger::FromDouble(value), INT32_MIN, INT32_MAX);
}

uint32_t RandomWord()
{
    uint32_t word = 0;
    for (;;)
    {
        const ssize_t got = getrandom(&word, sizeof word, 0);
        if (got == ssize_t(sizeof word))
            return word;
        if (got < 0 && errno != EINTR)
        {
            QVAssertFailed("getrandom");
            return uint32_t(std::rand());
        }
    }
}

int32_t DatePart(double value)
{
    const int64_t whole = CheckedInteger::FromDouble(value);
    return int32_t(std::clamp<int64_t>(whole, INT32_MIN, INT32_MAX));
}

// Seconds since 1970 of y-m-d in the GMT calendar, plus the time of day as plain seconds.
double TimeFromParts(const double* parts, int count)
{
    icu::Calendar& calendar = DateCalculations::GregorianGMT();
    UErrorCode status = U_ZERO_ERROR;
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, DatePart(parts[0]));
    calendar.set(UCAL_MONTH, DatePart(parts[1]) - 1);
    calendar.set(UCAL_DATE, DatePart(parts[2]));
    const UDate date = calendar.getTime(status);
    double time = U_FAILURE(status) ? 0 : date / 1000.0;
    if (count == 6)
        time +=
            double(DatePart(parts[3])) * 3600 + double(DatePart(parts[4])) * 60 + double(DatePart(parts[5]));
    return time;
}

double RoundHalfAway(double value)
{
    return std::round(value);
}

// The context number under `key`, or 0.
double ContextNumber(const QVariantMap* context, const QString& key, bool integer)
{
    if (!context)
        return 0;
    const auto found = context->constFind(key);
    if (found == context->cend())
        return 0;
    switch (found->typeId())
    {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return double(found->toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return integer ? double(CheckedInteger::FromDouble(found->toDouble())) : found->toDouble();
    default:
        return 0;
    }
}

// BIN, OCT and HEX: white space, "_" and "," are dropped, and for base 16 a leading "0x" or
// "$"; the rest must be digits of the base. Saturates at the 64-bit range.
std::optional<double> DecodeBase(const QString& text, int base)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace() && c != u'_' && c != u',')
            cleaned.append(c);
    if (base == 16)
    {
        if (cleaned.startsWith(QLatin1String("0x")))
            cleaned.remove(0, 2);
        else if (cleaned.startsWith(u'$'))
            cleaned.remove(0, 1);
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    uint64_t value = 0;
    bool saturated = false;
    for (const QChar c : cleaned)
    {
        int digit = 0;
        if (!DigitValue(c.unicode(), digit) || digit >= base)
            return std::nullopt;
        if (value > (uint64_t(CheckedInteger::kMax) - uint64_t(digit)) / uint64_t(base))
            saturated = true;
        else
            value = value * uint64_t(base) + uint64_t(digit);
    }
    return saturated ? double(CheckedInteger::kMax) : double(value);
}

// The text functions that count or look up their expanded argument.
std::optional<double> TextValue(SymSpecial function, const QString& expanded, const QVariantMap* context)
{
    switch (function)
    {
    case SymSpecial::SS_Characters:
        return double(FilterText::CharacterCount(expanded));
    case SymSpecial::SS_Words:
        return double(FilterText::WordCount(expanded));
    case SymSpecial::SS_Lines:
        return double(FilterText::LineCount(expanded));
    case SymSpecial::SS_Jsonvalue:
    {
        // The value found may itself be a calculation.
        const QString value = QVJSON::Value(expanded, kNo, context, QVJSON::kCompact);
        double number = 0;
        if (value.isEmpty() || !Calculate::CalculateValue(value, number, context))
            return std::nullopt;
        return number;
    }
    default:
        return std::nullopt;
    }
}

// Bounds CALCULATE inside CALCULATE: a variable whose value calls CALCULATE on itself expands to
// the same text at every level.
thread_local int tCalculateNesting = 0;

} // namespace

std::optional<SymSpecial> CalculationEngine::GetSymSpecial(QStringView name)
{
    return FunctionFor(
        std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), size_t(name.size())));
}

void CalculationEngine::SetTriggerTimeHook(std::function<double()> hook)
{
    TriggerTimeHook() = std::move(hook);
}

void CalculationEngine::SetWorldValueHook(std::function<std::optional<double>(SymSpecial)> hook)
{
    WorldValueHook() = std::move(hook);
}

void CalculationEngine::SetWorldHook(std::shared_ptr<CalculationWorld> world)
{
    WorldHook() = std::move(world);
}

bool CalculationEngine::WorldFunction(SymSpecial function, int word, int flags, const double* arguments,
                                      uint64_t position, uint64_t bracketStart, double& result)
{
    using S = SymSpecial;
    const auto failAt = [&](uint64_t at)
    {
        SetWarningOrError(at, CalculateErrorType::kSyntaxError);
        return false;
    };
    CalculationWorld* world = WorldHook().get();
    const bool hasLead = (flags & kWorldLead) != 0;
    const double leadValue = hasLead ? arguments[0] : 0;
    const double fraction = (flags & kWorldFraction) ? arguments[hasLead ? 1 : 0] : 0;

    if (function == S::SS_Mousebutton)
    {
        const int64_t button = hasLead ? CheckedInteger::FromDouble(leadValue) : 1;
        const std::optional<uint32_t> buttons = world ? world->PressedMouseButtons() : std::nullopt;
        if (!buttons)
            return failAt(position);
        const unsigned bit = unsigned(int32_t(uint32_t(uint64_t(button) - 1))) & 31u;
        result = ((*buttons >> bit) & 1u) ? 1 : 0;
        return true;
    }
    if (function == S::SS_Pixel)
    {
        // A coordinate that did not evaluate never reads a pixel: its 0 is no position.
        const double x = std::round(arguments[0]), y = std::round(arguments[1]);
        if (mErrorState != CalculateErrorType::kNone || !std::isfinite(x) || !std::isfinite(y))
            return failAt(bracketStart);
        const std::optional<std::array<uint8_t, 3>> pixel =
            world ? world->Pixel(CheckedInteger::FromDouble(x), CheckedInteger::FromDouble(y)) : std::nullopt;
        if (!pixel)
            return failAt(position);
        result = ColourComponent(Colour(word), *pixel);
        return true;
    }
    if (function == S::SS_Screenindex)
    {
        const std::optional<int64_t> index =
            world ? world->ScreenIndex(ScreenArgument(leadValue)) : std::nullopt;
        if (!index)
            return failAt(position);
        result = double(*index);
        return true;
    }

    const Coordinate coordinate = Coordinate(word);
    const bool screen = function == S::SS_Screen || function == S::SS_Screenvisible;
    if (coordinate == Coordinate::Fuzz || (coordinate == Coordinate::Index && !screen))
    {
        result = 0;
        return failAt(bracketStart);
    }
    QRectF rect;
    if (screen)
    {
        const int64_t code = ScreenArgument(leadValue);
        if (coordinate == Coordinate::Index)
        {
            const std::optional<int64_t> index = world ? world->ScreenIndex(code) : std::nullopt;
            const std::optional<int64_t> count = world ? world->ScreenCount() : std::nullopt;
            if (!index || !count)
                return failAt(position);
            if (*index < 1)
                return failAt(bracketStart);
            result = double(*index) + fraction * double(*count);
            return true;
        }
        const std::optional<QRectF> frame =
            world ? world->ScreenFrame(code, function == S::SS_Screenvisible) : std::nullopt;
        if (!frame)
            return failAt(position);
        rect = *frame;
    }
    else if (function == S::SS_Window)
    {
        const QString key = QStringLiteral("WINDOW");
        if (!hasLead && mContext && mContext->contains(key))
        {
            const std::array<double, 4> n = ContextNumbers(mContext, key, 0);
            rect = QRectF(n[0], n[1], n[2], n[3]);
        }
        else
        {
            const std::optional<QRectF> frame =
                world ? world->WindowFrame(hasLead ? std::optional<int64_t>(ScreenArgument(leadValue))
                                                   : std::nullopt)
                      : std::nullopt;
            if (!frame)
                return failAt(position);
            rect = *frame;
        }
    }
    else if (function == S::SS_Image || function == S::SS_SourceImage)
    {
        const std::array<double, 4> n = ContextNumbers(
            mContext, function == S::SS_Image ? QStringLiteral("IMAGE") : QStringLiteral("SOURCEIMAGE"), 1);
        rect = QRectF(n[0], n[1], n[2], n[3]);
    }
    else
    {
        // A resolution point (h, v) measured as the rectangle (h, v, h, v).
        const std::array<double, 4> n = ContextNumbers(
            mContext, function == S::SS_ImageDPI ? QStringLiteral("DPI") : QStringLiteral("SOURCEDPI"), 1);
        rect = QRectF(n[0], n[1], n[0], n[1]);
    }
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    switch (coordinate)
    {
    case Coordinate::X:
        result = x + fraction * w;
        break;
    case Coordinate::Y:
        result = y + fraction * h;
        break;
    case Coordinate::Width:
        result = w + fraction * w;
        break;
    case Coordinate::Height:
        result = h + fraction * h;
        break;
    case Coordinate::Right:
        result = x + w + fraction * w;
        break;
    case Coordinate::Bottom:
        result = y + h + fraction * h;
        break;
    case Coordinate::MidX:
        result = x + w / 2 + fraction * w;
        break;
    case Coordinate::MidY:
        result = y + h / 2 + fraction * h;
        break;
    case Coordinate::Fuzz:
    case Coordinate::Index:
        break;
    }
    return true;
}

int64_t CalculationEngine::Now()
{
    if (!mNow)
        mNow = int64_t(std::floor(Platform::Clock::Get().AbsoluteTime() + kSecondsFrom1970To2001));
    return *mNow;
}

bool CalculationEngine::CallFunction(SymSpecial function, int argc, const double* a, uint64_t position,
                                     double& result)
{
    using S = SymSpecial;
    const auto fail = [&]
    {
        SetWarningOrError(position, CalculateErrorType::kSyntaxError);
        return false;
    };
    const double x = argc > 0 ? a[0] : 0;
    switch (function)
    {
    case S::SS_Sin:
        result = std::sin(x);
        return true;
    case S::SS_Cos:
        result = std::cos(x);
        return true;
    case S::SS_Tan:
        result = std::tan(x);
        return true;
    case S::SS_Asin:
        result = std::asin(x);
        return true;
    case S::SS_Acos:
        result = std::acos(x);
        return true;
    case S::SS_Atan:
        result = std::atan(x);
        return true;
    case S::SS_Sinh:
        result = std::sinh(x);
        return true;
    case S::SS_Cosh:
        result = std::cosh(x);
        return true;
    case S::SS_Tanh:
        result = std::tanh(x);
        return true;
    case S::SS_Asinh:
        result = std::asinh(x);
        return true;
    case S::SS_Acosh:
        result = std::acosh(x);
        return true;
    case S::SS_Atanh:
        result = std::atanh(x);
        return true;
    case S::SS_Exp:
        result = std::exp(x);
        return true;
    case S::SS_Log:
        result = std::log(x);
        return true;
    case S::SS_Log2:
        result = std::log2(x);
        return true;
    case S::SS_Log10:
        result = std::log10(x);
        return true;
    case S::SS_Abs:
        result = std::fabs(x);
        return true;

    case S::SS_Ceil:
    case S::SS_Floor:
    case S::SS_Trunc:
    case S::SS_Round:
    {
        double scale = 1;
        if (argc == 2)
        {
            const double places = RoundHalfAway(a[1]);
            if (!(places >= 0 && places <= 10 && std::fabs(places - a[1]) <= 0.001))
                return fail();
            scale = std::pow(10.0, places);
        }
        const double scaled = x * scale;
        const double whole = function == S::SS_Ceil    ? std::ceil(scaled)
                             : function == S::SS_Floor ? std::floor(scaled)
                             : function == S::SS_Trunc ? std::trunc(scaled)
                                                       : RoundHalfAway(scaled);
        result = whole / scale;
        return true;
    }

    case S::SS_Atan2:
        result = std::atan2(a[0], a[1]);
        return true;
    case S::SS_Min:
        result = (a[1] < a[0] || std::isnan(a[0])) ? a[1] : a[0];
        return true;
    case S::SS_Max:
        result = (a[1] > a[0] || std::isnan(a[0])) ? a[1] : a[0];
        return true;

    case S::SS_Rand:
    {
        if (argc == 1 && !(a[0] > 0))
            return fail();
        int64_t lo = 0;
        int64_t hi = CheckedInteger::FromDouble(a[0]);
        if (argc == 2)
        {
            lo = CheckedInteger::FromDouble(a[0]);
            hi = CheckedInteger::FromDouble(a[1]);
            if (lo > hi)
                std::swap(lo, hi);
        }
        // The span as unsigned, so that the whole 64-bit range neither overflows nor divides by 0.
        uint64_t span = uint64_t(hi) - uint64_t(lo);
        if (argc == 2)
            ++span;
        if (argc == 1 && span == 0)
            return fail();
        const uint64_t r = RandomWord();
        result = double(int64_t(uint64_t(lo) + (span == 0 ? r : r % span)));
        return true;
    }
    case S::SS_Random:
    {
        double lo = 0, hi = 1;
        if (argc == 1)
        {
            if (!(a[0] > 0))
                return fail();
            hi = a[0];
        }
        else if (argc == 2)
        {
            lo = std::min(a[0], a[1]);
            hi = std::max(a[0], a[1]);
            if (!(lo < hi))
                return fail();
        }
        result = lo + (hi - lo) * double(RandomWord()) * 0x1p-32;
        return true;
    }

    case S::SS_Micros:
        result = double(Platform::Clock::Get().MediaTime());
        return true;
    case S::SS_Ms:
        result = double(Platform::Clock::Get().MediaTime()) / 1000;
        return true;
    case S::SS_Seconds:
        result = double(Platform::Clock::Get().MediaTime()) / 1000000;
        return true;
    case S::SS_Now:
        result = double(Now());
        return true;
    case S::SS_Triggertime:
    {
        if (Platform::IsEditorBuild())
        {
            result = 0;
            return true;
        }
        const auto& hook = TriggerTimeHook();
        result = (hook ? hook() : 0) + kSecondsFrom1970To2001;
        return true;
    }
    case S::SS_Gmtoffset:
        result = DateCalculations::LocalOffsetFromGMT(double(Now()) - kSecondsFrom1970To2001);
        return true;

    case S::SS_Time:
    case S::SS_Jd:
    case S::SS_Mjd:
    {
        const double time = argc == 0 ? double(Now()) : TimeFromParts(a, argc);
        result = function == S::SS_Time ? time
                 : function == S::SS_Jd ? time / 86400 + 2440587.5
                                        : time / 86400 + 40587;
        return true;
    }
    case S::SS_Time2jd:
        result = x / 86400 + 2440587.5;
        return true;
    case S::SS_Time2mjd:
        result = x / 86400 + 40587;
        return true;
    case S::SS_Jd2mjd:
        result = x - 2400000.5;
        return true;
    case S::SS_Mjd2jd:
        result = x + 2400000.5;
        return true;
    case S::SS_Jd2time:
        result = RoundHalfAway((x - 2440587.5) * 86400);
        return true;
    case S::SS_Mjd2time:
        result = RoundHalfAway((x - 40587) * 86400);
        return true;

    case S::SS_Year:
    case S::SS_Month:
    case S::SS_Day:
    case S::SS_Dow:
    case S::SS_Hour:
    case S::SS_Minute:
    case S::SS_Second:
    {
        const double time = argc == 0 ? double(Now()) : x;
        const DateCalculations::Components c = DateCalculations::GetComponents(time - kSecondsFrom1970To2001);
        result = function == S::SS_Year     ? c.year
                 : function == S::SS_Month  ? c.month
                 : function == S::SS_Day    ? c.day
                 : function == S::SS_Dow    ? c.weekday
                 : function == S::SS_Hour   ? c.hour
                 : function == S::SS_Minute ? c.minute
                                            : c.second;
        return true;
    }

    case S::SS_Count:
        result = ContextNumber(mContext, QStringLiteral("COUNT"), true);
        return true;
    case S::SS_Length:
        result = ContextNumber(mContext, QStringLiteral("LENGTH"), true);
        return true;
    case S::SS_Fontsize:
        result = ContextNumber(mContext, QStringLiteral("FONTSIZE"), false);
        return true;

    default:
        break;
    }
    if (FormOf(function) == FormInCalculationEngine::WorldValue)
    {
        const auto& hook = WorldValueHook();
        const std::optional<double> value = hook ? hook(function) : std::nullopt;
        if (!value)
            return fail();
        result = *value;
        return true;
    }
    return fail();
}

bool CalculationEngine::TokenTextFunction(SymSpecial function, uint32_t textIndex, uint64_t position,
                                          double& result)
{
    const QString& raw = mProgram->texts[textIndex];
    const bool mayHaveFailedTokens = raw.contains(u'%');
    // Most arguments (HEX(ff), CALCULATE(1+2)) hold nothing to expand: no token, escape or
    // capture reference.
    const QString expanded = mayHaveFailedTokens || raw.contains(u'\\') || raw.contains(u'$')
                                 ? TokenText::GetResult(raw, {.context = mContext})
                                 : raw;
    // A value that cannot be had: a token error when a token may have failed, else syntax.
    const auto unavailable = [&]
    {
        if (mayHaveFailedTokens)
        {
            SetWarningOrError(position, CalculateErrorType::kTokenTextError);
            result = 0;
            return true;
        }
        SetWarningOrError(position, CalculateErrorType::kSyntaxError);
        return false;
    };
    switch (function)
    {
    case SymSpecial::SS_Bin:
    case SymSpecial::SS_Oct:
    case SymSpecial::SS_Hex:
    {
        const int base = function == SymSpecial::SS_Bin ? 2 : function == SymSpecial::SS_Oct ? 8 : 16;
        const std::optional<double> value = DecodeBase(expanded, base);
        if (!value)
            return unavailable();
        result = *value;
        return true;
    }
    case SymSpecial::SS_Calculate:
    {
        if (tCalculateNesting >= kMaxVariableNesting)
        {
            SetWarningOrError(position, CalculateErrorType::kSyntaxError);
            return false;
        }
        ++tCalculateNesting;
        CalculationEngine nested(expanded, mContext);
        const QString text = nested.EvalCommas();
        --tCalculateNesting;
        if (nested.ErrorState() != CalculateErrorType::kNone)
        {
            SetWarningOrError(position, nested.ErrorState());
            result = 0;
            return nested.ErrorState() != CalculateErrorType::kSyntaxError;
        }
        if (!Calculate::GetValue(text, result))
        {
            SetWarningOrError(position, CalculateErrorType::kSyntaxError);
            return false;
        }
        return true;
    }
    default:
    {
        const std::optional<double> value = TextValue(function, expanded, mContext);
        if (!value)
            return unavailable();
        result = *value;
        return true;
    }
    }
}
