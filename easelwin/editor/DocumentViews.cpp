/*
 * Keeps a flag that Lay sets and Release clears, for Laid to report.
 */
#include "DocumentViews.h"

bool DocumentViews::Lay(dib::Dib& display, dib::Dib& work, dib::Dib& level, dib::Dib& mask)
{
    Release();
    (void)display; (void)work; (void)level; (void)mask;
    laid_ = true;
    return true;
}

void DocumentViews::Release()
{
    laid_ = false;
}
