#include "Actions/Scripts/QVAppleScript.h"

#include "Utility/Text/QVQuoting.h"
#include "XCAF/XErrorHandler.h"

ThreadFinishedActionToken QVAppleScript::mainAsyncExecuteWithSource(const QString& source)
{
    Q_UNUSED(source);
    static bool logged = false; // main thread only
    if (!logged)
    {
        logged = true;
        QVLog("always", "AppleScript is not available on this system");
    }
    ThreadFinishedActionToken token;
    // Finished on the main thread's next turn, as a script that ended at once would be.
    ThreadFinished::Finished(token.Start());
    return token;
}

QString QVAppleScript::quotedArgument(const QString& text)
{
    return qvr::qvr_appleScriptQuotedArgument(text);
}

QString QVAppleScript::sourceWithParam1(const QString& format, const std::optional<QString>& param1,
                                        const std::optional<QString>& param2)
{
    if (!param1)
        return format;
    QString result;
    result.reserve(format.size() + param1->size() + (param2 ? param2->size() : 0) + 8);
    int used = 0;
    for (qsizetype i = 0; i < format.size(); ++i)
    {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'@')
        {
            const std::optional<QString>& param = used == 0 ? param1 : param2;
            if (used < 2 && param)
            {
                // Parameters are put in once, left to right: a "%@" inside one stays as it is.
                result += quotedArgument(*param);
                ++used;
                ++i;
                continue;
            }
        }
        result += format[i];
    }
    return result;
}
