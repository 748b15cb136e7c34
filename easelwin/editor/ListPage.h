// The pages that so far show only their lists: the lists keep the person's
// choices (with the few captions and sub-pages that follow them) until the
// page's own unit takes over its row of the page table. Their presses paint
// nothing and they have no whole-picture pass.
#pragma once

#include "PageTable.h"

// The list page of the table's row, found by the row's page name.
std::unique_ptr<TToolPage> MakeListPage(TEaselwinForm& form, const PageRow& row);
