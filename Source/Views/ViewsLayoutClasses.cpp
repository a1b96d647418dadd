#include "Views/ViewsLayoutClasses.h"

#include "HIFramework/QVLayoutLoader.h"
#include "Views/AddSimpleByName.h"
#include "Views/AddSimpleByNameTableCellView.h"
#include "Views/DragDestinationViewListItem.h"
#include "Views/IconArrayHorizontalView.h"
#include "Views/IconArrayIconGridView.h"
#include "Views/IconArrayVerticalView.h"
#include "Views/MacroInspectorViewController.h"
#include "Views/NSTableViewNoFirstResponder.h"
#include "Views/QVCoverFlowView.h"
#include "Views/SendClipboardSheet.h"
#include "Views/SpotlightLikeBackgroundView.h"
#include "Views/SpotlightLikeDisplayWindow.h"
#include "Views/SpotlightLikeSearchController.h"
#include "Views/SpotlightLikeWindow.h"

void RegisterViewsLayoutClasses()
{
    QVLayoutLoader::RegisterClass<IconArrayHorizontalView>();
    QVLayoutLoader::RegisterClass<IconArrayIconGridView>();
    QVLayoutLoader::RegisterClass<IconArrayVerticalView>();
    QVLayoutLoader::RegisterClass<QVCoverFlowView>();
    QVLayoutLoader::RegisterClass<DragDestinationViewListItem>();
    QVLayoutLoader::RegisterOwnerClass<DragDestinationViewListItemController>();
    QVLayoutLoader::RegisterClass<SpotlightLikeWindow>();
    QVLayoutLoader::RegisterClass<SpotlightLikeDisplayWindow>();
    QVLayoutLoader::RegisterClass<SpotlightLikeBackgroundView>();
    QVLayoutLoader::RegisterClass<SpotlightLikeSearchController>();
    QVLayoutLoader::RegisterClass<NSTableViewNoFirstResponder>();
    QVLayoutLoader::RegisterClass<AddSimpleByNameTableCellView>();
    QVLayoutLoader::RegisterOwnerClass<AddSimpleByName>();
    QVLayoutLoader::RegisterOwnerClass<MacroInspectorViewController>();
    QVLayoutLoader::RegisterOwnerClass<SendClipboardSheet>();
}
