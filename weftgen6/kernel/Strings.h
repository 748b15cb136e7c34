// The program's numbered texts.
#pragma once

// The text of `id`, or nullptr when the table has none.
const char* LoadProgramString(int id);

enum StringId {
    IDS_STILL_CREATING = 61220,
    IDS_NOT_AN_IMAGE = 61222,
    IDS_CLIPBOARD_EMPTY = 61223,
    IDS_VERSION = 61217,
    IDS_STATUS_CHARS = 61229,
    IDS_PAGE_DESC = 61508,
};
