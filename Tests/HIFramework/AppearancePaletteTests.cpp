#include <gtest/gtest.h>

#include <QApplication>

#include "Defines/QVAppearance.h"
#include "HIFramework/QVAppearancePalette.h"

namespace
{
TEST(AppearancePaletteTest, AppliedAppearanceRepaintsTheApplication)
{
    QVAppearance::ResetForTesting();
    const QPalette before = QApplication::palette();
    QVAppearancePalette::Install();
    QVAppearance::DesktopAppearanceChanged(true);
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 150);
    QVAppearance::HandleNotificationUpdateAppearanceChanged(
        QVariantMap{{QStringLiteral("Appearance"), QStringLiteral("Light")}, {QStringLiteral("From"), QStringLiteral("Test")}});
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
    EXPECT_LT(QApplication::palette().color(QPalette::Text).lightness(), 50);
    QVAppearance::ResetForTesting();
    QApplication::setPalette(before);
}
} // namespace
