// The Ornament page: free-hand strokes repeated mirrored or rotated about a
// centre, or recorded and redrawn at the release as a tree, a bush, a closed
// rosette or a fan.
#pragma once

#include "Imageorna.h"
#include "ToolPage.h"

class QCheckBox;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

class TOrnamentPage : public TToolPage {
public:
    explicit TOrnamentPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    bool HasImagePass() const override { return false; }
    void MouseDown(int x, int y, int X, int Y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;

    OrnamentSettings ReadSettings() const;

    QListWidget* Orna_LB1 = nullptr;
    QListWidget* Orna_LB2 = nullptr;
    QRadioButton* Orna_rbt1 = nullptr; // "image center"
    QRadioButton* Orna_rbt2 = nullptr; // "starting point"
    QStackedWidget* OrnaBook = nullptr;
    QSpinBox* Orna_ed1 = nullptr; // "Decr%"
    QSpinBox* Orna_ed2 = nullptr; // "Angle"
    QSpinBox* Orna_ed3 = nullptr; // "Depth"
    QCheckBox* Orna_chk1 = nullptr;
    QCheckBox* Orna_chk2 = nullptr;
    QCheckBox* Orna_chk3 = nullptr;
    QSpinBox* Orna_ed4 = nullptr; // copy "Angle"

    TOrnamentEngine Engine;

protected:
    void ListClicked(QListWidget* list, int index) override;
};
