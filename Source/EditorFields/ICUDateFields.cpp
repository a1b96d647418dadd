#include "EditorFields/ICUDateFields.h"

#include <algorithm>

#include <QFile>

#include "Defines/QVPreferences.h"
#include "EditorFields/TokenTextEditor.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kDateFieldsFileName = QStringLiteral("ICU Date Fields.txt");

std::vector<std::shared_ptr<ICUDateFieldEntry>> ReadDateFieldsTable()
{
    QString path = QVPreferences::FilePath(kDateFieldsFileName);
    if (path.isEmpty() || qvr::fileKind(path) != 1)
        path = QStringLiteral(":/Editor/") + kDateFieldsFileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        QVAssertFailed("path");
        return {};
    }
    // The file is read up to what the line and count limits allow, and not much beyond.
    const QByteArray data = file.read(ICUDateFieldTable::kMaxFileBytes);
    if (data.isEmpty())
    {
        QVAssertFailed("data");
        return {};
    }
    const QString text = qvr::qvr_stringWithData(data);
    if (text.isEmpty())
    {
        QVAssertFailed("text");
        return {};
    }
    return ICUDateFields::EntriesFromText(text);
}
} // namespace

ICUDateFieldEntry::ICUDateFieldEntry(const QString& line) : ICUDateFieldEntry(ICUDateFieldTable::RowFromLine(line))
{
}

ICUDateFieldEntry::ICUDateFieldEntry(const ICUDateFieldTable::Row& row)
    : mCode(row.code), mExample(row.example), mType(row.type), mName(row.name)
{
}

QString ICUDateFieldEntry::menuName() const
{
    return QVFormat("%@ (%@)", mName, mExample);
}

QString ICUDateFieldEntry::description() const
{
    return QVFormat("ICUDateFieldEntry %@ (%@)", mCode, menuName());
}

int ICUDateFieldEntry::compare(const ICUDateFieldEntry& other) const
{
    if (const int byType = QVLocalizedStandardCompare(mType, other.mType))
        return byType;
    return QVLocalizedStandardCompare(menuName(), other.menuName());
}

bool ICUDateFieldEntry::matches(const StringSearcher& searcher) const
{
    StringSearchee searchee;
    searchee.Add(menuName());
    searchee.Add(mCode);
    return searcher.Matches(searchee);
}

QString ICUDateFieldEntry::wikiURL() const
{
    return qvr::localized(QStringLiteral("ICUDateTimeReferenceURL"));
}

namespace ICUDateFields
{

std::vector<std::shared_ptr<ICUDateFieldEntry>> EntriesFromText(const QString& text)
{
    std::vector<std::shared_ptr<ICUDateFieldEntry>> entries;
    for (const ICUDateFieldTable::Row& row : ICUDateFieldTable::FromText(text).rows)
        entries.push_back(std::make_shared<ICUDateFieldEntry>(row));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    return entries;
}

std::vector<std::shared_ptr<ICUDateFieldEntry>> ReadTable()
{
    return ReadDateFieldsTable();
}

const std::vector<std::shared_ptr<ICUDateFieldEntry>>& Entries()
{
    static const std::vector<std::shared_ptr<ICUDateFieldEntry>> table = ReadDateFieldsTable();
    return table;
}

void FillMenu(QVMenu* menu, QObject* target, const QByteArray& action)
{
    QString type;
    QVMenu* submenu = nullptr;
    for (const std::shared_ptr<ICUDateFieldEntry>& entry : Entries())
    {
        if (!submenu || entry->type() != type)
        {
            type = entry->type();
            QVMenuItem* item = menu->addItemWithTitle(type, QByteArray());
            submenu = new QVMenu(type, menu);
            submenu->setAutoenablesItems(false);
            item->setSubmenu(submenu);
            // The menu is built afresh at each opening: the submenu goes with its item.
            QObject::connect(item, &QObject::destroyed, submenu, &QObject::deleteLater);
        }
        submenu->addItem(TokenTextEditor::MenuItemWithTitle(entry->menuName(), entry->code(), target, action,
                                                            kMenuItemNormal));
        submenu->addItem(TokenTextEditor::MenuItemWithTitle(entry->code(), entry->code(), target, action,
                                                            kMenuItemShiftAlternate));
    }
}

} // namespace ICUDateFields

AddICUDateFieldByName* AddICUDateFieldByName::newAddICUDateFieldByNameInField(QWidget* field)
{
    auto* picker = new AddICUDateFieldByName;
    if (!picker->initAddSimpleByName() ||
        !picker->SetupWithNameInField(QStringLiteral("Insert ICU Date Field By Name"), field))
    {
        delete picker;
        return nullptr;
    }
    return picker;
}

AddSimpleByNameEntries AddICUDateFieldByName::getAllEntries()
{
    AddSimpleByNameEntries entries;
    for (const std::shared_ptr<ICUDateFieldEntry>& entry : ICUDateFields::Entries())
        entries.push_back(entry);
    return entries;
}

QStringList AddICUDateFieldByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddICUDateFieldMapping(search);
}

void AddICUDateFieldByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddICUDateFieldMapping(search, displayText);
}

void AddICUDateFieldByName::commitWithEntry(const AddSimpleByNameEntry& entry)
{
    const auto* field = dynamic_cast<const ICUDateFieldEntry*>(entry.get());
    if (field && inField())
        qvr::insertTextFromMenu(inField(), field->code(), false, true);
}
