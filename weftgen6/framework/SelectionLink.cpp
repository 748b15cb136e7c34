#include "SelectionLink.h"

#include "Utils.h"

// The selection colour dialog joins the program in its own unit; until
// then the command says so and changes nothing.
bool RunSelectionDialog(SelectionRequest&, QWidget*)
{
    AlertBox("Advanced Selection is not available yet");
    return false;
}
