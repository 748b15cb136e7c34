/*
 * Builds the noise page's controls and runs its own engine over the picture. The first list picks
 * the noise and turns the book to the settings that go with it. ReadNoiseSettings gathers the
 * controls into one record, which Prepare installs in the engine after the form has read its
 * channel settings. ApplyToImage goes through Prepare too and then runs the whole-picture pass,
 * while the kernel button changes the engine's kernel directly.
 */
#include "NoisePage.h"

#include "NoiseKernel1.h"
#include "SDIMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    // The range goes first: a new spin box spans 0 to 99 and would cut a larger value down.
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text, bool checked)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

} // namespace

TNoisePage::TNoisePage(TEaselwinForm& form) : TToolPage(form), Engine(form) {}

void TNoisePage::Build(QWidget* page)
{
    Noise_LB1 = AddList(page, "Noise_LB1", Texts(kNoiseTypeNames, 8));
    NoiseBook = new QStackedWidget(page);
    NoiseBook->setObjectName("NoiseBook");

    // Becomes page 0 of the book and the kernel settings page 1; ListClicked relies on this order
    // of adding.
    auto* walks = new QWidget(NoiseBook);
    auto* wg = new QGridLayout(walks);
    wg->setContentsMargins(0, 0, 0, 0);
    // The three radio buttons share one parent, which makes them exclusive: checking one clears
    // the others.
    Noise_rbt1 = new QRadioButton("Repeat", walks);
    Noise_rbt1->setObjectName("Noise_rbt1");
    Noise_rbt1->setChecked(true);
    Noise_rbt2 = new QRadioButton("Propagate", walks);
    Noise_rbt2->setObjectName("Noise_rbt2");
    Noise_rbt3 = new QRadioButton("Tree", walks);
    Noise_rbt3->setObjectName("Noise_rbt3");
    Noise_rbt3->setToolTip("Every step branches in two: many iterations take very long (Esc stops)");
    wg->addWidget(Noise_rbt1, 0, 0);
    wg->addWidget(Noise_rbt2, 0, 1);
    wg->addWidget(Noise_rbt3, 0, 2);
    auto* wf = new QFormLayout;
    Noise_ed1 = Spin(walks, "Noise_ed1", 1, 99999, 1);
    Noise_ed2 = Spin(walks, "Noise_ed2", 1, 9999, 1);
    Noise_ed3 = Spin(walks, "Noise_ed3", 1, 9999, 1);
    wf->addRow("Step", Noise_ed1);
    wf->addRow("Range", Noise_ed2);
    wf->addRow("Iterations", Noise_ed3);
    wg->addLayout(wf, 1, 0, 1, 3);
    Noise_chk1 = Check(walks, "Noise_chk1", "Range decr.", false);
    Noise_chk2 = Check(walks, "Noise_chk2", "Leaves only", false);
    wg->addWidget(Noise_chk1, 2, 0, 1, 2);
    wg->addWidget(Noise_chk2, 2, 2);
    NoiseBook->addWidget(walks);

    auto* kernel = new QWidget(NoiseBook);
    auto* kg = new QGridLayout(kernel);
    kg->setContentsMargins(0, 0, 0, 0);
    auto* kf = new QFormLayout;
    Noise_ed21 = Spin(kernel, "Noise_ed21", 1, 99, 1);
    Noise_ed22 = Spin(kernel, "Noise_ed22", 1, 99, 1);
    kf->addRow("8va", Noise_ed21);
    kf->addRow("Scale", Noise_ed22);
    kg->addLayout(kf, 0, 0, 1, 2);
    Noise_chk24 = Check(kernel, "Noise_chk24", "Normalize", true);
    Noise_chk25 = Check(kernel, "Noise_chk25", "Invert", false);
    kg->addWidget(Noise_chk24, 1, 0);
    kg->addWidget(Noise_chk25, 1, 1);
    Noise_btn21 = new QPushButton("Kernel", kernel);
    Noise_btn21->setObjectName("Noise_btn21");
    kg->addWidget(Noise_btn21, 2, 0, 1, 2);
    NoiseBook->addWidget(kernel);
    page->layout()->addWidget(NoiseBook);

    Noise_LB2 = AddList(page, "Noise_LB2", Texts(kNoiseSchemeNames, 4));
    // No context object is given, so the connection lasts as long as the button, and this page
    // object must still exist whenever the button is clicked.
    QObject::connect(Noise_btn21, &QPushButton::clicked, [this] { Noise_btn21Click(); });
}

// Rows up to NoiseCrossing show the walk settings, all later ones the kernel settings. This
// compares the row itself, so the list must keep the order of the noise constants.
void TNoisePage::ListClicked(QListWidget* list, int index)
{
    if (list == Noise_LB1)
        NoiseBook->setCurrentIndex(index <= NoiseCrossing ? 0 : 1);
}

// Reads both sub-pages whichever noise is chosen, so the record also carries the values of the
// controls not in view.
NoiseSettings TNoisePage::ReadNoiseSettings() const
{
    NoiseSettings s;
    s.Type = ListTag(Noise_LB1);
    // 1 is Repeat, 2 Propagate and 3 Tree; 0 would mean that none is checked.
    s.WalkMode = Noise_rbt1->isChecked() ? 1 : Noise_rbt2->isChecked() ? 2 : Noise_rbt3->isChecked() ? 3 : 0;
    s.Step = Noise_ed1->value();
    s.Range = Noise_ed2->value();
    s.Iterations = Noise_ed3->value();
    s.RangeDecrease = Noise_chk1->isChecked();
    s.LeavesOnly = Noise_chk2->isChecked();
    s.Octaves = Noise_ed21->value();
    s.Scale = float(Noise_ed22->value());
    s.Normalise = Noise_chk24->isChecked();
    s.Invert = Noise_chk25->isChecked();
    s.Scheme = ListTag(Noise_LB2);
    return s;
}

bool TNoisePage::Prepare()
{
    Form.ReadChannelSettings();
    Engine.Install(ReadNoiseSettings());
    return false;
}

// Does nothing without a document. The settings are installed first, and the undo step is pushed
// before the engine runs, so that it can hold the picture from before the noise.
void TNoisePage::ApplyToImage()
{
    if (!Form.HasDocument())
        return;
    Prepare();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Form.PushUndo();
    Engine.NoiseAppClick();
    // Qt keeps override cursors on a stack. The loop empties it, so cursors set during the pass go
    // as well as the one set above.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Form.RefreshView();
}

void TNoisePage::Noise_btn21Click()
{
    TNoiseKernel* dialog = Form.Dialog<TNoiseKernel>();
    if (!dialog)
        return;
    // Ask works on copies, so a cancelled dialog leaves the engine's sizes and kernel as they
    // were.
    int w = Engine.NoiseKernelWidth, h = Engine.NoiseKernelHeight;
    if (!dialog->Ask(w, h))
        return;
    Engine.NoiseKernelWidth = w;
    Engine.NoiseKernelHeight = h;
    // The old kernel was made for the previous sizes. The new sizes must be stored before the
    // rebuild, which is given none as arguments.
    Engine.NoiseKernelImage.reset();
    Engine.BuildNoiseKernel();
}
