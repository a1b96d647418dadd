#include <gtest/gtest.h>

#include "MFramework/ApplicationTarget.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kKind = QStringLiteral("TargetingType");
const QString kApplication = QStringLiteral("TargetApplication");

ApplicationTarget Load(const QVariantMap& dictionary)
{
    ApplicationTarget target;
    target.InitializeFromDictionary(dictionary, kKind, kApplication);
    return target;
}

TEST(ApplicationTarget, LoadsSavesAndCompares)
{
    // A Front target needs no application and saves an empty one.
    const ApplicationTarget front = Load({{kKind, QStringLiteral("Front")}});
    EXPECT_EQ(front.GetKind(), kApplicationTargetFront);
    QVariantMap saved;
    front.SaveToDictionary(saved, kKind, kApplication);
    EXPECT_TRUE(
        PlistEqual(saved, QVariantMap{{kKind, QStringLiteral("Front")}, {kApplication, QVariantMap{}}}));
    EXPECT_TRUE(front.IsCurrentlyFrontApp());
    EXPECT_EQ(front.GetDisplayName(), QStringLiteral("Front Application"));

    // Unknown and wrongly cased kinds load as Front; Specific without an application throws.
    EXPECT_EQ(Load({{kKind, QStringLiteral("specific")}}).GetKind(), kApplicationTargetFront);
    EXPECT_EQ(Load({{kKind, 3}}).GetKind(), kApplicationTargetFront);
    EXPECT_THROW(Load({{kKind, QStringLiteral("Specific")}}), XException);

    const QVariantMap editor{{QStringLiteral("Name"), QStringLiteral("Editor.app")},
                             {QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.Editor")}};
    const ApplicationTarget specific = Load({{kKind, QStringLiteral("Specific")}, {kApplication, editor}});
    EXPECT_EQ(specific.GetKind(), kApplicationTargetSpecific);
    EXPECT_EQ(specific.GetDisplayName(), QStringLiteral("Editor"));
    QVariantMap specificSaved;
    specific.SaveToDictionary(specificSaved, kKind, kApplication);
    EXPECT_TRUE(
        PlistEqual(specificSaved, QVariantMap{{kKind, QStringLiteral("Specific")}, {kApplication, editor}}));
    EXPECT_FALSE(specific.IsCurrentlyFrontApp()); // not running

    EXPECT_EQ(front.StrictCompareWithSame(specific), -1);
    EXPECT_EQ(specific.StrictCompareWithSame(front), 1);
    EXPECT_EQ(specific.StrictCompareWithSame(specific), 0);
    EXPECT_FALSE(front.SameSpecificApplication(specific));
    EXPECT_TRUE(front.SameSpecificApplication(Load({})));

    // A copy given another application leaves the original's; a target loaded again as Front
    // forgets the application it had.
    ApplicationTarget copy = specific;
    copy.SetTargetApplication(XApplicationIdentifier());
    EXPECT_EQ(specific.GetDisplayName(), QStringLiteral("Editor"));
    EXPECT_EQ(copy.GetDisplayName(), QStringLiteral("Unknown"));
    ApplicationTarget reloaded = specific;
    reloaded.InitializeFromDictionary({{kKind, QStringLiteral("Front")}}, kKind, kApplication);
    QVariantMap reloadedSaved;
    reloaded.SaveToDictionary(reloadedSaved, kKind, kApplication);
    EXPECT_TRUE(PlistEqual(reloadedSaved,
                           QVariantMap{{kKind, QStringLiteral("Front")}, {kApplication, QVariantMap{}}}));
}

} // namespace
