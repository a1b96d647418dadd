// Shared pieces of the macro-model tests: the fixture macro file, a trigger manager that
// records what it is told, and a scope that starts every test with fresh model state.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Desktop.h"
#include "Platform/QVFormat.h"
#include "TestSupport.h"
#include "Triggers/TStandInTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << QVFormat("%@", value).toStdString();
}

namespace MacroTests
{

// An application of the simulated desktop, installed under /opt.
inline Platform::DesktopApplication App(const QString& name, const QString& bundleID)
{
    Platform::DesktopApplication application;
    application.name = name;
    application.bundleIdentifier = bundleID;
    application.path = QStringLiteral("/opt/") + name;
    return application;
}

// The identity dictionary a targeting list stores for `application`.
inline QVariantMap Identity(const Platform::DesktopApplication& application)
{
    return {{QStringLiteral("Name"), application.name},
            {QStringLiteral("BundleIdentifier"), application.bundleIdentifier},
            {QStringLiteral("NewFile"), application.path}};
}

inline QVariantMap LoadPlistFixture(const QString& name)
{
    const QVResult<QVariant> root = PlistReadFile(TestSupport::Fixture(name));
    EXPECT_TRUE(root) << root.error().toStdString();
    return root ? PlistDictionary(*root).value_or(QVariantMap()) : QVariantMap();
}

// Records insertions, removals and registrations as "insert", "remove", "register",
// "unregister" lines.
class RecordingTriggerManager : public TStandInTriggerManager
{
public:
    explicit RecordingTriggerManager(QStringList* log) : TStandInTriggerManager(kTriggerTypeHotKey), mLog(log) {}
    void InsertTrigger(TBaseTrigger* trigger) override
    {
        TStandInTriggerManager::InsertTrigger(trigger);
        mLog->append(QStringLiteral("insert"));
    }
    void RemoveTrigger(TBaseTrigger* trigger) override
    {
        mLog->append(QStringLiteral("remove"));
        TStandInTriggerManager::RemoveTrigger(trigger);
    }
    void RegisterTrigger(TBaseTrigger*) override { mLog->append(QStringLiteral("register")); }
    void UnregisterTrigger(TBaseTrigger*) override { mLog->append(QStringLiteral("unregister")); }

private:
    QStringList* mLog;
};

// Each test gets fresh trigger managers, activation records and an empty macro domain.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        mDomain = std::make_unique<MMacroDomain>();
    }
    void TearDown() override
    {
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
    }

    void AddGroup(std::unique_ptr<MMacroGroup> group)
    {
        std::vector<MMacro*> macros;
        mDomain->MergeMacroGroup(std::move(group), false, false, macros);
    }

    std::unique_ptr<MMacroDomain> mDomain;
};

// The first key path at which two property-list values differ ("" when equal).
inline QString FirstDifference(const QVariant& a, const QVariant& b, const QString& path = QString())
{
    if (PlistEqual(a, b))
        return QString();
    auto da = PlistDictionary(a);
    auto db = PlistDictionary(b);
    if (da && db)
    {
        QStringList keys = da->keys() + db->keys();
        keys.removeDuplicates();
        for (const QString& key : keys)
        {
            if (!da->contains(key) || !db->contains(key))
                return path + u'/' + key + (da->contains(key) ? QStringLiteral(" (dropped)") : QStringLiteral(" (added)"));
            QString inner = FirstDifference(da->value(key), db->value(key), path + u'/' + key);
            if (!inner.isEmpty())
                return inner;
        }
    }
    auto aa = PlistArray(a);
    auto ab = PlistArray(b);
    if (aa && ab)
    {
        if (aa->size() != ab->size())
            return path + QStringLiteral(" (count %1 vs %2)").arg(aa->size()).arg(ab->size());
        for (qsizetype i = 0; i < aa->size(); ++i)
        {
            QString inner = FirstDifference(aa->at(i), ab->at(i), path + QStringLiteral("[%1]").arg(i));
            if (!inner.isEmpty())
                return inner;
        }
    }
    return path + QStringLiteral(" (%1 vs %2)").arg(QVFormat("%@", a), QVFormat("%@", b));
}

} // namespace MacroTests
