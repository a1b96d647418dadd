// The pick-by-name window that inserts a new action into the macro an editor window shows:
// the chosen entry's template actions are copied in after the selected actions (before them
// with Shift held); with Option held the entry's help page opens instead. For a favourite the
// help button deletes it. Beside the list it shows a picture of the chosen entry's actions as
// their rows draw them, kept per content and appearance. The picker gives up when the macros
// are reloaded under it.
#pragma once

#include <QPointer>

#include "HIFramework/QVImageView.h"
#include "EditorKit/MacrosWindowSelector.h"
#include "Views/AddSimpleByName.h"

class AddActionByName : public AddSimpleByName
{
public:
    // The picker for `editorWindow`, shown; null when it could not be built. The picker keeps
    // itself alive until its window closes.
    static AddActionByName* newAddActionByNameIn(const MacrosWindowSelector& editorWindow);
    ~AddActionByName() override;

    AddSimpleByNameEntries getAllEntries() override;
    std::optional<QString> emptyLabelStringValue() override { return QStringLiteral("Add Action"); }
    float windowWidth() override { return 790; }
    float columnWidth() override { return 315; }
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    void commitWithEntry(const AddSimpleByNameEntry& entry) override;
    void setExtraDisplay(const AddSimpleByNameEntry& entry) override;
    // A single favourite selected: deleted ("Delete Favorite Action"); otherwise the entry's help
    // page. The picker closes either way.
    void helpEntries(const AddSimpleByNameEntries& entries) override;

    const MacrosWindowSelector& selector() const { return mSelector; }
    // The picture of the chosen entry; null before the first entry is shown.
    QVImageView* extraDisplayImageView() const { return i_extraDisplayImageView; }
    // How many pictures are kept (tests).
    static size_t PictureCountForTesting();

private:
    bool SetupInWindow(const MacrosWindowSelector& editorWindow);

    MacrosWindowSelector mSelector;
    QPointer<QVImageView> i_extraDisplayImageView;
};
