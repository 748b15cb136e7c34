/*
 * Moves through a sequence by index: each checked move asks its CanGo test, remembers the entry
 * being left, sets the new index and ends in AfterMove, which has the concrete document update its
 * parameters and show the entry. The tests refuse while a worker runs.
 */
#include "SequenceDoc.h"

#include "Utils.h"

#include <filesystem>

// A refused level or name leaves the earlier record untouched; names of 1 to 55 bytes are
// accepted.
void CSavedImage::SetData(const std::string& name, int iAALevel)
{
    if (iAALevel != 1 && iAALevel != 2 && iAALevel != 4) {
        AlertBox("SetData: Bad iAALevel : %d", iAALevel);
        return;
    }
    if (name.empty() || name.size() > 55) {
        AlertBox("SetData: Bad csName");
        return;
    }
    m_name = name;
    m_level = iAALevel;
}

int CSavedImage::GetSavedName(std::string& name) const
{
    name = m_name;
    return m_name.empty() ? 0 : m_level;
}

bool CSequenceDoc::CanGoFirst(int n) const
{
    return !WorkerBusy() && n >= 1 && m_iCurrent > 0;
}

bool CSequenceDoc::CanGoBack(int n) const
{
    return !WorkerBusy() && n >= 2 && m_iCurrent > 0;
}

bool CSequenceDoc::CanGoForward(int n) const
{
    // With 3 entries, index 2 is the last and refuses; 0 and 1 may go on.
    return !WorkerBusy() && n >= 2 && m_iCurrent != n - 1;
}

bool CSequenceDoc::CanGoLast(int n) const
{
    return !WorkerBusy() && n >= 1 && m_iCurrent != n - 1;
}

void CSequenceDoc::OnToFirst(int n)
{
    if (!CanGoFirst(n)) {
        AlertBox("OnToFirst, but nothing in buffer!");
        return;
    }
    m_iPrevious = m_iCurrent;
    m_iCurrent = 0;
    AfterMove();
}

void CSequenceDoc::OnGoBack(int n)
{
    if (!CanGoBack(n))
        return;
    m_iPrevious = m_iCurrent;
    if (--m_iCurrent < 0) {
        AlertBox("OGB: Can't go back");
        m_iCurrent = 0;
    }
    AfterMove();
}

void CSequenceDoc::OnGoForward(int n)
{
    if (!CanGoForward(n)) {
        AlertBox("OGF (%d)\nI just can't go on...", n);
        return;
    }
    m_iPrevious = m_iCurrent;
    if (++m_iCurrent >= n) {
        AlertBox("OGF (%d)\nReally odd...", n);
        m_iCurrent = n - 1;
    }
    AfterMove();
}

void CSequenceDoc::OnToLast(int n)
{
    if (!CanGoLast(n)) {
        AlertBox("OnToLast failed");
        return;
    }
    m_iPrevious = m_iCurrent;
    m_iCurrent = n - 1;
    AfterMove();
}

// Nothing is checked here: the caller must pass an index within the sequence.
void CSequenceDoc::GoToIndex(int index)
{
    m_iPrevious = m_iCurrent;
    m_iCurrent = index;
    AfterMove();
}

// The index is already set when this runs, and the mode is set before ShowCurrent is called.
void CSequenceDoc::AfterMove()
{
    SetParamsForUI();
    m_GenMode = GEN_SHOW;
    ShowCurrent();
}

// "photo.old.bmp" gives "photo" and ".cat.png" gives "cat". A name of dots alone is erased
// entirely, as the search then finds no end.
std::string DocBaseName(const std::string& path)
{
    std::string base = std::filesystem::path(path).filename().string();
    // The dots that make a file hidden do not end its name.
    base.erase(0, base.find_first_not_of('.'));
    return base.substr(0, base.find('.'));
}
