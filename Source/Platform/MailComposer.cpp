#include "Platform/MailComposer.h"

#include <algorithm>

#include <QProcess>
#include <QStandardPaths>

#include "Platform/EngineEnvironment.h"
#include "Platform/Processes.h"

namespace Platform
{

namespace
{
QString& ComposerOverride()
{
    static QString program;
    return program;
}

QStringList SearchPath()
{
    return EngineEnvironment::Value(QStringLiteral("PATH")).value_or(QString()).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString ComposerProgram()
{
    if (!ComposerOverride().isEmpty())
        return ComposerOverride();
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"), SearchPath());
}

// xdg-email is a /bin/sh script that passes every text through `echo`; where /bin/sh is dash
// (Debian's), that echo turns "\n", "\t" and the like into control characters and cuts the
// text at "\c". Bash's echo leaves backslashes alone, so a text with a backslash has the script
// run under bash when there is one (texts without, the commoner case, keep the quicker start of
// the script's own shell): the program is still the script itself, our texts still separate
// arguments.
QStringList Invocation(const QString& program, const QStringList& arguments, QString& interpreter)
{
    interpreter = program;
    if (!ComposerOverride().isEmpty())
        return arguments;
    if (std::none_of(arguments.begin(), arguments.end(),
                     [](const QString& argument) { return argument.contains(u'\\'); }))
        return arguments;
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"), SearchPath());
    if (bash.isEmpty())
        return arguments;
    interpreter = bash;
    return QStringList{program} + arguments;
}

void AddEach(QStringList& arguments, const QString& option, const QStringList& values)
{
    for (const QString& value : values)
        if (!value.isEmpty())
            arguments << option << value;
}
} // namespace

void SetMailComposerProgram(const QString& program)
{
    ComposerOverride() = program;
}

QStringList MailComposerArguments(const MailDraft& draft)
{
    // Our texts are UTF-8 already; without --utf8 xdg-email runs them through iconv from the
    // locale's character set.
    QStringList arguments{QStringLiteral("--utf8")};
    // Every address goes behind --to: a bare argument that begins "mailto:" would be taken as
    // the whole URL, parameters and all.
    AddEach(arguments, QStringLiteral("--to"), draft.to);
    AddEach(arguments, QStringLiteral("--cc"), draft.cc);
    AddEach(arguments, QStringLiteral("--bcc"), draft.bcc);
    if (!draft.subject.isEmpty())
        arguments << QStringLiteral("--subject") << draft.subject;
    if (draft.body && !draft.body->isEmpty())
        arguments << QStringLiteral("--body") << *draft.body;
    if (!draft.attachment.isEmpty())
        arguments << QStringLiteral("--attach") << draft.attachment;
    return arguments;
}

QVResult<void> ComposeMail(const MailDraft& draft, std::function<void(bool handedOver)> done)
{
    const QString program = ComposerProgram();
    if (program.isEmpty())
        return QVFailure(QStringLiteral("Composing mail is not available on this system (xdg-email is not installed)"));
    // xdg-email may wait for the mail handler to finish, so it is never waited for here.
    QString interpreter;
    const QStringList arguments = Invocation(program, MailComposerArguments(draft), interpreter);
    if (const auto error = StartUnwaitedProcess(interpreter, arguments, std::move(done)))
        return QVFailure(QStringLiteral("The mail composer could not be started: %1").arg(*error));
    return {};
}

} // namespace Platform
