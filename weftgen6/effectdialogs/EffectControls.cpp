/*
 * Builds the controls that the effect dialogs share and names them by their ids, so that a dialog
 * can find them again with findChild. The colour button and the background group work directly on
 * the caller's record: their click and paint lambdas hold a pointer to it, not a copy. That record
 * must therefore live as long as the controls do. A dialog calls ShowBackgroundChoice to bring the
 * radios back in line with the record.
 */
#include "EffectControls.h"

#include "BackgroundDlg.h"
#include "DlgHelpers.h"
#include "XformDlg.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

QSlider* DlgSlider(QWidget* parent, int id, bool vertical)
{
    auto* s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    s->setObjectName(QString::number(id));
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

QLineEdit* DlgEdit(QWidget* parent, int id, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    e->setMaxLength(maxLength);
    e->setMaximumWidth(80);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QCheckBox* DlgCheckBox(QWidget* parent, const char* text, int id)
{
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::number(id));
    return c;
}

const ui::RangeMessage& IntRangeMessage()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const ui::RangeMessage message{QString::fromUtf8(kProgramCaption),
                                          QStringLiteral("Please enter an integer between %1 and %2.")};
    return message;
}

QPushButton* AddColourButton(QWidget* dialog, QBoxLayout* layout, const char* text, int buttonId, int swatchId,
                             COLORREF* colour)
{
    QPushButton* button = DlgPushButton(dialog, text, QString::number(buttonId).toLatin1().constData());
    layout->addWidget(button);
    // The swatch reads the colour through the pointer at each paint, so repainting the dialog is
    // enough to show a new choice.
    layout->addWidget(new CPaintedFrame(dialog, QString::number(swatchId).toLatin1().constData(), QSize(40, 22),
                                        [colour](QWidget* w) { PaintColorRect(w, *colour); }));
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, colour] {
        if (ChooseColorDlg(*colour, dialog))
            dialog->update();
    });
    return button;
}

BackgroundGroup MakeBackgroundGroup(QWidget* dialog, BackgroundParams* background, const char* coloursText,
                                    const char* imageText, const char* designerText, std::function<void()> changed)
{
    BackgroundGroup g;
    g.box = new QGroupBox("Background", dialog);
    auto* layout = new QHBoxLayout(g.box);
    auto* radios = new QVBoxLayout;
    auto* group = new QButtonGroup(g.box);
    g.colours = DlgRadioButton(g.box, coloursText, 1400);
    g.image = DlgRadioButton(g.box, imageText, 1401);
    // The group ids are the very values stored in m_bUseOriginal: 0 for designed colours, 1 for
    // the image.
    group->addButton(g.colours, 0);
    group->addButton(g.image, 1);
    radios->addWidget(g.colours);
    radios->addWidget(g.image);
    layout->addLayout(radios);
    auto* designer = new QVBoxLayout;
    g.designer = DlgPushButton(g.box, designerText, "1130");
    designer->addWidget(g.designer);
    // The painter ignores the widget it is given and names the preview by its id, so the name here
    // and the one in the lambda must stay equal.
    designer->addWidget(new CPaintedFrame(g.box, "1017", QSize(96, 48),
                                          [dialog, background](QWidget*) { DrawBackgroundInDlgItem(*background, dialog, "1017"); }),
                        0, Qt::AlignHCenter);
    layout->addLayout(designer);
    // idClicked follows clicks, not setChecked, so checking a radio from code does not run the
    // callback. The flag is stored first because the callback may read it.
    QObject::connect(group, &QButtonGroup::idClicked, dialog, [background, changed](int id) {
        background->m_bUseOriginal = uint8_t(id);
        // An empty std::function throws when called, so a dialog may pass none.
        if (changed)
            changed();
    });
    QObject::connect(g.designer, &QPushButton::clicked, dialog, [dialog, background] {
        if (RunBackgroundDesigner(*background, dialog))
            dialog->update();
    });
    return g;
}

void ShowBackgroundChoice(const BackgroundGroup& group, const BackgroundParams& background)
{
    QWidget* parent = group.box;
    // A flag other than 0 counts as 1: 0 gives radio 1400, while 1 or 5 gives 1401.
    CheckRadioButton(parent, 1400, 1401, 1400 + int64_t(background.m_bUseOriginal != 0));
}
