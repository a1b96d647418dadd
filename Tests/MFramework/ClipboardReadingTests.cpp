#include <gtest/gtest.h>

#include <map>

#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/Pasteboard.h"
#include "TestSupport.h"

using namespace Platform;

namespace ClipboardReadingTests
{

// A clipboard owner that answers as scripted: targets in order, each with its bytes (or a
// declared size, so that huge content needs no memory), its flags and what reading it does.
class ScriptedPasteboard final : public XPasteboard
{
public:
    struct Target
    {
        QString name;
        QByteArray data;
        uint32_t flags = 0;
        qint64 declaredSize = -1;
        bool converts = true;
    };

    explicit ScriptedPasteboard(std::vector<Target> targets) : mTargets(std::move(targets)) {}
    ScriptedPasteboard(std::initializer_list<Target> targets) : mTargets(targets) {}

    QString Name() const override { return QStringLiteral("scripted"); }
    qint64 ChangeCount() override { return mChangeCount; }
    QVResult<void> Write(PasteboardContents) override { return QVFailure(QStringLiteral("read only")); }
    QVResult<QStringList> Types() override
    {
        QStringList names;
        for (const Target& target : mTargets)
            names << target.name;
        return names;
    }
    QVResult<TargetList> Targets() override
    {
        ++targetReads;
        QVResult<QStringList> names = Types();
        return TargetList{*names, std::max<qsizetype>(names->size(), claimedCount)};
    }
    uint32_t TargetFlags(const QString& name) override
    {
        for (const Target& target : mTargets)
            if (target.name == name)
                return target.flags | XPasteboard::TargetFlags(name);
        return 0;
    }
    QVResult<QByteArray> Read(const QString& name) override
    {
        ++reads[name];
        if (onRead)
            onRead(name);
        for (const Target& target : mTargets)
            if (target.name == name && target.converts)
                return target.data;
        return QVFailure(PasteboardTypeMissing(name));
    }
    QVResult<QByteArray> ReadAtMost(const QString& name, qint64 maxBytes, bool& tooLarge) override
    {
        for (const Target& target : mTargets)
            if (target.name == name && target.declaredSize > maxBytes)
            {
                ++reads[name];
                tooLarge = true;
                return QVFailure(QStringLiteral("too large"));
            }
        return XPasteboard::ReadAtMost(name, maxBytes, tooLarge);
    }

    std::map<QString, int> reads;
    int targetReads = 0;
    qsizetype claimedCount = 0;
    std::function<void(const QString&)> onRead;
    qint64 mChangeCount = 1;

private:
    std::vector<Target> mTargets;
};

const QString kText = QStringLiteral("text/plain;charset=utf-8");

QStringList TypesOf(XClipboardDataSet& set)
{
    QStringList types;
    set.ApplyBlock([&](const QString& type, const QByteArray&) { types << type; });
    return types;
}

class ClipboardReading : public testing::Test
{
protected:
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kIgnoredClipboardFlavorsID);
        XClipboardDataSet::ReloadPreferencesForTesting();
    }
};

TEST_F(ClipboardReading, KeepsOnlyFlavoursWorthKeeping)
{
    const QByteArray png("\x89PNG fake");
    struct Case
    {
        const char* name;
        std::vector<ScriptedPasteboard::Target> targets;
        QStringList kept;
    };
    const Case cases[] = {
        {"derived encodings are never fetched",
         {{"TARGETS", "x"}, {"UTF8_STRING", "x"}, {kText, "text"}, {"STRING", "x"}, {"TIMESTAMP", "x"}},
         {"public.utf8-plain-text"}},
        {"UTF8_STRING alone is the text",
         {{"TARGETS", "x"}, {"UTF8_STRING", "text"}},
         {"public.utf8-plain-text"}},
        {"a real PNG hides other images",
         {{"image/png", png}, {"image/jpeg", "jpeg"}, {"text/html", "<b>x</b>"}},
         {"public.html", "public.png"}},
        {"a JPEG alone is kept", {{"image/jpeg", "jpeg"}}, {"image/jpeg"}},
        // A PNG that is not saved is no real image, so the JPEG beside it is kept; the PNG itself
        // is skipped as not worth saving.
        {"a PNG not saved", {{"image/png", png, 0x4}, {"image/jpeg", "jpeg"}}, {"image/jpeg"}},
        {"Office PDF",
         {{"dyn.ah62d4qmxhk4d425try1g44pdsm11g55gsu1e24psrq0zg55zsmv0n", "ms"},
          {"com.adobe.pdf", "%PDF"},
          {kText, "cell"}},
         // The Microsoft type itself is on the ignored list.
         {"public.utf8-plain-text"}},
        {"PDF alone",
         {{"com.adobe.pdf", "%PDF"}, {kText, "cell"}},
         {"com.adobe.pdf", "public.utf8-plain-text"}},
        {"a huge flavour is dropped",
         {{"application/x-huge", {}, 0, 150000000}, {kText, "rest"}},
         {"public.utf8-plain-text"}},
        {"built-in ignored types",
         {{"com.microsoft.DataObject", "ole"}, {"public.rtf", "{\\rtf1 x}"}},
         {"public.rtf"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedPasteboard pasteboard(c.targets);
        auto set = XClipboardDataSet::MakeShared(pasteboard, false);
        EXPECT_EQ(TypesOf(*set), c.kept);
        for (const char* never : {"TARGETS", "STRING", "TIMESTAMP"})
            EXPECT_EQ(pasteboard.reads[never], 0) << never;
    }

    QVPreferences::Set(QVPreferences::kIgnoredClipboardFlavorsID, QStringLiteral("^public.rtf$"));
    XClipboardDataSet::ReloadPreferencesForTesting();
    ScriptedPasteboard replaced({{"com.microsoft.DataObject", "ole"}, {"text/rtf", "{\\rtf1 x}"}});
    EXPECT_EQ(TypesOf(*XClipboardDataSet::MakeShared(replaced, false)),
              QStringList{"com.microsoft.DataObject"});
}

TEST_F(ClipboardReading, MarkersSetTheSetsMarksAndAreNotKept)
{
    ScriptedPasteboard transient({{"org.nspasteboard.TransientType", ""}, {kText, "moving"}});
    auto skipped = XClipboardDataSet::MakeShared(transient, false);
    EXPECT_TRUE(skipped->IsTransient());
    EXPECT_TRUE(skipped->IsEmpty());
    EXPECT_EQ(transient.reads[kText], 0);
    auto read = XClipboardDataSet::MakeShared(transient, true);
    EXPECT_TRUE(read->IsTransient());
    EXPECT_EQ(TypesOf(*read), QStringList{"public.utf8-plain-text"});

    ScriptedPasteboard concealed({{"org.nspasteboard.ConcealedType", ""}, {kText, "hunter two"}});
    auto hidden = XClipboardDataSet::MakeShared(concealed, false);
    EXPECT_TRUE(hidden->IsConcealed());
    EXPECT_EQ(TypesOf(*hidden), QStringList{"public.utf8-plain-text"});

    ScriptedPasteboard hint({{"x-kde-passwordManagerHint", "secret"}, {kText, "hunter two"}});
    auto hinted = XClipboardDataSet::MakeShared(hint, false);
    EXPECT_TRUE(hinted->IsConcealed());
    EXPECT_EQ(TypesOf(*hinted), QStringList{"public.utf8-plain-text"});

    ScriptedPasteboard looksLike({{kText, "abc12def!xyz"}});
    EXPECT_TRUE(XClipboardDataSet::MakeShared(looksLike, false)->IsConcealed());
    ScriptedPasteboard plain({{kText, "hunter two"}});
    EXPECT_FALSE(XClipboardDataSet::MakeShared(plain, false)->IsConcealed());

    ScriptedPasteboard source({{"org.nspasteboard.source", "org.example.editor"}, {kText, "from there"}});
    auto sourced = XClipboardDataSet::MakeShared(source, false);
    EXPECT_EQ(sourced->GetSourceBundleID(), "org.example.editor");
    EXPECT_EQ(sourced->GetSourcePath(), std::nullopt);
    EXPECT_EQ(TypesOf(*sourced), QStringList{"public.utf8-plain-text"});
}

TEST_F(ClipboardReading, RetriesUntilTheClipboardHoldsStill)
{
    // A lone web archive is published before the rest: read ten times, then taken.
    ScriptedPasteboard archive({{"com.apple.webarchive", "archive"}});
    auto bad = XClipboardDataSet::MakeShared(archive, false);
    EXPECT_EQ(archive.reads["com.apple.webarchive"], 10);
    EXPECT_TRUE(bad->IsBadCopy());

    // So many targets are never read one by one.
    ScriptedPasteboard crowded({{kText, "x"}});
    crowded.claimedCount = 2000;
    auto none = XClipboardDataSet::MakeShared(crowded, false);
    EXPECT_EQ(crowded.targetReads, 10);
    EXPECT_EQ(crowded.reads[kText], 0);
    EXPECT_TRUE(none->IsEmpty());

    // A change while reading starts again; the settled clipboard is taken.
    ScriptedPasteboard changing({{kText, "settled"}});
    changing.onRead = [&](const QString&)
    {
        if (changing.reads[kText] == 1)
            ++changing.mChangeCount;
    };
    auto settled = XClipboardDataSet::MakeShared(changing, false);
    EXPECT_EQ(changing.reads[kText], 2);
    EXPECT_EQ(settled->PlainText(), "settled");

    // A target that will not convert is a flavour error: retried, then taken without it.
    ScriptedPasteboard failing({{"application/x-broken", "x", 0, -1, false}, {kText, "still here"}});
    auto partial = XClipboardDataSet::MakeShared(failing, false);
    EXPECT_EQ(failing.reads["application/x-broken"], 10);
    EXPECT_EQ(TypesOf(*partial), QStringList{"public.utf8-plain-text"});

    EXPECT_EQ(FlavorFlagsValue(0x106), "00000106 (sender translated, not saved, system translated)");
    EXPECT_EQ(FlavorFlagsValue(0), "00000000");
}

TEST_F(ClipboardReading, TheFlavourDebuggingWindowSkipsAndSeesTypes)
{
    QStringList seen;
    XClipboardDataSet::SetFlavorDebugHooks({[] { return true; },
                                            [] { return std::optional<std::set<QString>>({"public.html"}); },
                                            [&](const QStringList& types) { seen = types; }});
    ScriptedPasteboard pasteboard({{"text/html", "<b>x</b>"}, {kText, "x"}, {"TARGETS", ""}});
    auto set = XClipboardDataSet::MakeShared(pasteboard, false);
    XClipboardDataSet::SetFlavorDebugHooks({});
    EXPECT_EQ(TypesOf(*set), QStringList{"public.utf8-plain-text"});
    EXPECT_EQ(pasteboard.reads["text/html"], 0);
    // The types that were looked at, the derived one included, the skipped one not.
    EXPECT_EQ(seen, (QStringList{"public.utf8-plain-text", "TARGETS"}));
}

} // namespace ClipboardReadingTests
