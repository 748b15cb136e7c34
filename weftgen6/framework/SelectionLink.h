// How the document reaches the selection colour dialog ("Advanced area
// selection"): one call with the original for the previews and the
// specification's selection, so the document does not depend on the
// dialog's own class.
#pragma once

#include "Hsv.h"

class CDADC;
class QWidget;

struct SelectionRequest {
    const CDADC* original = nullptr; // for the previews
    CHsv selection;                  // in: the specification's; out: the user's
    int applyNow = 0;                // out: "Apply Now" rather than "Set"
};

// Runs the dialog modally; true when the user confirmed (Set or Apply Now).
bool RunSelectionDialog(SelectionRequest& request, QWidget* parent);
