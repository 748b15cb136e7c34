// The tool chooser: a borderless list of the tool pages that the main window
// lays over its tool notebook; choosing an entry turns to that page.
#pragma once

#include <QWidget>

class QListWidget;

class TActionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TActionsForm(QWidget* parent = nullptr);

    // Makes the chooser a child of `host`, filling it and kept on top.
    void PlaceInto(QWidget* host);
    // Shows the chooser over its host (raised above the host's pages).
    void ShowChooser();

    QListWidget* Actions_LB1 = nullptr;

public slots:
    void Actions_LB1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// The one tool chooser of the run (created at start-up).
extern TActionsForm* ActionsForm;
