// A palette-style button: a small palette drawn in the theme it stands for, bound to a macro
// group (by UID), to an owner that keeps a palette of macros, or to one of the four shared
// palette kinds. A click (or Space, or a screen reader's press) selects it and points the theme
// editor at its object; while selected it stores every edit the editor broadcasts for its UID,
// through its owner for a group or an owned palette and in the engine's preferences for a kind.
// A broadcast for any other UID, or one without user info (the editor disconnected or closed),
// deselects it, so one button at most stays selected. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "HIFramework/QVView.h"
#include "MFramework/MacroPaletteItem.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "Macros/MCachedMacroSerializedObject.h"

class ThemeEditorActivationView;
class MMacroGroup;
class QPainter;
struct XNotification;

class ThemeEditorActivationProtocol
{
public:
    virtual ~ThemeEditorActivationProtocol() = default;
    virtual void themeEditorActivationViewSaveTheme(ThemeEditorActivationView* view, const ThemedPaletteInfo& info) = 0;
};

// What a button asks of an owner that keeps a palette of macros of its own (the palette-of-macros
// action's editor); the owner is held weakly, as the QObject it is.
class ThemeEditorShowPaletteOwner
{
public:
    virtual ~ThemeEditorShowPaletteOwner() = default;
    virtual void getMacroPaletteItemList(std::vector<MacroPaletteItem>& items) const = 0;
    virtual ThemedPaletteInfo getTheme() const = 0;
    virtual QString getThemeEditorUID() const = 0;
};

class ThemeEditorActivationView : public QVView
{
    Q_OBJECT
    Q_PROPERTY(int kind READ kind WRITE setKind)
public:
    explicit ThemeEditorActivationView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~ThemeEditorActivationView() override;

    // The sample names that fill previews, in their fixed order.
    static const QStringList& kExampleMacroNames();
    // A palette entry for a display-only macro of that name with one hot key: the given
    // modifiers (a Carbon mask) and function key (0 for none).
    static MacroPaletteItem SampleMacroItem(const QString& name, uint32_t modifiers, int functionKey);
    // As above with each of the four modifiers chosen with probability one half and a function
    // key from F1 to F14, or none.
    static MacroPaletteItem RandomSampleMacroItem(const QString& name);
    // A random number below `bound` (bound > 0).
    static uint32_t RandomBelow(uint32_t bound);

    void setupForMacroGroup(const MMacroGroup* group);
    void clearMacroGroup();
    // `owner` must also be a QObject, by which it is held weakly.
    void setupForShowPaletteOfMacros(ThemeEditorShowPaletteOwner* owner);
    void clearShowPaletteOfMacros();
    int kind() const { return mKind; }
    void setKind(int kind);
    ThemeEditorActivationProtocol* controller() const { return mController; }
    void setController(ThemeEditorActivationProtocol* controller) { mController = controller; }

    bool isSelected() const { return mSelected; }
    void setSelected(bool selected);
    void deselect() { setSelected(false); }
    void selectShow(bool show);
    void updateDisplay();
    QString macroGroupUID() const { return mGroup.GetUID(); }

    QString themeUID() const;
    QString paletteTitle() const;
    QString buttonTitle() const;
    ThemedPaletteInfo themedPaletteInfo() const;
    bool isDefault() const;
    bool isConflict() const;
    bool isGlobal() const;
    // The preview list the button connects the editor with (its kind's samples topped up).
    std::vector<MacroPaletteItem> PreviewList() const;

    // Draws the button as a small palette in its theme; the selection shows only while the
    // application is active.
    void DrawButton(QPainter& painter, bool applicationActive) const;

    bool acceptsFirstMouse() const { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const QVMouseEvent& event) override;
    void keyDown(const QVKeyEvent& event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void themeEditorChanged(const XNotification& notification);
    void saveThemeProperties(const QVariantMap& userInfo);
    ThemeEditorShowPaletteOwner* ShowPaletteOwner() const;

    MCachedMacroSerializedObject mGroup;
    bool mIsMacroGroupButton = false;
    bool mIsShowPaletteOfMacrosButton = false;
    QPointer<QObject> mShowPaletteObject;
    ThemeEditorShowPaletteOwner* mShowPaletteOwner = nullptr;
    int mKind = 0;
    ThemeEditorActivationProtocol* mController = nullptr;
    bool mSelected = false;
};
