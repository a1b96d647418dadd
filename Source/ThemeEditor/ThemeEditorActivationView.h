// Stand-in: the sample palette of a macro group shows the group's name in a framed box and a
// selected look; a click does not open the theme editor, which does not exist yet (it logs that
// it is not available), so no theme is ever saved through it.
#pragma once

#include <QString>

#include "HIFramework/QVView.h"
#include "Macros/MCachedMacroSerializedObject.h"

class ThemeEditorActivationView;
class ThemedPaletteInfo;

class ThemeEditorActivationProtocol
{
public:
    virtual ~ThemeEditorActivationProtocol() = default;
    virtual void themeEditorActivationViewSaveTheme(ThemeEditorActivationView* view, const ThemedPaletteInfo& info) = 0;
};

class ThemeEditorActivationView : public QVView
{
    Q_OBJECT
public:
    explicit ThemeEditorActivationView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    void setupForMacroGroup(const class MMacroGroup* group);
    void clearMacroGroup();
    void deselect();
    void selectShow(bool show);
    void updateDisplay() { update(); }
    bool isSelected() const { return mSelected; }
    QString macroGroupUID() const { return mGroup.GetUID(); }

    void mouseDown(const QVMouseEvent& event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MCachedMacroSerializedObject mGroup;
    bool mSelected = false;
};
