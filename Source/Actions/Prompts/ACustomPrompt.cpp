#include "Actions/Prompts/ACustomPrompt.h"

#include <QFileInfo>

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVVariables.h"
#include "Platform/QVFormat.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
const QString kUseTextKey = QStringLiteral("UseText");
const QString kTextKey = QStringLiteral("Text");
const QString kPathKey = QStringLiteral("Path");

void SetHTMLResultButton(const QString& text)
{
    QVVariables::SetExecutionGroupSpecialValue(VariableInstanceInformation::FromCurrent(),
                                               kQVVariablesHTMLResultButton, text);
}
} // namespace

QV_DEFINE_ACTION_MAKER(ACustomPrompt)
{
    Q_UNUSED(kind);
    return std::make_unique<ACustomPrompt>();
}

const PlistFields<ACustomPrompt>& ACustomPrompt::Fields()
{
    static const PlistFields<ACustomPrompt> fields{
        PlistKey<&ACustomPrompt::mUseText>(kUseTextKey, true, PlistWrite::Always),
        PlistKey<&ACustomPrompt::mFloating>(QStringLiteral("Floating"), true, PlistWrite::Always),
        PlistKey<&ACustomPrompt::mAsynchronously>(QStringLiteral("Asynchronously"), false),
        PlistKey<&ACustomPrompt::mResizable>(QStringLiteral("Resizable"), false),
        PlistKey<&ACustomPrompt::mHasTitle>(QStringLiteral("HasTitle"), true),
        PlistKey<&ACustomPrompt::mTransparent>(QStringLiteral("Transparent"), false),
    };
    return fields;
}

// Only the source that use text selects is kept.
void ACustomPrompt::LoadOtherKeys(const QVariantMap& dictionary)
{
    const QVariant& value = dictionary.value(mUseText ? kTextKey : kPathKey);
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    (mUseText ? mText : mPath) = text;
}

void ACustomPrompt::SaveOtherKeys(QVariantMap& dictionary) const
{
    if (mUseText)
        dictionary.insert(kTextKey, mText);
    else
        dictionary.insert(kPathKey, mPath);
}

QString ACustomPrompt::InternalGetActionDescriptionString() const
{
    if (mUseText)
        return qvr::localized(mFloating ? QStringLiteral("qvCustomPromptFloatingTitleWithText")
                                        : QStringLiteral("qvCustomPromptTitleWithText"));
    return QVFormat(qvr::localized(mFloating ? QStringLiteral("qvCustomPromptFloatingTitleWithPathFormat")
                                             : QStringLiteral("qvCustomPromptTitleWithPathFormat")),
                    FileReference::PathToName(mPath));
}

void ACustomPrompt::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mUseText ? mText : mPath);
}

QStringList ACustomPrompt::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("ask"), QStringLiteral("choose"), QStringLiteral("select"),
            QStringLiteral("input"), QStringLiteral("InputBox")};
}

void ACustomPrompt::DropWindow()
{
    mWindow.Destroy();
    mPrompt = nullptr;
}

float ACustomPrompt::DoAction()
{
    DropWindow();
    SetHTMLResultButton(QString());
    std::unique_ptr<TempScriptHolder> holder;
    if (mUseText)
        // The text goes as it is: pages read variables through the bridge, not through tokens.
        holder = TempScriptHolder::WithContents(mText.toUtf8(), QStringLiteral("Quavrel-Custom-Prompt"),
                                                QStringLiteral("html"));
    else
    {
        const std::optional<QString> path = FileReference::PathToActualPath(mPath);
        if (!path || !QFileInfo::exists(*path))
        {
            ThisActionFailed(QStringLiteral("Custom Prompt failed to get HTML file"));
            return 10;
        }
        holder = TempScriptHolder::WithPath(*path);
    }
    if (!holder || !holder->Path())
    {
        ThisActionFailed(QStringLiteral("Custom Prompt failed to get HTML file"));
        return 10;
    }
    HCustomPromptSettings settings;
    settings.floating = GetFloating();
    settings.transparent = GetTransparent();
    settings.resizable = GetResizable();
    settings.hasTitle = GetHasTitle();
    QVResult<std::unique_ptr<HCustomPromptController>> prompt =
        HEngineWindows::Get().NewCustomPrompt(std::move(holder), settings);
    if (!prompt)
    {
        ThisActionFailed(prompt.error());
        return 10;
    }
    // An asynchronous prompt lives on by itself; letting the hold go leaves it open.
    if (!mAsynchronously)
    {
        mPrompt = prompt->get();
        mWindow.Set(std::move(*prompt));
    }
    return 10;
}

bool ACustomPrompt::IsActionCompleted()
{
    if (mWindow.IsEmpty() || !mPrompt)
        return true;
    if (!mPrompt->IsComplete())
        return false;
    SetHTMLResultButton(mPrompt->Result());
    DropWindow();
    return true;
}

void ACustomPrompt::ActionAborted()
{
    DropWindow();
}
