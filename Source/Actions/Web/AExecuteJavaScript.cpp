#include "Actions/Web/AExecuteJavaScript.h"

#include <QFile>
#include <QFileInfo>

#include "Actions/Sources/WebBrowserAction.h"
#include "Platform/QVFormat.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(AExecuteJavaScript)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteJavaScript>();
}

AExecuteJavaScript::AExecuteJavaScript() : AExecuteScriptOf(kDisplayResultsNone)
{
    mIncludedVariables.clear();
}

AExecuteJavaScript::AExecuteJavaScript(WebBrowserInterface* browser) : AExecuteJavaScript()
{
    mBrowser = browser;
}

// A copy starts idle, as the base's does.
AExecuteJavaScript::AExecuteJavaScript(const AExecuteJavaScript& other) : AExecuteScriptOf(other), mBrowser(other.mBrowser)
{
}

AExecuteJavaScript::~AExecuteJavaScript()
{
    mToken.AbandonToken();
}

void AExecuteJavaScript::SaveToDictionary(QVariantMap& dictionary) const
{
    AExecuteBaseScript::SaveToDictionary(dictionary);
    mBrowser->SaveToDictionary(dictionary);
}

void AExecuteJavaScript::InitializeFromDictionary(const QVariantMap& dictionary)
{
    AExecuteBaseScript::InitializeFromDictionary(dictionary);
    mBrowser = WebBrowserInterface::InitializeFromDictionary(dictionary);
}

QString AExecuteJavaScript::GetScriptTypeName() const
{
    static const QString format = qvr::localized(QStringLiteral("qvExecuteJavaScriptType"));
    return QVFormat(format, mBrowser->GetName());
}

QString AExecuteJavaScript::ShellCommandForTempScriptHolder(const TempScriptHolder&) const
{
    // Nothing runs as a process: the page evaluates the script.
    return QString();
}

std::optional<QString> AExecuteJavaScript::PageScript()
{
    QString source = mText;
    if (!mUseText)
    {
        const std::optional<QString> path = FileReference::PathToActualPath(mPath);
        QFile file(path.value_or(QString()));
        if (!path || !file.open(QIODevice::ReadOnly))
        {
            QVLog("always", "Execute JavaScript could not read file %@", file.errorString());
            return std::nullopt;
        }
        source = QString::fromUtf8(file.readAll());
        SetScriptDisplayName(QFileInfo(*path).fileName());
    }
    const QString wrapped = WebBrowserAction::JavaScriptWithVariables(mModernSyntax, mIncludedVariables, source);
    QVLog("JavaScript", "script is [%@]", wrapped);
    return wrapped;
}

float AExecuteJavaScript::DoAction()
{
    if (!PrepareRun())
        return 0;
    mToken.AbandonToken();
    mToken = ThreadDataHolder();
    const std::optional<QString> script = PageScript();
    if (!script)
    {
        ScriptFinished(QByteArray(), QByteArray(), 1);
        return 0;
    }
    const unsigned long long token = mToken.Start();
    WebBrowserAction(mBrowser).MainStringAsyncExecuteWithSource(token,
                                                               mBrowser->GetDoJavascriptAppleScript(*script, 1));
    if (DisplayData().GetKind() == kDisplayResultsAsynchronously)
        mToken = ThreadDataHolder(); // nobody waits for the reply
    return 10;
}

bool AExecuteJavaScript::IsActionCompleted()
{
    if (mToken.Token() != ThreadDataHolder::kNull)
    {
        const QVariant reply = mToken.IsFinished();
        if (!reply.isValid())
            return false;
        const std::optional<QString> error = mToken.GetError();
        mToken.AbandonToken();
        mToken = ThreadDataHolder();
        if (error)
            ScriptFinished(QByteArray(), error->toUtf8(), 1);
        else
            ScriptFinished(reply.toString().toUtf8(), QByteArray(), 0);
    }
    return AExecuteBaseScript::IsActionCompleted();
}

void AExecuteJavaScript::ActionAborted()
{
    mToken.AbandonToken();
    mToken = ThreadDataHolder();
    AExecuteBaseScript::ActionAborted();
}
