// The brief panel that shows a macro group switched on or off by a trigger (for groups set to
// display their toggling): the group's name and icon on an "enabled" or "disabled" look, centred
// on the screen, never taking the keyboard, for one second and then a 0.35 s fade. A second
// toggle replaces the panel at once, so at most one shows. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>

#include "HIFramework/QVImageView.h"
#include "HIFramework/QVWrappingTextField.h"
#include "HIFramework/QVView.h"
#include "Platform/QVResult.h"
#include "Themed/TimedHUDPanelController.h"
#include "Utility/Colors/QVColor.h"

class MMacroGroup;

class ToggleMacroGroupController : public TimedHUDPanelController
{
    Q_OBJECT
    Q_PROPERTY(QVView* i_enabled READ enabledView WRITE setEnabledView)
    Q_PROPERTY(QVView* i_disabled READ disabledView WRITE setDisabledView)
    Q_PROPERTY(QVWrappingTextField* i_group READ groupField WRITE setGroupField)
    Q_PROPERTY(QVImageView* i_image READ imageView WRITE setImageView)
public:
    static constexpr double kDisplayPeriod = 1.0;
    static constexpr double kFadeOutPeriod = 0.35;

    // Closes the panel shown last at once and shows a new one; a failure where no panel can be
    // shown.
    static QVResult<ToggleMacroGroupController*> Show(const MMacroGroup& group, bool enabled);
    // The controller of the panel shown last, while it lives.
    static ToggleMacroGroupController* Current();
    // The background for the state: the colour preference when set, else the named colour.
    static QVColor BackgroundColour(bool enabled);

    void Show(const QString& name, const class XIcon& icon, bool enabled);

    QVView* enabledView() const { return i_enabled; }
    void setEnabledView(QVView* view) { i_enabled = view; }
    QVView* disabledView() const { return i_disabled; }
    void setDisabledView(QVView* view) { i_disabled = view; }
    QVWrappingTextField* groupField() const { return i_group; }
    void setGroupField(QVWrappingTextField* field) { i_group = field; }
    QVImageView* imageView() const { return i_image; }
    void setImageView(QVImageView* view) { i_image = view; }

private:
    QPointer<QVView> i_enabled;
    QPointer<QVView> i_disabled;
    QPointer<QVWrappingTextField> i_group;
    QPointer<QVImageView> i_image;
};
