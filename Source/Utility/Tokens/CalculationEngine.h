// The calculation language: a text such as "MOUSEX() + 10" or "W.RIGHT, W.BOTTOM" evaluates to
// one number or a comma-separated list of numbers.
//
// A calculation is compiled once into a flat list of instructions (cached per text, bounded),
// so that one in a loop is not parsed again; the instructions keep the order in which a
// left-to-right reading would meet each value, each variable and each failure, so the error
// reported, and its position, are those of the first thing that went wrong. Nesting is bounded:
// a text nested too deeply fails at the place where the limit is passed instead of exhausting
// the stack, and so does a chain of variables that refer to each other too deeply. A variable
// that refers to itself, directly or through others, fails with a variable error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include "Defines/VariableInstanceInformation.h"
#include "Utility/Tokens/CalculationWorld.h"

enum class CalculateErrorType : int32_t
{
    kNone = 0,
    kSyntaxError = 1,
    kTokenTextError = 2,
    kUndefinedVariable = 3,
    kUndefinedLocalVariable = 4,
};

// The functions of the language, one member per function (aliases such as "LN" for "LOG" share
// one).
enum class SymSpecial : uint8_t
{
#define QV_FUNCTION(name, member, form) member,
#define QV_FUNCTION_ALIAS(name, member)
#include "Utility/Tokens/CalculationFunctions.def"
#undef QV_FUNCTION
#undef QV_FUNCTION_ALIAS
};

struct CalculateError
{
    CalculateErrorType type = CalculateErrorType::kNone;
    // UTF-16 code-unit index into the calculation text.
    uint64_t position = 0;
};

class CalculationEngine
{
public:
    // How deeply brackets, signs, powers and conditionals may nest in one text, and how long a
    // chain of variables whose values are calculations may be.
    static constexpr int kMaxNesting = 128;
    static constexpr int kMaxVariableNesting = 16;

    enum class UseCache : bool
    {
        No = false,
        Yes = true,
    };

    // The caller's context is read, never changed; it must outlive the engine.
    explicit CalculationEngine(const QString& text, const QVariantMap* context = nullptr,
                               UseCache useCache = UseCache::Yes);
    ~CalculationEngine();
    CalculationEngine(const CalculationEngine&) = delete;
    CalculationEngine& operator=(const CalculationEngine&) = delete;

    // Evaluates the whole calculation once; the values, formatted with Calculate::DoubleValue
    // and joined with ",". Read the error state afterwards.
    QString EvalCommas();
    // The same evaluation, leaving the values as numbers (an empty list after a syntax error).
    const std::vector<double>& EvalValues();

    CalculateErrorType ErrorState() const { return mErrorState; }
    uint64_t SyntaxErrorPosition() const { return mSyntaxErrorPosition; }
    uint64_t WarningPosition() const { return mWarningPosition; }
    // The kind with the position that goes with it; kNone with 0 on success.
    CalculateError Error() const;

    // Records an error by the precedence of the kinds: the first syntax error wins over
    // everything; a token-text or global-variable error replaces nothing but a local-variable
    // error; a local-variable error is kept only when nothing else was recorded.
    void SetWarningOrError(uint64_t position, CalculateErrorType kind);

    // The number-text rules: trimmed, any case, optional sign, "$" or "0x" for base 16, "n#"
    // for base n (2 to 36), "_" ignored, one ".". True only when every character was used.
    static bool GetStringValue(QStringView text, double& value);

    // The function a name stands for: exact, upper case.
    static std::optional<SymSpecial> GetSymSpecial(QStringView name);

    // ---- Hooks into higher layers (bound from InstallQuavrelHooks)

    // TRIGGERTIME: the executing macro's trigger time, seconds since 2001. Unbound: 0.
    static void SetTriggerTimeHook(std::function<double()> hook);
    // Values read from the screens, the system and other applications (MOUSEX, IDLE,
    // SAFARITABCOUNT, the Mail values…). Unbound, or answering nothing, the function fails as
    // a value that is not available: a syntax error at its name, value 0.
    static void SetWorldValueHook(std::function<std::optional<double>(SymSpecial)> hook);
    // The screens, windows, mouse buttons and pixels of the geometric forms. Unbound, those
    // functions fail as values that are not available.
    static void SetWorldHook(std::shared_ptr<CalculationWorld> world);

    struct Program;
    struct CachedVariable;

private:
    CalculationEngine(const QString& text, const QVariantMap* context, const CalculationEngine* caller);

    void Run();
    void SetVariableError(const QString& name, uint64_t position);
    const QString& VariableText(uint32_t index);
    const CachedVariable* FindCached(const QString& name) const;
    const CachedVariable* GetVariableValue(uint32_t index, uint64_t position);
    // The variable's value as a number; 0 with a variable error when it has none.
    double VariableNumber(const QString& name, uint32_t index, uint64_t position);
    std::optional<double> VariablePart(const CachedVariable& variable, qsizetype part,
                                       qsizetype& count) const;
    const VariableInstanceInformation& Instance();
    int64_t Now();
    // False after recording a syntax error.
    bool CallFunction(SymSpecial function, int argc, const double* arguments, uint64_t position,
                      double& result);
    // The geometric forms: `word` the coordinate or colour word, `flags` which arguments are
    // on the stack (a screen, window index or button; a fraction).
    bool WorldFunction(SymSpecial function, int word, int flags, const double* arguments, uint64_t position,
                       uint64_t bracketStart, double& result);
    bool TokenTextFunction(SymSpecial function, uint32_t textIndex, uint64_t position, double& result);

    std::shared_ptr<const Program> mProgram;
    const QVariantMap* mContext;
    const CalculationEngine* mCaller = nullptr;
    int mVariableNesting = 0;
    bool mEvaluated = false;
    std::vector<double> mValues;
    std::vector<std::optional<QString>> mVariableTexts;
    std::vector<std::unique_ptr<CachedVariable>> mCache;
    std::optional<VariableInstanceInformation> mInstance;
    // Whole seconds since 1970, read once: NOW and every default of one evaluation agree.
    std::optional<int64_t> mNow;
    CalculateErrorType mErrorState = CalculateErrorType::kNone;
    uint64_t mSyntaxErrorPosition = 0;
    uint64_t mWarningPosition = 0;
};
