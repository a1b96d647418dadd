#include "MFramework/ClipboardTokenFetches.h"

#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/ClipboardTokens.h"

namespace ClipboardTokenFetches {

namespace
{

class DataSetSource final : public ClipboardTokenSource
{
public:
    explicit DataSetSource(std::shared_ptr<XClipboardDataSet> set) : mSet(std::move(set)) {}

    QStringList FlavourTypes() const override
    {
        QStringList types;
        mSet->ApplyBlock([&](const QString& type, const QByteArray&) { types.append(type); });
        return types;
    }
    std::optional<QVStyledText> AttributedString() const override { return mSet->AttributedString(false); }
    QString RequireGetText() const override { return mSet->RequireGetText(); }

private:
    std::shared_ptr<XClipboardDataSet> mSet;
};

ClipboardReturn Found(std::shared_ptr<XClipboardDataSet> set, const char* missingKey)
{
    if (!set)
        return ClipboardReturn{nullptr, qvr::localized(QString::fromLatin1(missingKey))};
    return ClipboardReturn{std::make_shared<DataSetSource>(std::move(set)), QString()};
}

} // namespace

void Install(std::function<bool()> executingMacro)
{
    ClipboardTokens::FetchHooks hooks;
    hooks.past = [](int64_t n) {
        const auto set = n < 0 || n > INT32_MAX ? nullptr : XClipboardHistory::Get(int(n));
        return Found(set, "kNoClipboardDataAvailable");
    };
    hooks.trigger = [executingMacro = std::move(executingMacro)] {
        if (Platform::GetProcessRole() == Platform::ProcessRole::Editor)
            return ClipboardReturn{nullptr, qvr::localized(QStringLiteral("kNotAvailableInEditor"))};
        if (!executingMacro || !executingMacro())
            return ClipboardReturn{nullptr, qvr::localized(QStringLiteral("kNotAvailableWhenNotExecutingAMacro"))};
        return Found(TriggerClipboard::GetClipboardDataSet(true), "kNoClipboardTriggerClipboardAvailable");
    };
    hooks.named = [](const QString& name) {
        std::shared_ptr<CSClipboardDataSet> clip = CSClipboardDomain::GetClipDataSetByUID(name);
        if (!clip)
            clip = CSClipboardDomain::GetClipDataSetByDisplayName(name);
        return Found(clip ? clip->GetClipboardDataSet() : nullptr, "kNoNamedClipboardFound");
    };
    ClipboardTokens::SetFetchHooks(std::move(hooks));
}

} // namespace ClipboardTokenFetches
