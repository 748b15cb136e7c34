// The recorder's help: one window of topics, opened at its contents or at a
// keyword.
#pragma once

#include <QString>

class QWidget;

namespace flickwell {

// Shows the help window (a top-level window owned by `owner`, created on
// first use, never modal) at the topic whose keyword is given; an empty
// keyword shows the contents.
void ShowHelp(QWidget* owner, const QString& keyword = QString());
// The help text as shown, for its tests.
QString HelpText();

} // namespace flickwell
