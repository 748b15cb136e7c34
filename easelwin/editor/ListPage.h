// The pages that so far show only their lists: the lists keep the person's
// choices (with the few captions and sub-pages that follow them) until the
// page's own unit takes over its row of the page table. Their presses paint
// nothing and they have no whole-picture pass.
#pragma once

#include "ToolPage.h"

#include <memory>

std::unique_ptr<TToolPage> MakeAdjustListPage(TEaselwinForm& form);
std::unique_ptr<TToolPage> MakeColorsListPage(TEaselwinForm& form);
std::unique_ptr<TToolPage> MakeCtrlListPage(TEaselwinForm& form);
std::unique_ptr<TToolPage> MakeWarpListPage(TEaselwinForm& form);
std::unique_ptr<TToolPage> MakeShiftListPage(TEaselwinForm& form);
std::unique_ptr<TToolPage> MakeRetouchListPage(TEaselwinForm& form);
std::unique_ptr<TToolPage> MakeNoiseListPage(TEaselwinForm& form);
std::unique_ptr<TToolPage> MakeOrnamentListPage(TEaselwinForm& form);
