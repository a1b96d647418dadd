#include <gtest/gtest.h>

#include <memory>

#include "Macros/MCachedMacroSerializedObject.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MUIDEverSeen.h"
#include "Macros/MUIDObject.h"
#include "Macros/MUIDRegistry.h"
#include "Utility/Text/StringSearchee.h"
#include "LogTestSupport.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// The smallest concrete model object: a name and nothing else.
class TestObject : public MMacroSerializedObject
{
public:
    explicit TestObject(const QString& name = QStringLiteral("Object")) : mName(name) {}
    QString GetName() const override { return mName; }
    void SetName(const QString& name) override { mName = name; }
    QString GetUnambiguousName() const override { return mName; }
    double GetModificationTime() const override { return 0; }
    XIcon GetXIcon() const override { return XIcon(QVIconRegistry::kKeyCaps); }
    void Edit() override {}
    void AddMatchStrings(StringSearchee& searchee) const override { searchee.Add(mName); }
    QString SerializedObjectKindName() const override { return QStringLiteral("test"); }

private:
    QString mName;
};

const QVariantMap kUIDLogging{{QStringLiteral("Debug"), QStringLiteral("UID")}};

// The log lines of this scope without the line that announces the debugging level.
QStringList UIDLines()
{
    QStringList lines = ScopedLogPreferences::Lines();
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("Debugging level set to")); });
    return lines;
}
} // namespace

TEST(MMacroSerializedObject, NewObjectsHaveDistinctUpperCaseUIDsAndRising)
{
    MUIDRegistry::Get().ResetForTesting();
    TestObject a, b;
    EXPECT_NE(a.GetUID(), b.GetUID());
    EXPECT_EQ(a.GetUID(), a.GetUID().toUpper());
    EXPECT_EQ(a.GetUID().size(), 36);
    EXPECT_EQ(b.SerialNumber(), a.SerialNumber() + 1);
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(a.GetUID()), &a);
    EXPECT_EQ(MUIDEverSeen::AllSeen(), (QSet<QString>{a.GetUID(), b.GetUID()}))
        << "one UID each, no throwaways";
    EXPECT_TRUE(a.IsActive());
    EXPECT_EQ(a.CreationTime(), 0);
}

TEST(MMacroSerializedObject, FindersAndMatching)
{
    TestObject object(QStringLiteral("Straße"));
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(QString("")), nullptr);
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(QString()), nullptr);
    // A group's UID is not a macro's.
    EXPECT_EQ(MMacroSerializedObject::FindMacroByUID(object.GetUID()), nullptr);
    EXPECT_EQ(MMacroSerializedObject::FindMacroGroupByUID(object.GetUID()), nullptr);
    EXPECT_TRUE(object.UIDMatches(object.GetUID().toLower()));
    EXPECT_TRUE(object.NameMatches(QStringLiteral("STRAßE")));
    EXPECT_TRUE(object.NameOrUIDMatches(object.GetUID()));
    EXPECT_FALSE(object.NameOrUIDMatches(QStringLiteral("other")));

    const QString uid = object.GetUID();
    {
        TestObject gone;
        gone.SetUID(QStringLiteral("GONE-UID"));
    }
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(QStringLiteral("GONE-UID")), nullptr);
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(uid), &object);
}

TEST(MMacroSerializedObject, CommonKeysWrittenAsTheRulesSay)
{
    TestObject object;
    object.SetTimesIfNotSet(100.5);
    EXPECT_FALSE(object.SetTimesIfNotSet(200)); // set once
    QVariantMap saved = object.CopyToPropertyList();
    EXPECT_EQ(saved.keys(), (QStringList{"CreationDate", "UID"}));
    EXPECT_TRUE(PlistEqual(saved.value("CreationDate"), 100.5));

    object.SetIsActive(false);
    object.SetCustomIconData(QStringLiteral("QVEP-Gear"));
    saved = object.CopyToPropertyList();
    EXPECT_TRUE(PlistEqual(saved.value("IsActive"), false));
    EXPECT_TRUE(saved.contains("CustomIconData"));
    EXPECT_TRUE(object.GetCustomIcon().Defined());
    EXPECT_TRUE(object.GetXIconWithDisabledBadge().IsDimmed());

    object.SetCustomIcon(XIcon());
    EXPECT_FALSE(object.HasCustomIcon());
    EXPECT_FALSE(object.CopyToPropertyList().contains("CustomIconData"));
}

TEST(MMacroSerializedObject, LoadingReadsTypesStrictly)
{
    TestObject object;
    object.LoadFromPropertyList(QVariantMap{{"UID", "LOADED-UID-1"},
                                            {"CreationDate", qint64(42)},
                                            {"IsActive", qint64(0)}, // not a boolean: stays enabled
                                            {"CustomIconData", QByteArray("icon")}});
    EXPECT_EQ(object.GetUID(), "LOADED-UID-1");
    EXPECT_EQ(object.CreationTime(), 42);
    EXPECT_TRUE(object.IsActive());
    EXPECT_TRUE(object.HasCustomIcon());

    TestObject other;
    other.LoadFromPropertyList(QVariantMap{{"CreationDate", true}, {"IsActive", false}});
    EXPECT_EQ(other.CreationTime(), 0);
    EXPECT_FALSE(other.IsActive());

    EXPECT_THROW(other.LoadFromPropertyList(QVariantList{}), XException);
    try
    {
        other.LoadFromPropertyList(QString("text"));
    }
    catch (const XException& exception)
    {
        EXPECT_EQ(exception.Message(), "dictionary && dictionary->IsCorrectTypeID()");
    }
}

TEST(MMacroSerializedObject, BadUIDsKeepTheFreshUIDWithOneLogLineEach)
{
    ScopedLogPreferences logging(kUIDLogging);
    TestObject first(QStringLiteral("First"));
    first.LoadFromPropertyList(QVariantMap{{"UID", "SHARED-UID"}});
    ASSERT_EQ(first.GetUID(), "SHARED-UID");

    struct Case
    {
        QVariant uid;
        const char* line;
    } cases[] = {
        {QVariant(), "Missing UID ignored for macro / macro group 'Second'"},
        {qint64(7), "Missing UID ignored for macro / macro group 'Second'"},
        {QString(""), "Empty UID ignored for macro / macro group 'Second'"},
        {QString("SHARED-UID"), "Duplicate UID ignored for macro / macro group 'Second'"},
    };
    for (const Case& c : cases)
    {
        ScopedLogPreferences scope(kUIDLogging);
        TestObject second(QStringLiteral("Second"));
        const QString fresh = second.GetUID();
        QVariantMap entry;
        if (c.uid.isValid())
            entry.insert("UID", c.uid);
        second.LoadFromPropertyList(entry);
        EXPECT_EQ(second.GetUID(), fresh) << c.line;
        EXPECT_EQ(UIDLines(), QStringList{QString::fromUtf8(c.line)});
    }
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID("SHARED-UID"), &first);
}

TEST(MUIDObject, RefusesAConflictingUID)
{
    ScopedLogPreferences logging(kUIDLogging);
    MUIDObject a, b;
    a.SetUID(QStringLiteral("UID-OBJECT-A"));
    EXPECT_TRUE(MUIDObject::UIDInUse("UID-OBJECT-A"));
    EXPECT_FALSE(MUIDObject::UIDInUse(QString("")));
    const QString before = b.GetUID();
    b.SetUID(QStringLiteral("UID-OBJECT-A"));
    EXPECT_EQ(b.GetUID(), before);
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains("Refusing to set conflicting UID to avoid conflict"));

    b.RecreateUID();
    EXPECT_NE(b.GetUID(), before);
    EXPECT_FALSE(MUIDObject::UIDInUse(before));
    EXPECT_TRUE(MUIDEverSeen::AllSeen().contains(before));
}

TEST(MCachedMacroSerializedObject, FindsTheObjectAgainByUID)
{
    MCachedMacroSerializedObject cached;
    EXPECT_EQ(cached.GetUID(), "");
    EXPECT_EQ(cached.Get(), nullptr);
    QString uid;
    {
        auto object = std::make_unique<TestObject>();
        cached = object.get();
        uid = object->GetUID();
        EXPECT_EQ(cached.Get(), object.get());
    }
    EXPECT_EQ(cached.Get(), nullptr); // the object went away with a reload
    TestObject reloaded;
    reloaded.SetUID(uid);
    EXPECT_EQ(cached.Get(), &reloaded);
    cached = static_cast<const MMacroSerializedObject*>(nullptr);
    EXPECT_EQ(cached.GetUID(), "");
}
