// The colour labels of actions as the editor draws them, in the light and the dark appearance:
// per label its menu swatch (active and inactive), its row fill (normal and disabled) and its
// striped fill; and the summary of an action with each failure sentence. The probes check the
// drawn pixels against the label table.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>
#include <QTextBrowser>

#include "Actions/Framework/HBaseAction.h"
#include "Defines/QVAppearance.h"
#include "Descriptions/ActionColor.h"
#include "Descriptions/HBaseActionDescription.h"
#include "ScreenRegistry.h"

namespace
{
constexpr int kLabelCell = 32;
constexpr int kLabelColumns = 5; // swatch, inactive swatch, fill, disabled fill, striped fill

class LabelSheet : public QWidget
{
public:
    explicit LabelSheet(bool dark) : mDark(dark) { setFixedSize(kLabelColumns * kLabelCell, 10 * kLabelCell); }

    static QPoint Centre(int type, int column)
    {
        return QPoint(column * kLabelCell + kLabelCell / 2, type * kLabelCell + kLabelCell / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QVAppearance::DesktopAppearanceChanged(mDark);
        QPainter painter(this);
        painter.fillRect(rect(), mDark ? QColor(30, 30, 30) : Qt::white);
        for (int type = 0; type < 10; ++type)
        {
            const auto label = static_cast<ActionColor::Type>(type);
            const int y = type * kLabelCell;
            ActionColor::MenuSwatch(label, ActionColor::kNormal)
                .Draw(painter, QRectF(4, y + 4, 24, 24), QPainter::CompositionMode_SourceOver);
            ActionColor::MenuSwatch(label, ActionColor::kInactiveSwatch)
                .Draw(painter, QRectF(kLabelCell + 4, y + 4, 24, 24), QPainter::CompositionMode_SourceOver);
            painter.fillRect(QRect(2 * kLabelCell + 2, y + 2, kLabelCell - 4, kLabelCell - 4),
                             ActionColor::ForFill(label, ActionColor::kNormal));
            painter.fillRect(QRect(3 * kLabelCell + 2, y + 2, kLabelCell - 4, kLabelCell - 4),
                             ActionColor::ForFill(label, ActionColor::kDisabledAction));
            QBrush striped = ActionColor::FillColor(label, ActionColor::kStriped, ActionColor::kNormal);
            painter.setBrushOrigin(4 * kLabelCell, y);
            painter.fillRect(QRect(4 * kLabelCell, y, kLabelCell, kLabelCell), striped);
        }
        QVAppearance::DesktopAppearanceChanged(false);
    }

private:
    bool mDark;
};

QV_REGISTER_SCREEN(ActionColorLabelsLight, "ActionColorLabelsLight")
{
    return std::make_unique<LabelSheet>(false);
}

QV_REGISTER_SCREEN(ActionColorLabelsDark, "ActionColorLabelsDark")
{
    return std::make_unique<LabelSheet>(true);
}

TEST(ActionColorSheet, DrawnLabelsShowTheirTableColours)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        LabelSheet sheet(dark);
        sheet.show();
        const QImage image = sheet.grab().toImage();
        QVAppearance::DesktopAppearanceChanged(dark);
        for (int type = 0; type < 10; ++type)
        {
            SCOPED_TRACE(kActionColorTypeNames[type]);
            const auto label = static_cast<ActionColor::Type>(type);
            EXPECT_EQ(image.pixelColor(LabelSheet::Centre(type, 2)).rgb(), ActionColor::ForFill(label, ActionColor::kNormal).color().rgb());
            EXPECT_EQ(image.pixelColor(LabelSheet::Centre(type, 3)).rgb(),
                      ActionColor::ForFill(label, ActionColor::kDisabledAction).color().rgb());
            const QColor swatch = image.pixelColor(LabelSheet::Centre(type, 0));
            const QColor inactive = image.pixelColor(LabelSheet::Centre(type, 1));
            if (label == kActionColorNone)
            {
                EXPECT_EQ(swatch.hsvSaturation(), 0);
                continue;
            }
            EXPECT_NEAR(swatch.hsvHueF() * 360, ActionColor::Hue(label) * 360, 2) << "swatch hue";
            EXPECT_NEAR(swatch.hsvSaturationF(), 0.5, 0.03);
            EXPECT_NEAR(inactive.hsvSaturationF(), 0.25, 0.03);
            // The stripes hold two colours of the label's hue.
            QSet<QRgb> colours;
            for (int i = 0; i < kLabelCell; ++i)
                colours.insert(image.pixel(4 * kLabelCell + i, type * kLabelCell + i / 2));
            EXPECT_GE(colours.size(), 2) << "the striped fill is not striped";
        }
        QVAppearance::DesktopAppearanceChanged(false);
    }
}

// An action that can fail and stops by default, in each combination of the failure settings.
std::unique_ptr<QWidget> FailureSummaries()
{
    QString html;
    const struct
    {
        int32_t stop;
        bool notify;
    } settings[] = {{kStopOnFailureYes, true}, {kStopOnFailureYes, false}, {kStopOnFailureNo, true}, {kStopOnFailureNo, false}};
    for (const auto& s : settings)
    {
        auto action = HBaseAction::CreateActionOfType(HActionType::OCRImage);
        action->SetStopOnFailure(s.stop);
        action->SetNotifyOnFailure(s.notify);
        action->SetActionColor(kActionColorGreen);
        html += HBaseActionDescription::ActionDisplayHTML(*action);
    }
    auto browser = std::make_unique<QTextBrowser>();
    browser->setFixedSize(420, 320);
    browser->setHtml(html);
    return browser;
}

QV_REGISTER_SCREEN(ActionSummaryFailureSentences, "ActionSummaryFailureSentences")
{
    return FailureSummaries();
}

TEST(ActionColorSheet, FailureSummariesShowEachSentenceOnce)
{
    const auto widget = FailureSummaries();
    const QString text = static_cast<QTextBrowser*>(widget.get())->toPlainText();
    EXPECT_EQ(text.count("Stop macro and notify on failure."), 1) << text.toStdString();
    EXPECT_EQ(text.count("Stop macro on failure."), 1) << text.toStdString();
    EXPECT_EQ(text.count("Notify on failure."), 1) << text.toStdString();
}
} // namespace
