// The scripting command being executed: one bus call in progress, with its arguments and the
// error that accessors and collection operations deep inside it report. Those cannot return an
// error through their callers (they answer an object or nothing, as the evaluator expects), so
// they set it here and the bus method answers it once the command returns. Main thread only;
// commands do not nest, but a command made while another runs hides it until it ends.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QVariant>
#include <QVariantMap>

class QVASElement;

class QVScriptCommand
{
public:
    // The general error of the scripting interface.
    static constexpr int kGenericError = -2700;

    QVScriptCommand(QString name, QVariantMap arguments);
    ~QVScriptCommand();
    QVScriptCommand(const QVScriptCommand&) = delete;
    QVScriptCommand& operator=(const QVScriptCommand&) = delete;

    // The innermost command being executed; null outside any.
    static QVScriptCommand* currentCommand();

    const QString& name() const { return mName; }
    const QVariantMap& arguments() const { return mArguments; }
    // The direct parameter; invalid when the call had none.
    QVariant directParameter() const;
    // A keyed argument; invalid when missing.
    QVariant argument(const QString& key) const { return mArguments.value(key); }

    // The first error set stays: what fails first is what the script is told.
    void setScriptError(int number, const std::optional<QString>& text);
    bool failed() const { return mErrorNumber != 0; }
    int scriptErrorNumber() const { return mErrorNumber; }
    const QString& scriptErrorString() const { return mErrorText; }

    // Keeps an element the command evaluated until the command ends. Elements hold their
    // containers weakly, and a change committed midway drops the cached objects above them; a
    // later step of the same command still reaches its macro through them.
    void hold(std::shared_ptr<QVASElement> element) { mHeld.push_back(std::move(element)); }

private:
    QString mName;
    QVariantMap mArguments;
    int mErrorNumber = 0;
    QString mErrorText;
    QVScriptCommand* mOuter = nullptr;
    std::vector<std::shared_ptr<QVASElement>> mHeld;
};

namespace qvr
{
// Sets -2700 and, when given, the text on the command being executed (logged under
// "AppleScript"); outside a command only the log line is written.
void qvr_returnScriptError(int number, const std::optional<QString>& message);
} // namespace qvr
