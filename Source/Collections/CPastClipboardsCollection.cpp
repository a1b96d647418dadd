#include "Collections/CPastClipboardsCollection.h"

#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"

QStringList CPastClipboardsCollection::CollectionTestGetResults()
{
    QStringList texts;
    const int count = XClipboardHistory::Count();
    for (int index = 0; index < count; ++index)
        if (const std::shared_ptr<XClipboardDataSet> clipboard = XClipboardHistory::Get(index))
            if (std::optional<QString> text = clipboard->PlainText())
                texts << std::move(*text);
    return texts;
}

QString CPastClipboardsCollection::GetDescription() const
{
    return CollectionSupport::LocalizedText("clPastClipboards_LongDescription");
}
