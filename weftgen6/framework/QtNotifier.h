// The message-box notifier of the running program: shows each box as a
// modal Qt message box on the window thread, waiting there when another
// thread asks.
#pragma once

void InstallQtNotifier();
