// The debugger row's five-way control: continue, pause, step over, step into, step out, one of
// which is selected (the group's debug state). The toolkit has no segmented control, so it is
// five toggle buttons in one exclusive group; a user's click selects one and sends the action.
// Each click's modifiers are kept, so the action can tell an Option (Alt) click.
#pragma once

#include <array>
#include <cstdint>

#include <QPointer>

#include "HIFramework/QVControl.h"

class QButtonGroup;
class QToolButton;

class MacroDebuggerControlButtons : public QVControl
{
    Q_OBJECT
public:
    static constexpr int kSegmentCount = 5;

    explicit MacroDebuggerControlButtons(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    int selectedSegment() const;
    // Set by program: sends nothing. Outside 0-4 nothing is selected.
    void setSelectedSegment(int segment);
    void setImageForSegment(int segment, const QImage& image);
    QToolButton* segmentButton(int segment) const { return mButtons.at(size_t(segment)); }

    QVariant objectValue() const override { return selectedSegment(); }
    void setObjectValue(const QVariant& value) override { setSelectedSegment(value.toInt()); }

    // The modifier flags (0x80000 Option) of the click that sent the last action.
    uint64_t lastClickModifierFlags() const { return mLastClickFlags; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOutButtons();

    std::array<QToolButton*, kSegmentCount> mButtons{};
    QButtonGroup* mGroup;
    uint64_t mLastClickFlags = 0;
};
