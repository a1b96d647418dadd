// The send-clipboard sheet built from its layout with four fixture destinations (one being
// sent to, one already sent to, one reached only over HTTP) and a typed host, and its drawing
// rules: the selection marker shows in the selected row's marker field alone, and the sheet
// ends 10 points under the Send button.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>

#include "Defines/QVPreferences.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Views/SendClipboardSheet.h"
#include "Views/SendClipboardSheetTable.h"

namespace
{

struct SheetScreen
{
    std::unique_ptr<QWidget> sheet;
    SendClipboardSheet* controller = nullptr;
};

SheetScreen BuildSheet()
{
    const QVariantMap table{
        {QStringLiteral("Attic"), QVariantMap{{QStringLiteral("host"), QStringLiteral("attic.local")}, {QStringLiteral("ports"), 4491}}},
        {QStringLiteral("Kitchen"), QVariantMap{{QStringLiteral("host"), QStringLiteral("kitchen.local")}, {QStringLiteral("ports"), 4491}}},
        {QStringLiteral("Office"), QVariantMap{{QStringLiteral("host"), QStringLiteral("office.local")}, {QStringLiteral("port"), 4490}}},
        {QStringLiteral("Studio"), QVariantMap{{QStringLiteral("host"), QStringLiteral("studio.local")}, {QStringLiteral("ports"), 4491}}},
    };
    SendClipboardSheetTable::SetDestinationsHook([table] { return table; });
    SendClipboardSheetTable::SetIsSecureHook([table](const QString& name) {
        return table.value(name).toMap().contains(QStringLiteral("ports"));
    });
    QVPreferences::Set(QVPreferences::kLastSentClipboardDestinationID, QStringLiteral("Kitchen"));
    SheetScreen screen;
    screen.controller = SendClipboardSheet::newControllerWithDelegate(nullptr, {QStringLiteral("Attic"), QStringLiteral("Office")},
                                                                      {QStringLiteral("Kitchen")});
    SendClipboardSheetTable::SetDestinationsHook(nullptr);
    SendClipboardSheetTable::SetIsSecureHook(nullptr);
    if (!screen.controller)
    {
        screen.sheet = std::make_unique<QWidget>();
        return screen;
    }
    // Set by program, as text left from an earlier sheet would be: the selection stays.
    screen.controller->field3()->setStringValue(QStringLiteral("mac-mini.local:4490"));
    screen.sheet.reset(screen.controller->sheet());
    // The screen owns the sheet, and the sheet its controller.
    screen.controller->setParent(screen.sheet.get());
    return screen;
}

} // namespace

QV_REGISTER_SCREEN(SendClipboardSheetScreen, "SendClipboardSheet")
{
    return BuildSheet().sheet;
}

TEST(SendClipboardSheetScreens, OnlyTheSelectedRowShowsTheMarkerAndTheSheetEndsUnderSend)
{
    SheetScreen screen = BuildSheet();
    ASSERT_TRUE(screen.controller);
    SendClipboardSheet& sheet = *screen.controller;
    ASSERT_EQ(sheet.selection(), 2);
    ASSERT_EQ(sheet.nameForIndex(2), QStringLiteral("Kitchen"));

    const QImage image = screen.sheet->grab().toImage();
    // A marker field shows ink where something is drawn in it: pixels that differ from its
    // corner, which the text never reaches.
    const auto inked = [&](const QVTextField* field) {
        const QRect area = field->geometry().translated(field->parentWidget()->mapTo(screen.sheet.get(), QPoint()));
        const QRgb background = image.pixel(area.topLeft() + QPoint(1, 1));
        int count = 0;
        for (int y = area.top() + 2; y < area.bottom() - 1; ++y)
            for (int x = area.left() + 2; x < area.right() - 1; ++x)
                count += qGray(image.pixel(x, y)) < qGray(background) - 60;
        return count;
    };
    for (qint64 row = 0; row <= 4; ++row)
    {
        SCOPED_TRACE(row);
        QVTextField* marker = sheet.indicatorFieldForIndex(row);
        ASSERT_TRUE(marker);
        if (row == 2)
            EXPECT_GT(inked(marker), 10);
        else
            EXPECT_EQ(inked(marker), 0);
    }
    const QRectF send = sheet.sendButton()->frame();
    EXPECT_EQ(screen.sheet->height(), int(send.y() + send.height() + 10));
    EXPECT_EQ(sheet.nameFieldForIndex(1)->stringValue(), QStringLiteral("Attic (") + SendClipboardSheet::SendingMarker() + u')');
    EXPECT_EQ(sheet.nameFieldForIndex(2)->stringValue(), QStringLiteral("Kitchen (") + SendClipboardSheet::SentMarker() + u')');
    EXPECT_EQ(sheet.nameFieldForIndex(3)->stringValue(),
              QStringLiteral("Office (\u26A0 ") + SendClipboardSheet::SendingMarker() + u')');
    EXPECT_EQ(sheet.nameFieldForIndex(4)->stringValue(), QStringLiteral("Studio"));
}
