#include "CommandAppDelegate.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include <QStringDecoder>
#include <QUuid>

#include "Platform/Clock.h"
#include "Platform/NotificationBus.h"
#include "Platform/QVFormat.h"
#include "XCAF/XBinaryPropertyList.h"

namespace
{
const QString kRequest = QStringLiteral("QV_CommandMessageRequest");
const QString kResponse = QStringLiteral("QV_CommandMessageResponse");
const QString kAnswer = QStringLiteral("QV_CommandMessageAnswer");
const QString kTransactionKey = QStringLiteral("Transaction");

// A request carries the name and the value in one bus message, which holds at most 128 MiB (its
// byte array 64 MiB); a property list stores a text as UTF-16 at worst, twice its UTF-8 size.
constexpr qsizetype kLargestText = qsizetype(16) << 20;

QString kAppName = QStringLiteral("quavrel");
int gStdOut = -1;
int gStdErr = -1;

// Writes everything, through interrupted and short writes; a closed reader ends the writing only.
void WriteAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (fd >= 0 && left > 0)
    {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        at += written;
        left -= written;
    }
}

// Non-lossy ASCII: the Latin-1 range as three octal digits, the rest as \u and four hex digits,
// so that even a broken surrogate reaches the terminal as something.
QByteArray NonLossyASCII(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
    {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += "\\\\";
        else if (u < 0x80)
            out += char(u);
        else if (u < 0x100)
            out += QByteArray::number(u, 8).rightJustified(3, '0').prepend('\\');
        else
            out += QByteArray::number(u, 16).rightJustified(4, '0').prepend("\\u");
    }
    return out;
}

QByteArray DataForString(const QString& text)
{
    // Only a text with a broken surrogate cannot be UTF-8; non-lossy ASCII holds every text.
    if (text.isValidUtf16())
        return text.toUtf8();
    return NonLossyASCII(text);
}

template <typename... Args>
void OutputLine(const char* format, const Args&... args)
{
    WriteAll(gStdOut, DataForString(QVFormat(format, args...) + QLatin1Char('\n')));
}

template <typename... Args>
void ErrorLine(const char* format, const Args&... args)
{
    WriteAll(gStdErr, DataForString(QVFormat(format, args...) + QLatin1Char('\n')));
}

void CloseStdOut()
{
    if (gStdOut >= 0)
        ::close(gStdOut);
    gStdOut = -1;
}

void OutputHelp()
{
    OutputLine("Usage: %@ [options...] <macro name/uid>", kAppName);
    OutputLine("-a, --async              Do not wait for macro to complete");
    OutputLine("-e, --edit               Edit the macro instead of triggering it");
    OutputLine("-h, --help               Show this help message");
    OutputLine("-p, --parameter <value>  Pass value as the parameter. Use `-` to read the value from stdin");
    OutputLine("-v, --verbose            Show debugging information");
    OutputLine("-V, --version            Show version number");
    OutputLine("");
    OutputLine("This command will edit or trigger a Quavrel macro as specified.");
    OutputLine("The macro name can be the name of a unique macro, the UUID of a macro, or the XML of an action to "
               "execute.");
    OutputLine("In edit mode, macro name can be the name or UUID of a macro, macro group or smart macro.");
}

void OutputVersion()
{
    OutputLine("%@ %@", kAppName, QStringLiteral(QUAVREL_VERSION));
}

// Standard input to its end, or nullopt once it holds more than `limit` bytes.
std::optional<QByteArray> ReadStandardInput(qsizetype limit)
{
    QByteArray data;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return data;
        if (data.size() + got > limit)
            return std::nullopt;
        data.append(buffer, got);
    }
}

bool TooLarge(const std::optional<QString>& text)
{
    // UTF-8 takes at least a byte per UTF-16 unit, so most texts need no conversion to tell.
    if (!text || text->size() <= kLargestText / 3)
        return false;
    return text->toUtf8().size() > kLargestText;
}

QString LastPathComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || trimmed.size() == 1)
        return trimmed;
    return trimmed.mid(slash + 1);
}
} // namespace

QString DecodeCommandText(const QByteArray& data)
{
    // A byte-order mark stays: the text is passed on as it came.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // Non-lossy ASCII (ASCII with backslash escapes) would come next, but it accepts only ASCII
    // bytes and so nothing that UTF-8 refused; Latin-1 accepts every byte, so the fallback text
    // "Unknown" is never needed.
    return QString::fromLatin1(data);
}

void Exit(int status)
{
    if (gStdErr >= 0)
        ::close(gStdErr);
    gStdErr = -1;
    CloseStdOut();
    // Nothing is buffered (every write goes straight to its descriptor), and the bus connection's
    // thread is better left running than torn down under it.
    std::_Exit(status);
}

CommandAppDelegate::CommandAppDelegate(const QStringList& arguments)
{
    gStdOut = STDOUT_FILENO;
    gStdErr = STDERR_FILENO;
    if (!arguments.isEmpty())
        kAppName = LastPathComponent(arguments.first());
    if (arguments.size() <= 1)
    {
        ErrorLine("%@: try '%@ --help' for more information", kAppName, kAppName);
        Exit(2);
    }

    i_transaction = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    bool help = false;
    bool version = false;
    bool valuePending = false;
    for (qsizetype index = 1; index < arguments.size(); ++index)
    {
        const QString& argument = arguments.at(index);
        if (valuePending)
        {
            i_value = i_value.value_or(QString()) + argument;
            valuePending = false;
            continue;
        }
        if (argument == QLatin1String("-a") || argument == QLatin1String("--async"))
            i_async = true;
        else if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
            help = true;
        else if (argument == QLatin1String("-e") || argument == QLatin1String("--edit"))
            i_edit = true;
        else if (argument == QLatin1String("-v") || argument == QLatin1String("--verbose"))
            i_verbose = true;
        else if (argument == QLatin1String("-V") || argument == QLatin1String("--version"))
            version = true;
        else if (argument == QLatin1String("-p") || argument == QLatin1String("--parameter"))
            valuePending = true;
        else if (argument.startsWith(QLatin1Char('-')))
        {
            ErrorLine("%@: unknown option `%@`", kAppName, argument);
            Exit(1);
        }
        else if (i_name)
        {
            ErrorLine("%@: multiple macro names/uids `%@`", kAppName, argument);
            Exit(4);
        }
        else
            i_name = argument;
    }

    if (valuePending)
    {
        ErrorLine("%@: missing value", kAppName);
        Exit(3);
    }
    if (help)
    {
        OutputHelp();
        Exit(0);
    }
    if (version)
    {
        OutputVersion();
        Exit(0);
    }
    if (!i_name)
    {
        ErrorLine("%@: missing macro name/uid", kAppName);
        Exit(3);
    }
    if (i_edit && i_async)
    {
        ErrorLine("%@: async option only applies to triggering macros", kAppName);
        Exit(3);
    }
    if (i_edit && i_value)
    {
        ErrorLine("%@: value option only applies to triggering macros", kAppName);
        Exit(3);
    }
    if (TooLarge(i_name) || TooLarge(i_value))
    {
        ErrorLine("%@: value too large", kAppName);
        Exit(3);
    }

    if (i_verbose)
    {
        ErrorLine("Verbose Mode");
        if (i_edit)
            ErrorLine("Perform: edit macro `%@`", *i_name);
        else
            ErrorLine("Perform: trigger macro `%@` and %@ wait for result", *i_name,
                      i_async ? QStringLiteral("do not ") : QString());
        if (i_value)
        {
            if (*i_value == QLatin1String("-"))
                ErrorLine("Read value from stdin");
            else
                ErrorLine("Pass value from command line: `%@`", *i_value);
        }
    }

    if (i_value && *i_value == QLatin1String("-"))
    {
        const std::optional<QByteArray> input = ReadStandardInput(kLargestText);
        if (!input)
        {
            ErrorLine("%@: value too large", kAppName);
            Exit(3);
        }
        i_value = DecodeCommandText(*input);
        if (TooLarge(i_value))
        {
            ErrorLine("%@: value too large", kAppName);
            Exit(3);
        }
        if (i_verbose)
            ErrorLine("Pass value from stdin: `%@`", *i_value);
    }
    ::close(STDIN_FILENO);
}

void CommandAppDelegate::applicationDidFinishLaunching()
{
    i_waitingOnResponse = true;
    // Both matches are in place before the request leaves: the bus handles this connection's
    // messages in order, so no reply can overtake them.
    Platform::NotificationBus::SetDeliveryHook(
        [this](const Platform::BusNotification& notification) { Deliver(notification); });
    Platform::NotificationBus::Listen(kResponse);
    Platform::NotificationBus::Listen(kAnswer);

    const QVariantMap userInfo{
        {kTransactionKey, i_transaction},
        {QStringLiteral("Name"), *i_name},
        {QStringLiteral("Value"), i_value.value_or(QString())},
        {QStringLiteral("Edit"), qint64(i_edit ? 1 : 0)},
    };
    const QVResult<QByteArray> payload = XBinaryPropertyList::Write(userInfo);
    if (payload.ok())
        Platform::NotificationBus::Post(kRequest, *payload);
    // A request that could not go (no session bus) is noticed as an engine that does not answer.
    Platform::Clock::Get().After(1.0, [this] { checkForResponse(); });
}

void CommandAppDelegate::checkForResponse()
{
    if (!i_waitingOnResponse)
        return;
    ErrorLine("No response from Quavrel Engine");
    Exit(7);
}

void CommandAppDelegate::Deliver(const Platform::BusNotification& notification)
{
    // Only the user's own engine speaks for it.
    if (!notification.fromThisUser)
        return;
    if (notification.name != kResponse && notification.name != kAnswer)
        return;
    const std::optional<QVariantMap> userInfo = OwnUserInfo(notification.payload);
    if (!userInfo)
        return;
    if (notification.name == kResponse)
        notificationsCommandMessageResponse(*userInfo);
    else
        notificationsCommandMessageAnswer(*userInfo);
}

std::optional<QVariantMap> CommandAppDelegate::OwnUserInfo(const QByteArray& payload) const
{
    if (payload.isEmpty())
        return std::nullopt;
    const QVResult<QVariant> value = XBinaryPropertyList::Read(payload);
    if (!value.ok() || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap userInfo = value->toMap();
    const QVariant transaction = userInfo.value(kTransactionKey);
    if (transaction.typeId() != QMetaType::QString || transaction.toString() != i_transaction)
        return std::nullopt;
    return userInfo;
}

void CommandAppDelegate::notificationsCommandMessageResponse(const QVariantMap& userInfo)
{
    const QVariant error = userInfo.value(QStringLiteral("Error"));
    i_waitingOnResponse = false;
    if (i_verbose)
        ErrorLine("Quavrel Engine received request");
    if (error.typeId() == QMetaType::QString)
    {
        ErrorLine("Response error: %@", error.toString());
        Exit(8);
    }
    if (i_edit)
    {
        if (i_verbose)
            ErrorLine("Edit request, terminating");
        Exit(0);
    }
    if (i_async)
    {
        if (i_verbose)
            ErrorLine("Async request, terminating");
        Exit(0);
    }
    // A triggered macro may run as long as it likes: the answer is awaited without a limit.
}

void CommandAppDelegate::notificationsCommandMessageAnswer(const QVariantMap& userInfo)
{
    if (i_edit || i_async)
        return;
    const QVariant result = userInfo.value(QStringLiteral("Result"));
    if (result.typeId() == QMetaType::QString && !result.toString().isEmpty())
    {
        const QString text = result.toString();
        if (i_verbose)
            ErrorLine("Output result to stdout: `%@`", text);
        // As it is: no line break added, and nothing at all for a text UTF-8 cannot hold.
        WriteAll(gStdOut, text.isValidUtf16() ? text.toUtf8() : QByteArray());
    }
    CloseStdOut();
    if (i_verbose)
        ErrorLine("Macro finished executing");
    Exit(0);
}
