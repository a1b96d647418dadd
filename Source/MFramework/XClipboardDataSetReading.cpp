// Reading the system clipboard into a data set: which flavours are worth keeping, the transient
// and concealed marks, the source application, and re-reading until the clipboard holds still.
//
// The pasteboard gives one item whose flavours are its targets. A target with a flavour-table
// entry is kept under the system's flavour name, any other under its own name. Other encodings of
// a kept target are reported with kDerivedTargetFlags and never fetched, except UTF8_STRING when
// nothing else carries the UTF-8 text. A password manager's "secret" hint reads as the concealed
// marker. The change count stands for synchronisation: a move during an attempt is the sync
// error, a listed target that will not convert the flavour error.
#include "MFramework/XClipboardDataSet.h"

#include <cmath>

#include <QStringDecoder>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/Pasteboard.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const QString kBuiltInIgnoredFlavors = QStringLiteral(
    "dyn.agk8ywxw2ea|dyn.ah62d4rv4gk8ycwndkk|dyn.ah62d4rv4gu8zaxcxmuufa4dtsv1y24psqzggc8pfsk|"
    "dyn.ah62d4rv4gk8y2xwpnq|dyn.ah62d4rv4gk8y8wwqmq|dyn.agk8y2xwpnq|dyn.agk8y8wwqmq|dyn.ah62d4rv4gk81g7d3ru|"
    "dyn.agk81n65yru|com.adobe.illustrator.aicb|com.adobe.illustrator.hfs|dyn.agk8ynxncnq|"
    "dyn.ah62d4rv4gk8ynxncnq|com.microsoft.Link-Source|com.microsoft.ObjectLink|com.microsoft.DataObject|"
    "com.microsoft.ole.source..*|com.microsoft.ShadowWorkbook|"
    "dyn.ah62d4qmxhk4d425try1g44pdsm11g55gsu1e82xnqzv1kxdmr3zu|"
    "dyn.ah62d4qmxhk4d425try1g44pdsm11g55gsu1e24psrq0zg55zsmv0n|"
    "dyn.ah62d4qmxhk4d425try1g44pdsm11g55gsu1ek2pyqfh0e4xfqr4a");
const QString kBuiltInTransientFlavors = QStringLiteral(
    "^(de.petermaurer.TransientPasteboardType|com.typeit4me.clipping|Pasteboard generator type|"
    "org.nspasteboard.TransientType)$");

const QString kMicrosoftType = QStringLiteral("dyn.ah62d4qmxhk4d425try1g44pdsm11g55gsu1e24psrq0zg55zsmv0n");
const QString kRemoteClipboard = QStringLiteral("com.apple.is-remote-clipboard");
const QString kPDF = QStringLiteral("com.adobe.pdf");
const QString kTolerantFlavor = QStringLiteral("dyn.ah62d4rv4gk81n65yru");
const QString kPasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");
const QString kX11UTF8 = QStringLiteral("UTF8_STRING");

constexpr int kMaxAttempts = 10;
constexpr qsizetype kMaxItems = 2000;

struct ReaderPreferences
{
    QString ignored;
    QString transient;
    bool excludeMicrosoftPDF = true;
    bool excludeMultipleImages = true;
};

std::optional<ReaderPreferences>& ReaderStorage()
{
    static std::optional<ReaderPreferences> preferences;
    return preferences;
}

const ReaderPreferences& Reader()
{
    std::optional<ReaderPreferences>& stored = ReaderStorage();
    if (!stored)
    {
        using namespace QVPreferences;
        ReaderPreferences p;
        if (auto whole = Get(kIgnoredClipboardFlavorsID))
            p.ignored = *whole;
        else if (auto extra = Get(kExtraIgnoredClipboardFlavorsID))
            p.ignored = QStringLiteral("^(%1|%2)$").arg(kBuiltInIgnoredFlavors, *extra);
        else
            p.ignored = QStringLiteral("^(%1)$").arg(kBuiltInIgnoredFlavors);
        p.transient = Get(kTransientClipboardFlavorsID).value_or(kBuiltInTransientFlavors);
        p.excludeMicrosoftPDF = Get(kExcludeMicrosoftPDFFlavorID);
        p.excludeMultipleImages = Get(kExcludeMultipleImageFlavorsID);
        stored = p;
    }
    return *stored;
}

XClipboardDataSet::FlavorDebugHooks& DebugHooks()
{
    static XClipboardDataSet::FlavorDebugHooks hooks;
    return hooks;
}

// One offered target and the flavour it is kept under.
struct Offer
{
    QString target;
    QString flavor;
};

// The targets as flavours; the password manager's hint is looked at, since only its content
// says whether it marks a secret.
std::vector<Offer> OffersOf(Platform::XPasteboard& pasteboard, const QStringList& targets)
{
    bool hasUTF8 = false;
    for (const QString& target : targets)
        hasUTF8 = hasUTF8 || Platform::FlavourForMimeType(target) == ClipboardType::kUTF8PlainText;
    std::vector<Offer> offers;
    for (const QString& target : targets)
    {
        QString flavor = Platform::FlavourForMimeType(target);
        if (flavor.isEmpty())
            flavor = target;
        if (target == kX11UTF8 && !hasUTF8)
            flavor = ClipboardType::kUTF8PlainText;
        if (target == kPasswordManagerHint)
        {
            bool tooLarge = false;
            auto hint = pasteboard.ReadAtMost(target, 64, tooLarge);
            if (hint && hint->trimmed() == "secret")
                flavor = ClipboardType::kConcealed;
        }
        offers.push_back({target, flavor});
    }
    return offers;
}

uint32_t FlagsOf(Platform::XPasteboard& pasteboard, const Offer& offer)
{
    // UTF8_STRING standing in for the missing UTF-8 text is the content itself.
    if (offer.target == kX11UTF8 && offer.flavor == ClipboardType::kUTF8PlainText)
        return 0;
    return pasteboard.TargetFlags(offer.target);
}

bool Matches(const QString& text, const QString& pattern)
{
    return !pattern.isEmpty() && qvr::isMatchedByRegex(text, pattern);
}

} // namespace

void ResetClipboardReaderPreferences()
{
    ReaderStorage().reset();
}

void XClipboardDataSet::SetFlavorDebugHooks(FlavorDebugHooks hooks)
{
    DebugHooks() = std::move(hooks);
}

bool XClipboardDataSet::FlavorDebugging()
{
    const FlavorDebugHooks& hooks = DebugHooks();
    return (hooks.trackInitialBadFlavors && hooks.trackInitialBadFlavors()) ||
           (hooks.debugIgnoreFlavors && hooks.debugIgnoreFlavors().has_value());
}

QString FlavorFlagsValue(uint32_t flags)
{
    static const std::pair<uint32_t, const char*> kLabels[] = {
        {0x1, "sender only"},  {0x2, "sender translated"},   {0x4, "not saved"},
        {0x8, "request only"}, {0x100, "system translated"}, {0x200, "promised"},
    };
    const QString hex = QStringLiteral("%1").arg(flags, 8, 16, QLatin1Char('0')).toUpper();
    QStringList labels;
    for (const auto& [bit, label] : kLabels)
        if (flags & bit)
            labels << QString::fromLatin1(label);
    if (labels.isEmpty())
        return hex;
    return QStringLiteral("%1 (%2)").arg(hex, labels.join(QStringLiteral(", ")));
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(Platform::XPasteboard& pasteboard,
                                                                 bool readTransient)
{
    const ReaderPreferences& prefs = Reader();
    const qint64 maxSize = QVPreferences::Get(QVPreferences::kClipboardFlavorMaximumSizeID);
    const float delay = QVPreferences::Get(QVPreferences::kClipboardSyncDelayID);
    const FlavorDebugHooks& hooks = DebugHooks();
    const bool tracking = hooks.trackInitialBadFlavors && hooks.trackInitialBadFlavors();
    QStringList tracked;
    std::optional<std::set<QString>> skip;
    if (hooks.debugIgnoreFlavors)
        skip = hooks.debugIgnoreFlavors();
    if (skip && XErrorHandler::MaybeShouldLog("display"))
        QVLog("display", "Testing debugIgnoreFlavors: %@",
              QStringList(skip->begin(), skip->end()).join(QLatin1Char('|')));

    qint64 synced = pasteboard.ChangeCount();
    std::shared_ptr<XClipboardDataSet> set;
    for (int attempt = 0;;)
    {
        // Whole microseconds, as the delay has always been applied.
        Platform::Clock::Get().Sleep(std::trunc(double(delay) * 1000000.0) / 1000000.0);
        set = std::make_shared<XClipboardDataSet>();
        set->SetSourceToFrontApp();
        QVLog("Pasteboard", "Source of new clipboard set to %@", set->mSourceBundleID);
        tracked.clear();

        const qint64 startCount = pasteboard.ChangeCount();
        bool needsSync = false;
        bool flavorError = false;
        auto moved = [&] { return pasteboard.ChangeCount() != startCount; };

        auto targets = pasteboard.Targets();
        needsSync = moved();
        qsizetype count = targets ? (targets->names.isEmpty() ? 0 : 1) : 0;
        if (targets && targets->count >= kMaxItems)
        {
            QVAssertFailed("theErr != noErr || count < 2000");
            QVLog("always", "PasteboardGetItemCount Error %d %ld", 0, long(targets->count));
            needsSync = true;
            count = 0;
        }
        for (qsizetype item = 1; item <= count && !needsSync; ++item)
        {
            const std::vector<Offer> offers = OffersOf(pasteboard, targets->names);
            if (moved())
            {
                needsSync = true;
                break;
            }
            bool microsoft = false;
            bool realImage = false;
            for (const Offer& offer : offers)
            {
                if (Matches(offer.flavor, prefs.transient))
                {
                    QVLog("Pasteboard", "Transient flavor avoided: %@", offer.flavor);
                    set->mTransient = true;
                }
                else if (offer.flavor == ClipboardType::kConcealed)
                {
                    QVLog("Pasteboard", "Concealed type noted: %@", offer.flavor);
                    set->mConcealed = true;
                }
                else if (offer.flavor == kMicrosoftType)
                {
                    QVLog("Pasteboard", "Microsoft type noted: %@", offer.flavor);
                    microsoft = true;
                }
                else if (offer.flavor == ClipboardType::kPNG || offer.flavor == ClipboardType::kTIFF)
                {
                    const uint32_t flags = FlagsOf(pasteboard, offer);
                    QVLog("Pasteboard",
                          offer.flavor == ClipboardType::kPNG ? "PNG noted: %@ (%@)" : "TIFF noted: %@ (%@)",
                          offer.flavor, FlavorFlagsValue(flags));
                    if ((flags & Platform::kDerivedTargetFlags) == 0)
                        realImage = true;
                }
            }
            if (!readTransient && set->mTransient)
            {
                QVLog("Pasteboard", "Dont read data of transient clipboards");
                continue;
            }
            for (const Offer& offer : offers)
            {
                if (needsSync)
                    break;
                const QString& flavor = offer.flavor;
                if (flavor == ClipboardType::kSource)
                {
                    bool tooLarge = false;
                    auto data = pasteboard.ReadAtMost(offer.target, maxSize, tooLarge);
                    if (tooLarge)
                        QVLog("always", "Ignoring large clipboard flavor: %@ (%ld - max is %lld)", flavor,
                              long(maxSize + 1), (long long)maxSize);
                    else if (data)
                    {
                        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                        const QString decoded = decoder.decode(*data);
                        if (!decoder.hasError())
                        {
                            set->mSourceBundleID = decoded;
                            set->mSourcePath.reset();
                            QVLog("Pasteboard", "Source of new clipboard explicitly set to %@", decoded);
                        }
                        else
                            QVLog("always", "Ignoring source clipboard flavor not UTF8 string: %@ (%ld)",
                                  flavor, long(data->size()));
                    }
                    continue;
                }
                if (flavor == kRemoteClipboard)
                {
                    QVLog("Pasteboard", "Flavor is remote clipboard: %@", flavor);
                    set->mSourceBundleID = kRemoteClipboard;
                    set->mSourcePath.reset();
                    continue;
                }
                if (Matches(flavor, prefs.ignored))
                {
                    QVLog("Pasteboard", "Flavor avoided: %@", flavor);
                    continue;
                }
                if (Matches(flavor, prefs.transient))
                {
                    QVLog("Pasteboard", "Transient flavor skipped: %@", flavor);
                    continue;
                }
                if (qvr::isMatchedByRegex(flavor, QStringLiteral("^org.nspasteboard..*")))
                {
                    QVLog("Pasteboard", "org.nspasteboard flavor skipped: %@", flavor);
                    continue;
                }
                if (skip && skip->contains(flavor))
                {
                    QVLog("display", "debugIgnoreFlavors skipped: %@", flavor);
                    continue;
                }
                if (flavor == kPDF && prefs.excludeMicrosoftPDF && microsoft)
                {
                    QVLog("Pasteboard", "Flavor avoided: %@ (Microsoft)", flavor);
                    continue;
                }
                if (prefs.excludeMultipleImages && realImage && flavor != ClipboardType::kPNG &&
                    flavor != ClipboardType::kTIFF && ClipboardTypeConformsTo(flavor, ClipboardType::kImage))
                {
                    QVLog("Pasteboard", "Flavor avoided: %@ (Extra Image)", flavor);
                    continue;
                }
                tracked << flavor;
                const uint32_t flags = FlagsOf(pasteboard, offer);
                QVLog("Pasteboard", "PasteboardGetItemFlavorFlags %d %@ %@", 0, flavor,
                      FlavorFlagsValue(flags));
                if (moved())
                {
                    needsSync = true;
                    break;
                }
                if (flags & Platform::kDerivedTargetFlags)
                {
                    QVLog("Pasteboard", "Flavor not saved: %@", flavor);
                    continue;
                }
                bool tooLarge = false;
                auto data = pasteboard.ReadAtMost(offer.target, maxSize, tooLarge);
                const bool changed = moved();
                QVLog("Pasteboard", "PasteboardCopyItemFlavorData %d %@", data || tooLarge ? 0 : -25133,
                      flavor);
                if (tooLarge)
                {
                    QVLog("always", "Ignoring large clipboard flavor: %@ (%ld - max is %lld)", flavor,
                          long(maxSize + 1), (long long)maxSize);
                    needsSync = changed;
                    continue;
                }
                if (!data)
                {
                    if (flavor == kTolerantFlavor && attempt >= 2)
                    {
                        QVLog("Pasteboard", "PasteboardCopyItemFlavorData ignoring erorr %d on flavor %@",
                              -25133, flavor);
                        continue;
                    }
                    if (changed)
                        needsSync = true;
                    else
                        flavorError = true;
                    continue;
                }
                if (changed)
                {
                    needsSync = true;
                    break;
                }
                set->InsertClipData(flavor, *data);
            }
        }

        const qint64 now = pasteboard.ChangeCount();
        const bool modified = now != synced;
        synced = now;
        if (modified && !needsSync)
            QVLog("Pasteboard", "Final PasteboardSynchronize needs sync!");
        const bool badCopy = set->IsBadCopy();
        if (badCopy)
            QVLog("Pasteboard", "Bad clipboard copy (just web archive), retrying");
        if (flavorError)
            QVLog("Pasteboard", "Got flavour error, needs sync!");
        QVLog("Pasteboard", "Final PasteboardSynchronize flags %@ (count was %ld)",
              FlavorFlagsValue(modified ? 1 : 0), long(count));
        if (set->IsNoFlavors())
            QVLog("Pasteboard", "Resulting Clipboard Data was Empty, retrying");
        if (!badCopy && !needsSync && !flavorError && !set->IsNoFlavors() && !modified)
            break;
        QVLog("Pasteboard", "Pasteboard needs sync, retrying");
        if (++attempt >= kMaxAttempts)
            break;
    }

    if (tracking && hooks.setInitialBadFlavors)
        hooks.setInitialBadFlavors(tracked);
    set->CompleteInitialization();
    set->SetTextEquivalentFromFlavors();
    if (!set->mConcealed)
        set->mConcealed = set->LooksLikePassword();
    return set;
}
