/*
 * Runs the ornament tool from its notebook page. Build lays out the mode list, the colour source
 * list, the symmetry choice and a stack of parameter pages, and ListClicked turns the stack to
 * suit the chosen mode. A press reads the channel settings and these controls, hands the controls'
 * values to Engine and begins a stroke; moves are passed straight on and the release ends it.
 * Engine does the drawing, so a press has to come before its moves and release.
 */
#include "OrnamentPage.h"

#include "SDIMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The range goes in before the value, because QSpinBox clamps a value to the range it has at that
// moment.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(true);
    return c;
}

} // namespace

TOrnamentPage::TOrnamentPage(TEaselwinForm& form) : TToolPage(form), Engine(form) {}

void TOrnamentPage::Build(QWidget* page)
{
    Orna_LB1 = AddList(page, "Orna_LB1", Texts(kOrnamentModeNames, 12));
    Orna_LB2 = AddList(page, "Orna_LB2", Texts(kColourSourceNames, 6));
    auto* symmetry = new QGroupBox("Symmetry", page);
    auto* sl = new QHBoxLayout(symmetry);
    Orna_rbt1 = new QRadioButton("image center", symmetry);
    Orna_rbt1->setObjectName("Orna_rbt1");
    Orna_rbt1->setChecked(true);
    Orna_rbt2 = new QRadioButton("starting point", symmetry);
    Orna_rbt2->setObjectName("Orna_rbt2");
    sl->addWidget(Orna_rbt1);
    sl->addWidget(Orna_rbt2);
    page->layout()->addWidget(symmetry);

    // ListClicked picks these pages by index, so the order of the addWidget calls counts: 0 is
    // blank, 1 holds the tree controls, 2 the copy angle.
    OrnaBook = new QStackedWidget(page);
    OrnaBook->setObjectName("OrnaBook");
    OrnaBook->addWidget(new QWidget(OrnaBook));
    auto* tree = new QWidget(OrnaBook);
    auto* tf = new QFormLayout(tree);
    tf->setContentsMargins(0, 0, 0, 0);
    Orna_ed1 = Spin(tree, "Orna_ed1", 0, 90, 0);
    Orna_ed2 = Spin(tree, "Orna_ed2", 5, 90, 45);
    Orna_ed3 = Spin(tree, "Orna_ed3", 1, 10, 2);
    Orna_ed3->setToolTip("Each level doubles the copies; Esc stops a deep tree");
    tf->addRow("Decr%", Orna_ed1);
    tf->addRow("Angle", Orna_ed2);
    tf->addRow("Depth", Orna_ed3);
    Orna_chk1 = Check(tree, "Orna_chk1", "Length decr");
    Orna_chk2 = Check(tree, "Orna_chk2", "Size decr");
    Orna_chk3 = Check(tree, "Orna_chk3", "Capacity decr");
    tf->addRow(Orna_chk1);
    tf->addRow(Orna_chk2);
    tf->addRow(Orna_chk3);
    OrnaBook->addWidget(tree);
    auto* copies = new QWidget(OrnaBook);
    auto* cf = new QFormLayout(copies);
    cf->setContentsMargins(0, 0, 0, 0);
    Orna_ed4 = Spin(copies, "Orna_ed4", 5, 90, 45);
    cf->addRow("Angle", Orna_ed4);
    OrnaBook->addWidget(copies);
    page->layout()->addWidget(OrnaBook);
}

void TOrnamentPage::ListClicked(QListWidget* list, int index)
{
    // Tree and bush share page 1, closer and repeater page 2, other modes get the blank page.
    // Clicks in the colour source list leave the stack alone.
    if (list == Orna_LB1)
        OrnaBook->setCurrentIndex(index == OrnaTree || index == OrnaBush ? 1
                                  : index == OrnaCloser || index == OrnaRepeater ? 2
                                                                                 : 0);
}

// Reads the controls on hidden stack pages too, so the result is filled in the same way whatever
// the mode.
OrnamentSettings TOrnamentPage::ReadSettings() const
{
    OrnamentSettings s;
    s.Mode = ListTag(Orna_LB1);
    s.ColorSource = ListTag(Orna_LB2);
    s.ImageCentre = Orna_rbt1->isChecked();
    s.DecrPercent = Orna_ed1->value();
    s.Angle = Orna_ed2->value();
    s.Depth = Orna_ed3->value();
    s.LengthDecr = Orna_chk1->isChecked();
    s.SizeDecr = Orna_chk2->isChecked();
    s.CapDecr = Orna_chk3->isChecked();
    s.CopyAngle = Orna_ed4->value();
    // This flag comes from a menu action found by its object name; with no such action
    // JitteredHand keeps its default.
    if (const QAction* jittered = Form.PMenu14->findChild<QAction*>("P14HandDisc"))
        s.JitteredHand = jittered->isChecked();
    return s;
}

void TOrnamentPage::MouseDown(int x, int y, int, int)
{
    Form.ReadChannelSettings();
    Engine.ReadOrnamentSettings(ReadSettings());
    Engine.OrnamentBegin(x, y);
    Form.RubberWidth = Form.Brush.PenSize;
}

void TOrnamentPage::MouseMove(int x, int y)
{
    Engine.OrnamentMove(x, y);
}

void TOrnamentPage::MouseUp(int x, int y)
{
    const bool redraws = Engine.OrnaMode >= OrnaTree;
    if (redraws)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set just for the length of OrnamentEnd: it passes the progress to the form and the form's
    // answer back to the engine.
    Engine.Stop = [this](int done, int total) { return Form.Progress(done, total); };
    Engine.OrnamentEnd(x, y);
    Engine.Stop = nullptr;
    // Pops until no override cursor is left, not just the one pushed above.
    while (redraws && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
