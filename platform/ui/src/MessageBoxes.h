// Message boxes captioned as each program captions them. Only the window
// thread may call these.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace ui {

// Shows a modal message box and returns the button pressed. The text is
// shown as it is, never read as markup.
QMessageBox::StandardButton ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                                        QMessageBox::Icon icon = QMessageBox::Information,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace ui
