#include "Actions/Scripts/QVAppleScript.h"

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "Actions/Sources/AsyncNSTask.h"
#include "Actions/Sources/SyncNSTask.h"
#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "Utility/Text/QVQuoting.h"
#include "Utility/Text/QVStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr double kCompileTimeLimit = 5;
// Seconds from 1 January 1904 (an AppleScript long date-time) to 1 January 2001.
constexpr qint64 kSeconds1904To2001 = 3061152000;
const QString kErrorPrefix = QStringLiteral("QVERROR:");
const QString kNotAvailable = QStringLiteral("AppleScript is not available on this system");

struct Settings
{
    std::mutex mutex;
    bool read = false;
    double tokenTimeout = 0.9;
    bool forceSynchronous = false;
    std::optional<QString> filterPath;
    bool filterPathSet = false;
};
Settings& TheSettings()
{
    static Settings settings;
    return settings;
}

std::pair<double, bool> TimeoutAndForce()
{
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    if (!settings.read)
    {
        settings.read = true;
        settings.tokenTimeout = QVPreferences::Get(QVPreferences::kTokenTimeoutID);
        settings.forceSynchronous = QVPreferences::Get(QVPreferences::kForceSynchronousTokensID);
    }
    return {settings.tokenTimeout, settings.forceSynchronous};
}

// Evaluations may run side by side.
Platform::XDispatchQueue& SyncQueue()
{
    static auto* queue = new Platform::XDispatchQueue(QStringLiteral("SyncAppleScript"), 4);
    return *queue;
}

bool FilterIsInstalled(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// What the filter of this system answers: the error, as a "string" result; the other kinds
// turn it into nothing.
QByteArray NotAvailableOutput(QVAppleScript::Kind kind)
{
    static std::once_flag logged;
    std::call_once(logged, [] { QVLog("always", "%@", kNotAvailable); });
    if (kind != QVAppleScript::Kind::String)
        return QByteArray();
    return PlistToData(kErrorPrefix + kNotAvailable, PlistFormat::Binary).value_or(QByteArray());
}

std::optional<QByteArray> RunFilter(QVAppleScript::Kind kind, const QString& source,
                                    const std::shared_ptr<SyncNSTaskKiller>& killer)
{
    const QString path = QVAppleScript::FilterPath();
    if (!FilterIsInstalled(path))
        return NotAvailableOutput(kind);
    return SyncNSTask::DataFromTask(path, {QVAppleScript::KindWord(kind)}, source.toUtf8(), killer);
}

// What a blocking evaluation and the job it queued share; whoever lets go last frees it.
struct SyncTaskDataHolder
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::optional<QByteArray> data;
    std::shared_ptr<SyncNSTaskKiller> killer = std::make_shared<SyncNSTaskKiller>();
};

std::optional<QByteArray> RunBlocking(QVAppleScript::Kind kind, const QString& source, double timeLimit)
{
    if (TimeoutAndForce().second)
        return RunFilter(kind, source, nullptr);
    auto holder = std::make_shared<SyncTaskDataHolder>();
    SyncQueue().Async([holder, kind, source] {
        std::optional<QByteArray> output = RunFilter(kind, source, holder->killer);
        {
            std::lock_guard lock(holder->mutex);
            holder->data = std::move(output);
            holder->done = true;
        }
        holder->answered.notify_all();
    });
    // Woken by the answer itself rather than by polling for it; the limit runs on the clock.
    Platform::Clock& clock = Platform::Clock::Get();
    const double deadline = clock.EventTime() + timeLimit;
    {
        std::unique_lock lock(holder->mutex);
        while (!holder->done && clock.EventTime() < deadline)
            clock.WaitUntil(holder->answered, lock, deadline);
        if (holder->done)
            return std::move(holder->data);
    }
    QVLog("display", "%@", QStringLiteral("Internal AppleScript timed out"));
    // Nobody reads a late answer: the filter is ended rather than left to run.
    holder->killer->Kill();
    return std::nullopt;
}

QDateTime FromLongDateTime(qint64 seconds)
{
    // Far outside any calendar date: no date.
    if (std::llabs(seconds) > (qint64(1) << 45))
        return QDateTime();
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addSecs(seconds - kSeconds1904To2001);
}

std::optional<qint64> IntegerValue(const QVariant& value)
{
    if (!PlistIsNumber(value))
        return std::nullopt;
    if (const auto integer = PlistInteger(value))
        return integer;
    const double real = PlistReal(value).value_or(0);
    if (!std::isfinite(real) || std::fabs(real) >= 9.2e18)
        return std::nullopt;
    return qint64(real);
}

// One asynchronous evaluation, the delegate of its task; it keeps itself alive until its
// callback has run.
class ProcessAsyncScriptObject : public AsyncNSTaskProtocol
{
public:
    static void Start(QVAppleScript::Kind kind, const QString& source, QVAppleScript::Callback callback)
    {
        QVLog("AppleScript", "ProcessAsyncScriptObject launchScript %@", source);
        auto self = std::make_shared<ProcessAsyncScriptObject>(kind, std::move(callback));
        self->mSelf = self;
        const QString path = QVAppleScript::FilterPath();
        if (!FilterIsInstalled(path))
        {
            const QByteArray output = NotAvailableOutput(kind);
            Platform::RunOnMainThread([self, output] { self->Finish(output, QByteArray()); });
            return;
        }
        self->mTask = std::make_unique<AsyncNSTask>(std::weak_ptr<AsyncNSTaskProtocol>(self), nullptr);
        self->mTask->SetIncludedVariables({});
        self->mTask->Launch(path, {QVAppleScript::KindWord(kind)}, source.toUtf8());
    }

    ProcessAsyncScriptObject(QVAppleScript::Kind kind, QVAppleScript::Callback callback)
        : mKind(kind), mCallback(std::move(callback))
    {
    }

    void asyncNSTaskFinishedWithData(AsyncNSTask&, const QByteArray& output, const QByteArray& error) override
    {
        Finish(output, error);
    }

private:
    void Finish(const QByteArray& output, const QByteArray& errorData)
    {
        static const QRegularExpression kUnresponsive(QStringLiteral("(?m)^.*Scrivlet.*UI unresponsiveness.*(\\R|$)"));
        QString errorText = qvr::qvr_stringWithData(errorData);
        errorText.remove(kUnresponsive);
        std::optional<QString> error;
        if (!errorText.trimmed().isEmpty())
        {
            QVLog("display", "Async NSAppleScript error %@", errorText);
            error = errorText;
        }
        QVariant result = QVAppleScript::ConvertOutput(mKind, output);
        QVLog("AppleScript", "Async NSAppleScript finishedWithData %@", result);
        if (!result.isValid())
            result = QVAppleScript::DefaultResult(mKind);
        const QVAppleScript::Callback callback = std::move(mCallback);
        // The task may be released inside its own report; this object goes when `keep` does.
        mTask.reset();
        const std::shared_ptr<ProcessAsyncScriptObject> keep = std::move(mSelf);
        if (callback)
            callback(result, error);
    }

    QVAppleScript::Kind mKind;
    QVAppleScript::Callback mCallback;
    std::unique_ptr<AsyncNSTask> mTask;
    std::shared_ptr<ProcessAsyncScriptObject> mSelf;
};
} // namespace

QString QVAppleScript::KindWord(Kind kind)
{
    switch (kind)
    {
    case Kind::Compile:
        return QStringLiteral("compile");
    case Kind::CompileJS:
        return QStringLiteral("compilejs");
    case Kind::String:
        return QStringLiteral("string");
    case Kind::ArrayOfStrings:
        return QStringLiteral("arrayOfStrings");
    case Kind::Date:
        return QStringLiteral("date");
    case Kind::Integer:
        return QStringLiteral("integer");
    case Kind::Nothing:
        return QStringLiteral("nothing");
    }
    return QString();
}

QString QVAppleScript::FilterPath()
{
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    if (!settings.filterPathSet)
    {
        settings.filterPathSet = true;
        settings.filterPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scrivlet"));
    }
    return settings.filterPath.value_or(QString());
}

void QVAppleScript::SetFilterPathForTesting(const std::optional<QString>& path)
{
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    settings.filterPath = path;
    settings.filterPathSet = path.has_value();
}

void QVAppleScript::ResetSettingsForTesting()
{
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    settings.read = false;
}

QVariant QVAppleScript::ConvertOutput(Kind kind, const QByteArray& output)
{
    if (output.isEmpty())
        return QVariant();
    QVariant value;
    if (output.startsWith(kErrorPrefix.toUtf8()))
        value = QString::fromUtf8(output);
    else if (const QVResult<QVariant> read = PlistFromData(output))
        value = *read;
    else
        return QVariant();
    switch (kind)
    {
    case Kind::Compile:
    case Kind::CompileJS:
    case Kind::String:
        if (const auto text = PlistString(value))
            return *text;
        return QVariant();
    case Kind::ArrayOfStrings:
        if (const auto list = PlistArray(value))
            return *list;
        return QVariant();
    case Kind::Date:
        if (const auto seconds = IntegerValue(value))
            if (const QDateTime date = FromLongDateTime(*seconds); date.isValid())
                return date;
        return QVariant();
    case Kind::Integer:
        if (const auto integer = IntegerValue(value))
            return *integer;
        return QVariant();
    case Kind::Nothing:
        return true;
    }
    return QVariant();
}

QVariant QVAppleScript::DefaultResult(Kind kind)
{
    switch (kind)
    {
    case Kind::Compile:
    case Kind::CompileJS:
    case Kind::String:
        return QString();
    case Kind::ArrayOfStrings:
        return QVariantList();
    case Kind::Date:
        return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)
            .addMSecs(qint64(std::llround(Platform::Clock::Get().AbsoluteTime() * 1000)));
    case Kind::Integer:
        return qint64(0);
    case Kind::Nothing:
        return true;
    }
    QVAssertFailed("false");
    return QVariant::fromValue(nullptr);
}

QVariant QVAppleScript::Evaluate(Kind kind, const QString& source, double timeLimit)
{
    QVLog("AppleScript", "ProcessSyncScript launchScript %@", source);
    const std::optional<QByteArray> output = RunBlocking(kind, source, timeLimit);
    const QVariant result = output ? ConvertOutput(kind, *output) : QVariant();
    QVLog("AppleScript", "ProcessSyncScript result %@", result);
    return result;
}

std::optional<QString> QVAppleScript::stringByExecutingWithSource(const QString& source)
{
    const QVariant result = Evaluate(Kind::String, source, TimeoutAndForce().first);
    return result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt;
}

std::optional<QVariantList> QVAppleScript::arrayOfStringsByExecutingWithSource(const QString& source)
{
    return PlistArray(Evaluate(Kind::ArrayOfStrings, source, TimeoutAndForce().first));
}

qint64 QVAppleScript::integerByExecutingWithSource(const QString& source)
{
    return PlistInteger(Evaluate(Kind::Integer, source, TimeoutAndForce().first)).value_or(0);
}

std::optional<QDateTime> QVAppleScript::dateByExecutingWithSource(const QString& source)
{
    const QVariant result = Evaluate(Kind::Date, source, TimeoutAndForce().first);
    return result.typeId() == QMetaType::QDateTime ? std::optional<QDateTime>(result.toDateTime()) : std::nullopt;
}

void QVAppleScript::nothingByExecutingWithSource(const QString& source)
{
    Evaluate(Kind::Nothing, source, TimeoutAndForce().first);
}

void QVAppleScript::async(Kind kind, const QString& source, Callback callback)
{
    QVAssertMainThread();
    ProcessAsyncScriptObject::Start(kind, source, std::move(callback));
}

void QVAppleScript::asyncStringByExecutingWithSource(const QString& source, Callback callback)
{
    async(Kind::String, source, std::move(callback));
}

void QVAppleScript::asyncArrayOfStringsByExecutingWithSource(const QString& source, Callback callback)
{
    async(Kind::ArrayOfStrings, source, std::move(callback));
}

void QVAppleScript::asyncIntegerByExecutingWithSource(const QString& source, Callback callback)
{
    async(Kind::Integer, source, std::move(callback));
}

void QVAppleScript::asyncDateByExecutingWithSource(const QString& source, Callback callback)
{
    async(Kind::Date, source, std::move(callback));
}

void QVAppleScript::asyncNothingByExecutingWithSource(const QString& source, Callback callback)
{
    async(Kind::Nothing, source, std::move(callback));
}

void QVAppleScript::async(Kind kind, const QString& source, unsigned long long resultThreadData)
{
    async(kind, source, [kind, resultThreadData](const QVariant& result, const std::optional<QString>& error) {
        std::optional<QString> reported = error;
        if (kind == Kind::String && !reported && result.typeId() == QMetaType::QString &&
            result.toString().startsWith(kErrorPrefix))
            reported = result.toString().mid(kErrorPrefix.size());
        if (reported && reported->isEmpty())
            reported.reset();
        ThreadDataHolder::Finished(resultThreadData, result, reported);
    });
}

void QVAppleScript::asyncStringByExecutingWithSource(const QString& source, unsigned long long resultThreadData)
{
    async(Kind::String, source, resultThreadData);
}

void QVAppleScript::asyncArrayOfStringsByExecutingWithSource(const QString& source, unsigned long long resultThreadData)
{
    async(Kind::ArrayOfStrings, source, resultThreadData);
}

void QVAppleScript::asyncIntegerByExecutingWithSource(const QString& source, unsigned long long resultThreadData)
{
    async(Kind::Integer, source, resultThreadData);
}

void QVAppleScript::asyncDateByExecutingWithSource(const QString& source, unsigned long long resultThreadData)
{
    async(Kind::Date, source, resultThreadData);
}

void QVAppleScript::asyncNothingByExecutingWithSource(const QString& source, unsigned long long resultThreadData)
{
    async(Kind::Nothing, source, resultThreadData);
}

ThreadFinishedActionToken QVAppleScript::mainAsyncExecuteWithSource(const QString& source)
{
    ThreadFinishedActionToken token;
    const unsigned long long number = token.Start();
    async(Kind::Nothing, source, [number](const QVariant&, const std::optional<QString>&) { ThreadFinished::Finished(number); });
    return token;
}

std::optional<QByteArray> QVAppleScript::archiveObjectByCompiling(Kind kind, const QString& source)
{
    std::optional<QByteArray> output = RunBlocking(kind, source, kCompileTimeLimit);
    if (!output || output->isEmpty())
        return std::nullopt;
    return output;
}

std::optional<QByteArray> QVAppleScript::archiveObjectByCompilingAppleScriptSource(const QString& source)
{
    return archiveObjectByCompiling(Kind::Compile, source);
}

std::optional<QByteArray> QVAppleScript::archiveObjectByCompilingJavaScriptSource(const QString& source)
{
    return archiveObjectByCompiling(Kind::CompileJS, source);
}

std::optional<QString> QVAppleScript::attributedStringByCompiling(Kind kind, const QString& source)
{
    const std::optional<QByteArray> archive = archiveObjectByCompiling(kind, source);
    if (!archive)
        return std::nullopt;
    const QVResult<QVariant> value = PlistFromData(*archive);
    return value ? PlistString(*value) : std::nullopt;
}

std::optional<QString> QVAppleScript::attributedStringByCompilingAppleScriptSource(const QString& source)
{
    return attributedStringByCompiling(Kind::Compile, source);
}

std::optional<QString> QVAppleScript::attributedStringByCompilingJavaScriptSource(const QString& source)
{
    return attributedStringByCompiling(Kind::CompileJS, source);
}

QString QVAppleScript::quotedArgument(const QString& text)
{
    return qvr::qvr_appleScriptQuotedArgument(text);
}

QString QVAppleScript::javascriptQuotedArgument(const QString& text)
{
    return qvr::qvr_javaScriptQuotedArgument(text);
}

QString QVAppleScript::sourceWithParam1(const QString& format, const std::optional<QString>& param1,
                                        const std::optional<QString>& param2, const std::optional<QString>& param3)
{
    if (!param1)
        return format;
    const std::optional<QString>* params[] = {&param1, &param2, &param3};
    QString result;
    result.reserve(format.size() + param1->size() + 16);
    int used = 0;
    for (qsizetype i = 0; i < format.size(); ++i)
    {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'@' && used < 3 && *params[used])
        {
            // Each parameter goes in once, left to right: a "%@" inside one stays as it is.
            result += quotedArgument(**params[used]);
            ++used;
            ++i;
            continue;
        }
        result += format[i];
    }
    return result;
}

QString QVAppleScript::sourceWithParam(const QString& format, const std::optional<QString>& param)
{
    return sourceWithParam1(format, param);
}

QString QVAppleScript::sourceWithNumericParam(const QString& format, uint32_t number)
{
    static const QRegularExpression kPlaceholder(QStringLiteral("%l?[ud]"));
    QString result = format;
    const QRegularExpressionMatch match = kPlaceholder.match(result);
    if (match.hasMatch())
        result.replace(match.capturedStart(), match.capturedLength(), QString::number(number));
    return result;
}
