#include <gtest/gtest.h>

#include "XCAF/XPlistFields.h"

namespace
{

enum Shade : int32_t
{
    kShadeNone = 0,
    kShadeRed = 1,
    kShadeBlue = 2,
    kShadeUnlisted = 7,
};

constexpr PlistEnumName<Shade> kShadeNames[] = {
    {kShadeNone, "None"}, {kShadeRed, "Red"}, {kShadeBlue, "Blue"}};
constexpr PlistEnum<Shade> kShades{kShadeNames, kShadeNone};

// Listed out of value order, to reach the search behind the indexed lookup.
enum class Speed
{
    kSlow = 3,
    kFast = 0,
};
constexpr PlistEnumName<Speed> kSpeedNames[] = {{Speed::kSlow, "Slow"}, {Speed::kFast, "Fast"}};
constexpr PlistEnum<Speed> kSpeeds{kSpeedNames, Speed::kSlow};

// Names in value order, the short form.
enum Level
{
    kLevelLow,
    kLevelHigh,
    kLevelUnlisted,
};
constexpr const char* kLevelNames[] = {"Low", "High"};
constexpr PlistEnum<Level> kLevels{kLevelNames, kLevelHigh};

// One member of every kind a list serves, and one key of each special sort.
struct PlistSample
{
    bool enabled = true;
    uint16_t code = 0x7FFF;
    double period = 0;
    QString title = QStringLiteral("Untitled");
    QString notes;
    Shade shade = kShadeNone;
    Speed speed = Speed::kSlow;
    bool hasMode = false;
    QString mode;
    // Defaults to `enabled` when missing; written only when it differs from it. Its key sorts
    // before "Enabled".
    bool follows = true;

    static const PlistFields<PlistSample>& Fields()
    {
        static const PlistFields<PlistSample> fields{
            PlistKey<&PlistSample::enabled>(QStringLiteral("Enabled"), true),
            PlistKey<&PlistSample::code>(QStringLiteral("Code"), 0x7FFF, PlistWrite::Always),
            PlistKey<&PlistSample::period>(QStringLiteral("Period"), 0),
            PlistKey<&PlistSample::title>(QStringLiteral("Title"), QStringLiteral("Untitled"), PlistWrite::Always),
            PlistKey<&PlistSample::notes>(QStringLiteral("Notes"), QString(), PlistWrite::IfNotEmpty),
            PlistKey<&PlistSample::shade>(QStringLiteral("Shade"), kShades),
            PlistKey<&PlistSample::speed>(QStringLiteral("Speed"), kSpeeds, PlistWrite::Always),
            PlistKey<&PlistSample::hasMode>(QStringLiteral("HasMode"), false),
            PlistKey<&PlistSample::mode>(QStringLiteral("Mode"), QString(), PlistWrite::Always)
                .When([](const PlistSample& s) { return s.hasMode; }),
            PlistKey<&PlistSample::follows>(QStringLiteral("Echo"), true)
                .ReadWith([](PlistSample& s, const QVariant& v) { s.follows = PlistBool(v).value_or(s.enabled); })
                .WriteWith(
                    [](const PlistSample& s, QVariantMap& d, const QString& key)
                    {
                        if (s.follows != s.enabled)
                            d.insert(key, s.follows);
                    }),
        };
        return fields;
    }

    QVariantMap Saved() const
    {
        QVariantMap dictionary;
        Fields().Save(*this, dictionary);
        return dictionary;
    }
    // Loaded into an object away from the defaults, so that a key that is not reset shows.
    static PlistSample Loaded(const QVariantMap& dictionary)
    {
        PlistSample sample;
        sample.enabled = false;
        sample.code = 1;
        sample.period = 9;
        sample.title = QStringLiteral("stale");
        sample.notes = QStringLiteral("stale");
        sample.shade = kShadeBlue;
        sample.speed = Speed::kFast;
        Fields().Load(sample, dictionary);
        return sample;
    }
    bool operator==(const PlistSample& other) const { return Fields().Equal(*this, other); }
};

PlistSample Changed()
{
    PlistSample sample;
    sample.enabled = false;
    sample.code = 65535;
    sample.period = 2.5;
    sample.title = QStringLiteral("Größe");
    sample.notes = QStringLiteral("n");
    sample.shade = kShadeBlue;
    sample.speed = Speed::kFast;
    sample.hasMode = true;
    sample.mode = QStringLiteral("m");
    sample.follows = true;
    return sample;
}

} // namespace

TEST(PlistEnum, MapsStoredNamesBothWays)
{
    EXPECT_EQ(kShades.Find(QVariant(QStringLiteral("Red"))), kShadeRed);
    EXPECT_EQ(kSpeeds.Find(QVariant(QStringLiteral("Fast"))), Speed::kFast);
    EXPECT_EQ(kShades.Name(kShadeBlue), std::string_view("Blue"));
    EXPECT_EQ(kSpeeds.Name(Speed::kFast), std::string_view("Fast"));
    EXPECT_EQ(kSpeeds.StoredName(Speed::kSlow), QStringLiteral("Slow"));
    EXPECT_EQ(kLevels.Find(QVariant(QStringLiteral("Low"))), kLevelLow);
    EXPECT_EQ(kLevels.Name(kLevelHigh), std::string_view("High"));
    EXPECT_EQ(kLevels.Name(kLevelUnlisted), nullptr);
    EXPECT_EQ(kLevels.Read(QVariant(QStringLiteral("Middle"))), kLevelHigh);
    EXPECT_EQ(kShades.Name(kShadeUnlisted), nullptr);
    EXPECT_TRUE(kShades.StoredName(kShadeUnlisted).isNull());

    // Exact spelling, strings only; everything else reads as the fallback.
    for (const QVariant& stored : {QVariant(QStringLiteral("red")), QVariant(QStringLiteral("Red ")),
                                   QVariant(QString()), QVariant(qint64(1)), QVariant(true), QVariant()})
    {
        SCOPED_TRACE(stored.toString().toStdString());
        EXPECT_FALSE(kShades.Find(stored).has_value());
        EXPECT_EQ(kShades.Read(stored), kShadeNone);
    }
}

TEST(PlistFields, RoundTripsEveryKindAndCopies)
{
    const PlistSample changed = Changed();
    const QVariantMap saved = changed.Saved();
    EXPECT_EQ(saved.value(QStringLiteral("Shade")), QVariant(QStringLiteral("Blue")));
    EXPECT_EQ(saved.value(QStringLiteral("Code")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(saved.value(QStringLiteral("Echo")), QVariant(true));
    const PlistSample loaded = PlistSample::Loaded(saved);
    EXPECT_TRUE(loaded == changed);
    EXPECT_EQ(loaded.Saved(), saved);

    PlistSample copy;
    PlistSample::Fields().Copy(changed, copy);
    EXPECT_TRUE(copy == changed);
}

TEST(PlistFields, WritesOnlyWhatTheRulesAsk)
{
    // Defaults: only the Always keys; the conditional key is left out while its condition fails.
    const QVariantMap defaults{{QStringLiteral("Code"), qint64(0x7FFF)},
                               {QStringLiteral("Title"), QStringLiteral("Untitled")},
                               {QStringLiteral("Speed"), QStringLiteral("Slow")}};
    EXPECT_EQ(PlistSample().Saved(), defaults);

    // A default loads back from an empty dictionary, whatever the object held before.
    EXPECT_TRUE(PlistSample::Loaded({}) == PlistSample());

    // A value with no stored name is not written.
    PlistSample unlisted;
    unlisted.shade = kShadeUnlisted;
    EXPECT_FALSE(unlisted.Saved().contains(QStringLiteral("Shade")));
}

TEST(PlistFields, UnreadableValuesGiveTheDefault)
{
    struct Case
    {
        const char* key;
        QVariant stored;
    };
    const Case cases[] = {
        {"Enabled", QVariant(qint64(0))},              // a number is not a boolean
        {"Enabled", QVariant(QStringLiteral("NO"))},   //
        {"Code", QVariant(qint64(65536))},             // outside uint16_t
        {"Code", QVariant(qint64(-1))},                //
        {"Code", QVariant(1.0)},                       // a real is not an integer
        {"Code", QVariant(true)},                      //
        {"Period", QVariant(true)},                    // a boolean is not a number
        {"Period", QVariant(QStringLiteral("2"))},     //
        {"Title", QVariant(qint64(3))},                // a number is not a string
        {"Shade", QVariant(QStringLiteral("Purple"))}, // a name of a later version
        {"Shade", QVariant(qint64(1))},                // the value instead of the name
        {"Speed", QVariant(QStringLiteral("fast"))},   //
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const PlistSample loaded = PlistSample::Loaded({{QString::fromLatin1(c.key), c.stored}});
        EXPECT_TRUE(loaded == PlistSample());
    }

    // Integers read as reals; in-range integers of every width are kept.
    EXPECT_EQ(PlistSample::Loaded({{QStringLiteral("Period"), qint64(3)}}).period, 3.0);
    EXPECT_EQ(PlistSample::Loaded({{QStringLiteral("Code"), qint64(0)}}).code, 0);
}

// Reset gives every listed member the default its field states, whatever the member held, the
// members behind a condition or a reader of their own too.
TEST(PlistFields, ResetGivesEveryMemberItsListedDefault)
{
    PlistSample sample = Changed();
    ASSERT_FALSE(sample == PlistSample());
    PlistSample::Fields().Reset(sample);
    EXPECT_TRUE(sample == PlistSample());
    EXPECT_EQ(sample.Saved(), PlistSample().Saved());
}

namespace
{
// A placeholder a new object starts with, where a stored one without the key reads nothing.
struct PlistPlaceholder
{
    QString name;
    Shade shade{};
    bool wide{};

    static const PlistFields<PlistPlaceholder>& Fields()
    {
        static const PlistFields<PlistPlaceholder> fields{
            PlistKey<&PlistPlaceholder::name>(QStringLiteral("Name"), QString(), PlistWrite::Always)
                .ForNew(QStringLiteral("Name me")),
            PlistKey<&PlistPlaceholder::shade>(QStringLiteral("Shade"), kShades).ForNew(kShadeRed),
            PlistKey<&PlistPlaceholder::wide>(QStringLiteral("Wide"), false).ForNew(true),
        };
        return fields;
    }
};
} // namespace

// A new object takes the ForNew values; a stored one without the keys still reads the listed
// defaults, and "if not default" is judged against those, so the new values are written.
TEST(PlistFields, ANewObjectTakesItsForNewValuesAStoredOneTheDefaults)
{
    PlistPlaceholder fresh;
    PlistPlaceholder::Fields().Reset(fresh);
    EXPECT_EQ(fresh.name, QStringLiteral("Name me"));
    EXPECT_EQ(fresh.shade, kShadeRed);
    EXPECT_TRUE(fresh.wide);
    QVariantMap saved;
    PlistPlaceholder::Fields().Save(fresh, saved);
    EXPECT_EQ(saved, (QVariantMap{{QStringLiteral("Name"), QStringLiteral("Name me")},
                                  {QStringLiteral("Shade"), QStringLiteral("Red")},
                                  {QStringLiteral("Wide"), true}}));

    PlistPlaceholder stored = fresh;
    PlistPlaceholder::Fields().Load(stored, {});
    EXPECT_EQ(stored.name, QString());
    EXPECT_EQ(stored.shade, kShadeNone);
    EXPECT_FALSE(stored.wide);
}

TEST(PlistFields, AppliesKeysInListOrderAfterOneWalk)
{
    // "Echo" sorts before "Enabled" but its reader needs "Enabled" loaded: list order decides.
    EXPECT_FALSE(PlistSample::Loaded({{QStringLiteral("Enabled"), false}}).follows);
    EXPECT_TRUE(PlistSample::Loaded({{QStringLiteral("Enabled"), false}, {QStringLiteral("Echo"), true}}).follows);

    // A When key is neither loaded nor saved while its condition fails.
    PlistSample without;
    without.mode = QStringLiteral("kept");
    PlistSample::Fields().Load(without, {{QStringLiteral("Mode"), QStringLiteral("m")}});
    EXPECT_EQ(without.mode, QStringLiteral("kept"));
    EXPECT_FALSE(without.Saved().contains(QStringLiteral("Mode")));
    EXPECT_EQ(PlistSample::Loaded({{QStringLiteral("HasMode"), true}}).mode, QString());

    // Keys of other owners around and between the listed ones are skipped.
    const QVariantMap mixed{{QStringLiteral("A"), 1}, {QStringLiteral("Code"), qint64(5)},
                            {QStringLiteral("Dz"), 1}, {QStringLiteral("Shade"), QStringLiteral("Red")},
                            {QStringLiteral("Zz"), 1}};
    const PlistSample loaded = PlistSample::Loaded(mixed);
    EXPECT_EQ(loaded.code, 5);
    EXPECT_EQ(loaded.shade, kShadeRed);
}

TEST(PlistFields, FindsFoundOnlyKeysInTheSameWalk)
{
    // Found-only keys sort among, before and after the fields' keys.
    static const PlistFields<PlistSample> fields(
        {
            PlistKey<&PlistSample::code>(QStringLiteral("Code"), 0x7FFF),
            PlistKey<&PlistSample::title>(QStringLiteral("Title"), QStringLiteral("Untitled")),
        },
        {QStringLiteral("Kind"), QStringLiteral("A"), QStringLiteral("Zed")});
    const QVariantMap dictionary{{QStringLiteral("A"), 1},
                                 {QStringLiteral("Code"), qint64(5)},
                                 {QStringLiteral("Kind"), QStringLiteral("k")},
                                 {QStringLiteral("Title"), QStringLiteral("t")}};
    PlistFields<PlistSample>::Found found;
    fields.Find(dictionary, found);
    ASSERT_NE(fields.FoundOnly(found, 0), nullptr);
    EXPECT_TRUE(PlistEqual(*fields.FoundOnly(found, 0), QStringLiteral("k")));
    ASSERT_NE(fields.FoundOnly(found, 1), nullptr);
    EXPECT_TRUE(PlistEqual(*fields.FoundOnly(found, 1), 1));
    EXPECT_EQ(fields.FoundOnly(found, 2), nullptr);

    PlistSample sample;
    fields.Apply(sample, found);
    EXPECT_EQ(sample.code, 5);
    EXPECT_EQ(sample.title, QStringLiteral("t"));
}

TEST(PlistFields, EqualComparesEveryListedMember)
{
    using PlistChange = void (*)(PlistSample&);
    const PlistChange changes[] = {
        [](PlistSample& s) { s.enabled = false; },
        [](PlistSample& s) { s.code = 1; },
        [](PlistSample& s) { s.period = 1e-9; },
        [](PlistSample& s) { s.title = QStringLiteral("untitled"); },
        [](PlistSample& s) { s.notes = QStringLiteral(" "); },
        [](PlistSample& s) { s.shade = kShadeUnlisted; },
        [](PlistSample& s) { s.speed = Speed::kFast; },
        [](PlistSample& s) { s.hasMode = true; },
        [](PlistSample& s) { s.mode = QStringLiteral("m"); },
        [](PlistSample& s) { s.follows = false; },
    };
    ASSERT_EQ(std::size(changes), PlistSample::Fields().Count());
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        SCOPED_TRACE(i);
        PlistSample changed;
        changes[i](changed);
        EXPECT_FALSE(changed == PlistSample());
        PlistSample copy;
        PlistSample::Fields().Copy(changed, copy);
        EXPECT_TRUE(copy == changed);
    }
}

// Editors reach one member by key in its stored form; setting is a file's load of that value.
TEST(PlistFieldsByKey, GetAndSetEachKindInItsStoredForm)
{
    const struct
    {
        const char* key;
        QVariant stored;   // what is set
        bool taken;        // taken as given
        QVariant readBack; // what Get answers afterwards
    } cases[] = {
        {"Enabled", false, true, false},
        {"Enabled", qint64(1), false, true}, // not a boolean: the default
        {"Code", qint64(12), true, qint64(12)},
        {"Code", qint64(70000), false, qint64(0x7FFF)}, // out of the member's range
        {"Period", 2.5, true, 2.5},
        {"Title", QStringLiteral("Hi"), true, QStringLiteral("Hi")},
        {"Title", QVariant(), false, QStringLiteral("Untitled")},
        {"Shade", QStringLiteral("Blue"), true, QStringLiteral("Blue")},
        {"Shade", QStringLiteral("Green"), false, QStringLiteral("None")}, // unknown name: the fallback
        {"Speed", QStringLiteral("Fast"), true, QStringLiteral("Fast")},
        // A field read and written by hand goes through its reader and writer.
        {"Echo", false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        PlistSample sample;
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(PlistSample::Fields().Set(sample, key, c.stored), c.taken);
        EXPECT_TRUE(PlistEqual(PlistSample::Fields().Get(sample, key), c.readBack))
            << PlistSample::Fields().Get(sample, key).toString().toStdString();
    }

    PlistSample sample;
    EXPECT_FALSE(PlistSample::Fields().Get(sample, u"Missing"_qs).isValid());
    EXPECT_FALSE(PlistSample::Fields().Set(sample, u"Missing"_qs, true));
    // A value outside the enumeration has no stored form.
    sample.shade = kShadeUnlisted;
    EXPECT_FALSE(PlistSample::Fields().Get(sample, u"Shade"_qs).isValid());

    const std::vector<PlistChoice> speeds = PlistSample::Fields().Choices(u"Speed"_qs);
    ASSERT_EQ(speeds.size(), 2u);
    EXPECT_EQ(speeds[0].value, qint64(Speed::kSlow));
    EXPECT_EQ(speeds[0].name, u"Slow"_qs);
    EXPECT_TRUE(PlistSample::Fields().Choices(u"Title"_qs).empty());
}
