/*
 * Looks up fixed texts by number with a linear scan, so the table needs no order and the first
 * match would win.
 */
#include "Strings.h"

#include <iterator>

namespace {
struct Entry {
    int id;
    const char* text;
};

// The page text takes three unsigned arguments when used as a printf format.
const Entry kStrings[] = {
    {IDS_VERSION, "Mutagram V7"},
    {IDS_STILL_CREATING, "Still creating image:\nWait for completion \nor hit ESC or STOP..."},
    {IDS_NOT_AN_IMAGE, "The contents of the clipboard\nare not an image"},
    {IDS_CLIPBOARD_EMPTY, "The clipboard is empty"},
    {IDS_STATUS_CHARS, "0123456789012345678901234567890123456789"},
    {IDS_PAGE_DESC, "Page %u\nPages %u-%u\n"},
};
} // namespace

const char* LoadProgramString(int id)
{
    for (const Entry& e : kStrings)
        if (e.id == id)
            return e.text;
    return nullptr;
}
