#include "MFramework/CSClipboardDataSet.h"

std::shared_ptr<CSClipboardDataSet> CSClipboardDataSet::MakeShared(const QString& name, const QString& uid)
{
    return std::make_shared<CSClipboardDataSet>(name, uid);
}
