/*
 * Builds the pages' choice lists: a selection change stores the row in the list's "Tag" property
 * first and then calls ListClicked, so ListTag already agrees inside the handler.
 */
#include "ToolPage.h"

#include <QLayout>
#include <QListWidget>

QListWidget* TToolPage::AddList(QWidget* page, const char* name, const QStringList& items)
{
    auto* list = new QListWidget(page);
    list->setObjectName(name);
    list->addItems(items);
    list->setProperty("Tag", 0);
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, list] {
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        // No selection gives one past the last row, 17 for 17 items, so handlers must check the
        // range.
        const int index = chosen.isEmpty() ? list->count() : list->row(chosen.front());
        list->setProperty("Tag", index);
        ListClicked(list, index);
    });
    page->layout()->addWidget(list);
    return list;
}

int TToolPage::ListTag(const QListWidget* list)
{
    return list ? list->property("Tag").toInt() : 0;
}

QStringList Texts(const char* const* texts, size_t count)
{
    QStringList out;
    for (size_t i = 0; i < count; ++i)
        out << texts[i];
    return out;
}
