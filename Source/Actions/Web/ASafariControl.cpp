#include "Actions/Web/ASafariControl.h"

#include <cmath>

#include "Actions/Sources/WebBrowserAction.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const char* const kSafariCommandNames[] = {
    "NewWindow",       "NewTab",      "NextTab",    "PreviousTab", "SelectTab",  "SetTitle",    "WaitForComplete",
    "SetDocumentURL",  "ClickLink",   "SubmitForm", "ResetForm",   "FocusField", "SelectField",
};
constexpr PlistEnum<SafariCommand> kSafariCommands{kSafariCommandNames, kSafariCommandNewTab};

const QString kCommandKey = QStringLiteral("Command");
const QString kArgumentKey = QStringLiteral("Argument");

// The description keys: short (new action, empty argument) and long, by command.
const char* const kShortKeys[] = {
    "kSafariCommandNewWindowShort",     "kSafariCommandNewTabShort",         "kSafariCommandNextTab",
    "kSafariCommandPreviousTab",        "kSafariCommandSelectTabShort",      "kSafariCommandSetTitleShort",
    "kSafariCommandWaitForCompleteShort", "kSafariCommandSetDocumentURLShort", "kSafariCommandClickLinkShort",
    "kSafariCommandSubmitFormShort",    "kSafariCommandResetFormShort",      "kSafariCommandFocusFieldShort",
    "kSafariCommandSelectFieldShort",
};
const char* const kLongKeys[] = {
    "kSafariCommandNewWindowLong",     "kSafariCommandNewTabLong",         "kSafariCommandNextTab",
    "kSafariCommandPreviousTab",       "kSafariCommandSelectTabLong",      "kSafariCommandSetTitleLong",
    "kSafariCommandWaitForCompleteLong", "kSafariCommandSetDocumentURLLong", "kSafariCommandClickLinkLong",
    "kSafariCommandSubmitFormLong",    "kSafariCommandResetFormLong",      "kSafariCommandFocusFieldLong",
    "kSafariCommandSelectFieldLong",
};

double Now()
{
    return Platform::Clock::Get().EventTime();
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASafariControl)
{
    Q_UNUSED(kind);
    return std::make_unique<ASafariControl>();
}

ASafariControl::ASafariControl(WebBrowserInterface* browser, SafariCommand command)
    : mCommand(command), mBrowser(browser)
{
    switch (command)
    {
    case kSafariCommandSelectTab:
        mArgument = QStringLiteral("1");
        break;
    case kSafariCommandSetTitle:
        mArgument = QStringLiteral("My Title");
        break;
    case kSafariCommandWaitForComplete:
        mArgument = QStringLiteral("3");
        break;
    case kSafariCommandSetDocumentURL:
        mArgument = qvr::localized(QStringLiteral("qvDefaultOpenURLValue"));
        break;
    case kSafariCommandClickLink:
        mArgument = QStringLiteral("About");
        break;
    case kSafariCommandSubmitForm:
    case kSafariCommandResetForm:
        mArgument = QStringLiteral("document.forms[0]");
        break;
    case kSafariCommandFocusField:
    case kSafariCommandSelectField:
        mArgument = QStringLiteral("document.forms[0][0]");
        break;
    default:
        mArgument = QString("");
        break;
    }
}

ASafariControl::~ASafariControl()
{
    mToken.AbandonToken();
}

const PlistFields<ASafariControl>& ASafariControl::Fields()
{
    static const PlistFields<ASafariControl> fields{};
    return fields;
}

void ASafariControl::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kCommandKey, kSafariCommands.StoredName(mCommand));
    dictionary.insert(kArgumentKey, mArgument);
    mBrowser->SaveToDictionary(dictionary);
    TokenText::SaveProcessingModeToDictionary(dictionary, mProcessingMode);
}

void ASafariControl::LoadOtherKeys(const QVariantMap& dictionary)
{
    const std::optional<SafariCommand> command = kSafariCommands.Find(dictionary.value(kCommandKey));
    if (!command)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    mCommand = *command;
    mArgument = PlistString(dictionary.value(kArgumentKey)).value_or(QString());
    mBrowser = WebBrowserInterface::InitializeFromDictionary(dictionary);
    mProcessingMode = TokenText::GetProcessingModeFromDictionary(dictionary);
}

void ASafariControl::CopyOtherMembers(const ASafariControl& from)
{
    mCommand = from.mCommand;
    mArgument = from.mArgument;
    mProcessingMode = from.mProcessingMode;
    mBrowser = from.mBrowser;
}

bool ASafariControl::HasTimeOutWithSettings() const
{
    switch (mCommand)
    {
    case kSafariCommandSetTitle:
    case kSafariCommandClickLink:
    case kSafariCommandSubmitForm:
    case kSafariCommandResetForm:
    case kSafariCommandFocusField:
    case kSafariCommandSelectField:
        return false;
    default:
        return true;
    }
}

QString ASafariControl::InternalGetActionDescriptionString() const
{
    const bool useShort = mArgument.isEmpty() &&
                          (mCommand == kSafariCommandNewWindow || mCommand == kSafariCommandNewTab);
    const char* key = (useShort ? kShortKeys : kLongKeys)[mCommand];
    return QVFormat(qvr::localized(QString::fromLatin1(key)), GetWebBrowserName(), mArgument);
}

const char* ASafariControl::NewActionTitleKey() const
{
    return kShortKeys[mCommand];
}

QStringList ASafariControl::GetAddActionByNameExtraSearchString() const
{
    if (mCommand == kSafariCommandNewWindow || mCommand == kSafariCommandNewTab || mCommand == kSafariCommandSetDocumentURL)
        return {QStringLiteral("url")};
    if (mCommand == kSafariCommandWaitForComplete)
        return {QStringLiteral("Pause")};
    return {};
}

void ASafariControl::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    if (mCommand != kSafariCommandNextTab && mCommand != kSafariCommandPreviousTab)
        searchee.Add(mArgument);
    if (mCommand == kSafariCommandWaitForComplete)
        searchee.Add(QStringLiteral("Pause"));
}

float ASafariControl::DoAction()
{
    mStart = Now();
    mMinimumDelay = 0;
    mToken.AbandonToken();
    mToken = ThreadDataHolder();
    const unsigned long long token = mToken.Start();
    WebBrowserAction browser(mBrowser);
    float expansion = 0;
    auto expanded = [&]
    { return TokenText::GetResult(mArgument, {.mode = mProcessingMode, .timeSaved = &expansion}); };
    switch (mCommand)
    {
    case kSafariCommandNewWindow:
        browser.NewWindow(token, expanded());
        return expansion + 10;
    case kSafariCommandNewTab:
        browser.NewTab(token, expanded());
        return expansion + 10;
    case kSafariCommandSetTitle:
        browser.SetTitle(token, expanded());
        return expansion + 10;
    case kSafariCommandSetDocumentURL:
        browser.SetDocumentURL(token, expanded());
        return expansion + 10;
    case kSafariCommandClickLink:
        browser.ClickLink(token, expanded());
        mMinimumDelay = 0.1;
        return expansion + 10;
    case kSafariCommandSubmitForm:
        browser.SubmitForm(token, expanded());
        return expansion + 10;
    case kSafariCommandResetForm:
        browser.ResetForm(token, expanded());
        return expansion + 10;
    case kSafariCommandFocusField:
        browser.FocusField(token, expanded());
        return expansion + 10;
    case kSafariCommandSelectField:
        browser.SelectField(token, expanded());
        return expansion + 10;
    case kSafariCommandNextTab:
        browser.NextTab(token);
        return 2;
    case kSafariCommandPreviousTab:
        browser.PreviousTab(token);
        return 2;
    case kSafariCommandSelectTab:
    {
        double value = 0;
        if (!Calculate::CalculateValue(mArgument, value) || !std::isfinite(value) || std::abs(value) > 2147483647.0)
        {
            ThisActionFailed(QVFormat(QStringLiteral("%@ Control failed to evaluate %@"), GetWebBrowserName(), mArgument));
            return 0;
        }
        browser.SelectTab(token, int32_t(std::round(value)));
        return 4;
    }
    case kSafariCommandWaitForComplete:
        ThreadDataHolder::Finished(token, QString());
        if (!Calculate::CalculateValue(mArgument, mWait))
        {
            ThisActionFailed(QVFormat(QStringLiteral("%@ Control failed to evaluate %@"), GetWebBrowserName(), mArgument));
            return 0;
        }
        mCompleteSince = mLastPoll = Now();
        return 0;
    }
    return 0;
}

bool ASafariControl::IsActionCompleted()
{
    const QVariant reply = mToken.IsFinished();
    if (!reply.isValid())
        return false;
    if (const std::optional<QString> error = mToken.GetError())
    {
        ThisActionFailed(*error);
        return true;
    }
    if (reply.typeId() != QMetaType::QString)
    {
        ThisActionFailed(QStringLiteral("No result returned"));
        return true;
    }
    const double now = Now();
    if (now < mStart + mMinimumDelay)
        return false;
    if (mCommand == kSafariCommandWaitForComplete)
    {
        bool done = now - mCompleteSince > mWait;
        if (done || now - mLastPoll > 0.2)
        {
            mLastPoll = now;
            if (WebBrowserAction(mBrowser).IsComplete())
                done = now - mCompleteSince > mWait;
            else
            {
                mCompleteSince = now;
                done = false;
            }
        }
        return done;
    }
    const QString text = reply.toString();
    if (text != QLatin1String("GOOD"))
    {
        XErrorHandler::LogFormatted("display", QVFormat(QStringLiteral("Web Browser Control action returned “%@”"), text));
        ThisActionFailed(QVFormat(QStringLiteral("Invalid result “%@”"), text));
    }
    return true;
}

void ASafariControl::ActionAborted()
{
    mToken.AbandonToken();
}
