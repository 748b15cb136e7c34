// The tool notebook's pages, one row each, in notebook order (code refers to
// pages by these indices): the page's name and tab, its action kind, the
// status text and popup menu it shows, and the object that runs it.
//
// Adding a page (or replacing a page that still shows only its lists):
//  1. Write the page as one unit named after it, e.g. FilterBPage.h/.cpp:
//     a TToolPage (ToolPage.h) that builds its controls, reads them in
//     Prepare and/or ApplyToImage and calls its engine code. Its engine code
//     (painters, image operations) goes in an engine unit of its own, which
//     includes no widget header. A unit whose name ends in "Page" joins the
//     window library by itself.
//  2. Point the page's row below at it: MakePage<TFilterBPage>.
// Nothing in the main form or the stroke engine changes: the form calls the
// page of the active action kind for presses, moves, releases, "Image",
// "Contour" and "Mask", and turns the notebook by this table.
#pragma once

#include "ToolPage.h"

#include <cstdint>
#include <memory>
#include <span>

// The picture's popup menu while the page is shown.
enum class PagePopup { Keep, Retouch, Shapes, Ornaments }; // keep, PMenu11, PMenu12, PMenu14

struct PageRow {
    const char* name;    // object name of the notebook page
    const char* tab;     // the tab's text
    int32_t actionKind;  // what a press on the picture does (ActionKind)
    const char* status;  // status panel 0 when the page is turned to
    PagePopup popup;
    bool showShape;      // the shape of the popup menu goes to status panel 5
    std::unique_ptr<TToolPage> (*make)(TEaselwinForm& form, const PageRow& row);
};

template <class Page>
std::unique_ptr<TToolPage> MakePage(TEaselwinForm& form, const PageRow&)
{
    return std::make_unique<Page>(form);
}

std::span<const PageRow> PageTable();
