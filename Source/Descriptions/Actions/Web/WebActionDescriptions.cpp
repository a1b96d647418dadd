// The describers of the Web actions. A class listed here says nothing of its own yet but its
// pane and shows the base summary; a class that describes itself gets its own describer file.
#include "Actions/Web/ASafariControl.h"
#include "Descriptions/HBaseActionDescription.h"

namespace
{
// The commands that take a text argument edit it; choosing a tab or waiting takes a number;
// moving between tabs needs nothing.
class ASafariControlDescription : public HBaseActionDescription
{
public:
    QString ControllerClassName(const HBaseAction& action) const override
    {
        switch (static_cast<const ASafariControl&>(action).GetCommand())
        {
        case kSafariCommandNextTab:
        case kSafariCommandPreviousTab:
            return HBaseActionDescription::ControllerClassName(action);
        case kSafariCommandSelectTab:
        case kSafariCommandWaitForComplete:
            return QStringLiteral("ASafariControlEditor");
        default:
            return QStringLiteral("ASafariControlTextEditor");
        }
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AOpen1Password, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASafariControl, ASafariControlDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetVariableToSafariField, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetSafariCheckbox, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetSafariRadio, HBaseActionDescription)
