// What every sequence of image ideas needs: the entry shown and the one
// before it, the anti-alias level, why the worker runs, the document name,
// the saved-as records, and the moves through the sequence. The concrete
// document supplies the pictures and the five operations below.
// Window thread only.
#pragma once

#include <array>
#include <string>

constexpr int MAX_SEQUENCE = 21; // the original and twenty ideas

// Why the worker runs for a document.
enum GenMode { NOGEN = 0, GEN_NEW = 1, GEN_SHOW = 2, GEN_QUALITY = 4 };

// How a drawing ended: mixed into the view, stopped by the user, or failed
// without a stop (the view picture is unchanged then).
enum class GenOutcome { Finished, Stopped, Failed };

class CSavedImage {
public:
    void SetData(const std::string& name, int iAALevel);
    // The saved name and its level; an empty name and 0 when unsaved.
    int GetSavedName(std::string& name) const;

private:
    std::string m_name;
    int m_level = 1;
};

class CSequenceDoc {
public:
    CSequenceDoc() = default;
    virtual ~CSequenceDoc() = default;
    CSequenceDoc(const CSequenceDoc&) = delete;
    CSequenceDoc& operator=(const CSequenceDoc&) = delete;

    virtual void UpdateTitle(int zoom) = 0;
    virtual std::string GetXformName() const = 0;
    virtual void SetParamsForUI() = 0;
    virtual void ShowCurrent() = 0;
    virtual void DoGenerationEndedAction(GenOutcome outcome) = 0;

    const std::string& GetDocName() const { return m_name; }
    int CurrentIndex() const { return m_iCurrent; }
    int PreviousIndex() const { return m_iPrevious; }
    int GetAntiAliasLevel() const { return m_iAALevel; }
    int GenMode() const { return m_GenMode; }
    // Every document counts as changed: closing always asks.
    bool IsModified() const { return true; }

    // n is the number of entries of the sequence.
    bool CanGoFirst(int n) const;
    bool CanGoBack(int n) const;
    bool CanGoForward(int n) const;
    bool CanGoLast(int n) const;
    void OnToFirst(int n);
    void OnGoBack(int n);
    void OnGoForward(int n);
    void OnToLast(int n);
    void GoToIndex(int index);

protected:
    // True while any worker runs; every move and command waits for it.
    virtual bool WorkerBusy() const = 0;
    void AfterMove();

    int m_iAALevel = 1;
    int m_iCurrent = 0;
    int m_iPrevious = 0;
    int m_GenMode = NOGEN;
    std::string m_name; // at most 255 characters; the title and the cache key
    std::array<CSavedImage, MAX_SEQUENCE> m_saved;
};

// The document name of a picture file: its file name without leading dots,
// cut at the next "."; empty when nothing is left.
std::string DocBaseName(const std::string& path);
// A name for a new document of base name `base` that no open document has:
// `base` itself, else "base-n" from n = the number of documents named `base`
// upward. `taken` answers whether an open document has the name.
template <class Taken>
std::string UniqueDocName(const std::string& base, int sameCount, Taken taken)
{
    if (sameCount == 0 && !taken(base))
        return base;
    for (int n = sameCount > 0 ? sameCount : 1;; ++n) {
        std::string name = base + "-" + std::to_string(n);
        if (!taken(name))
            return name;
    }
}
