/*
 * Edits a web record through three kinds of control: whole numbers in IntSliderEdit pairs, real
 * numbers in SliderBuddy entries, and colouring modes in lists. exec() loads the record with
 * OnInitDialog and then runs the window. The number pairs' callbacks and the colouring lists write
 * to the record while the window is open; OnOK checks the whole numbers, stores them again and
 * adds the wizard and thread flags. Enable reads the record to decide which colour buttons can be
 * used, so a mode has to be stored before it is called.
 */
#include "SpiderWebDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The entries are the descriptions of the modes, and OnColouringChanged turns the chosen text back
// into a mode. Since the lookup goes by text, the order here need not follow the modes' numeric
// values.
QComboBox* ColouringList(QWidget* parent, const char* id)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(id);
    for (int mode : {WEBCOL_FROM_IMAGE, WEBCOL_RANDOM, WEBCOL_FIXED})
        list->addItem(GetWebColDesc(mode));
    return list;
}

} // namespace

// Makes a row for a real number. Slider and edit are not linked here; the constructor joins them
// later through a SliderBuddy, finding both by their ids.
void CSpiderWebDlg::AddBuddyRow(QGridLayout* grid, int row, const char* label, int editId, int sliderId,
                                int maxLength)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(DlgSlider(this, sliderId), row, 1);
    grid->addWidget(DlgEdit(this, editId, maxLength), row, 2);
}

CSpiderWebDlg::CSpiderWebDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Spider's Web Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help on building spider's webs");
    QCheckBox* check = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(check);
    m_threads = DlgCheckBox(this, "&Threads are visible", 1143);
    layout->addWidget(m_threads);

    auto* grid = new QGridLayout;
    // Makes a row for a whole number. Unlike AddBuddyRow it returns the pair, which the caller
    // keeps to set, validate and read the value; the grid just places its two widgets.
    const auto intRow = [&](int row, const char* label, const char* editId, const char* sliderId, unsigned lo,
                            unsigned hi) {
        auto* pair = new IntSliderEdit(this, editId, sliderId, int(lo), int(hi));
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(pair->slider, row, 1);
        grid->addWidget(pair->edit, row, 2);
        return pair;
    };
    m_rings = intRow(0, "Number of rings", "1412", "1413", SPIDERWEB_MIN_RINGS, SPIDERWEB_MAX_RINGS);
    m_spokes = intRow(1, "Number of radial lines", "1415", "1414", SPIDERWEB_MIN_SPOKES, SPIDERWEB_MAX_SPOKES);
    AddBuddyRow(grid, 2, "Gravity", 1417, 1416, 22);
    m_dew = intRow(3, "Dew Area", "1261", "1258", SPIDERWEB_MIN_DEW, SPIDERWEB_MAX_DEW);
    AddBuddyRow(grid, 4, "Dew Drop Diameter", 1252, 1251, 12);
    AddBuddyRow(grid, 5, "Wobble", 1419, 1418, 11);
    layout->addLayout(grid);

    auto* colours = new QGridLayout;
    m_threadList = ColouringList(this, "1437");
    colours->addWidget(new QLabel("Thread Coloring", this), 0, 0);
    colours->addWidget(m_threadList, 0, 1);
    // AddColourButton adds to a row layout, so the button gets a small row of its own that is
    // nested in one grid cell.
    auto* threadRow = new QHBoxLayout;
    m_threadButton = AddColourButton(this, threadRow, "Color...", 1420, 1018, &m_SpiderWeb.m_crThread);
    colours->addLayout(threadRow, 0, 2);
    m_dropList = ColouringList(this, "1436");
    colours->addWidget(new QLabel("Dew Drop Coloring", this), 1, 0);
    colours->addWidget(m_dropList, 1, 1);
    auto* dropRow = new QHBoxLayout;
    m_dropButton = AddColourButton(this, dropRow, "Color...", 1421, 1019, &m_SpiderWeb.m_crDrop);
    colours->addLayout(dropRow, 1, 2);
    layout->addLayout(colours);

    // The group is handed the record's background and Enable reads the choice from that same
    // record, so the callback needs no UpdateData, and OnOK does not copy the choice.
    m_background = MakeBackgroundGroup(this, &m_SpiderWeb.m_Background, "&Colors", "&Image", "Colors...",
                                       [this] { Enable(); });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // These look the widgets up by object name, so they can be used only after the rows above have
    // been built.
    const auto slider = [this](int id) { return findChild<QSlider*>(QString::number(id)); };
    const auto edit = [this](int id) { return findChild<QLineEdit*>(QString::number(id)); };
    // pVal leads into the record and pcsBuddy to the text that UpdateData exchanges with the edit.
    // The string is thus the meeting point between the buddy helpers and the edit.
    m_GravityBuddy = {.pVal = &m_SpiderWeb.m_dGravity, .min = SPIDERWEB_MIN_GRAVITY, .max = SPIDERWEB_MAX_GRAVITY,
                      .pcsBuddy = &m_csGravity, .pDlg = this, .pSld = slider(1416)};
    m_WobbleBuddy = {.pVal = &m_SpiderWeb.m_dWobble, .min = SPIDERWEB_MIN_WOBBLE, .max = SPIDERWEB_MAX_WOBBLE,
                     .pcsBuddy = &m_csWobble, .pDlg = this, .pSld = slider(1418)};
    m_DropBuddy = {.pVal = &m_SpiderWeb.m_dDropSize, .min = SPIDERWEB_MIN_DROP, .max = SPIDERWEB_MAX_DROP,
                   .pcsBuddy = &m_csDrop, .pDlg = this, .pSld = slider(1251)};
    SetWizardCheck(check);
    connect(check, &QCheckBox::clicked, this, &CSpiderWebDlg::Enable);
    // These callbacks store a new number at once, without waiting for OnOK.
    m_rings->changed = [this](int v) { m_SpiderWeb.m_uRings = uint32_t(v); };
    m_spokes->changed = [this](int v) { m_SpiderWeb.m_uSpokes = uint32_t(v); };
    m_dew->changed = [this](int v) { m_SpiderWeb.m_uDewArea = uint32_t(v); };
    connect(slider(1416), &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_GravityBuddy); });
    connect(slider(1418), &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_WobbleBuddy); });
    connect(slider(1251), &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_DropBuddy); });
    connect(edit(1417), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_GravityBuddy); });
    connect(edit(1419), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_WobbleBuddy); });
    connect(edit(1252), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_DropBuddy); });
    // activated comes from a choice by the user and not from setCurrentText, so loading the lists
    // in OnInitDialog does not write modes back to the record.
    connect(m_threadList, &QComboBox::activated, this,
            [this] { OnColouringChanged(m_threadList, &m_SpiderWeb.m_iThreadColouring); });
    connect(m_dropList, &QComboBox::activated, this,
            [this] { OnColouringChanged(m_dropList, &m_SpiderWeb.m_iDropColouring); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CSpiderWebDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CSpiderWebDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Carries just the three texts of the real numbers. Nothing is parsed here, so it cannot fail and
// returns true. The cuts at 22, 11 and 12 repeat the lengths given to AddBuddyRow.
bool CSpiderWebDlg::UpdateData(bool save)
{
    const auto edit = [this](int id) { return findChild<QLineEdit*>(QString::number(id)); };
    if (save) {
        m_csGravity = edit(1417)->text();
        m_csWobble = edit(1419)->text();
        m_csDrop = edit(1252)->text();
    } else {
        edit(1417)->setText(m_csGravity.left(22));
        edit(1419)->setText(m_csWobble.left(11));
        edit(1252)->setText(m_csDrop.left(12));
    }
    return true;
}

void CSpiderWebDlg::OnInitDialog()
{
    m_bWizard = m_SpiderWeb.m_iWizardChooses;
    ShowBackgroundChoice(m_background, m_SpiderWeb.m_Background);
    // A uint32_t above the int range would turn negative in the cast, so the shown number is
    // capped first: 4000000000 appears as 1000000, while 30 stays 30.
    const auto shown = [](uint32_t v) { return int(std::min<uint32_t>(v, 1000000)); };
    m_rings->Set(shown(m_SpiderWeb.m_uRings));
    m_spokes->Set(shown(m_SpiderWeb.m_uSpokes));
    m_dew->Set(shown(m_SpiderWeb.m_uDewArea));
    InitDoubleSliderBuddy(m_GravityBuddy);
    InitDoubleSliderBuddy(m_WobbleBuddy);
    InitDoubleSliderBuddy(m_DropBuddy);
    m_threads->setChecked(m_SpiderWeb.m_bThreadsVisible != 0);
    // If no entry has this text, a list that cannot be edited keeps its current selection.
    m_threadList->setCurrentText(GetWebColDesc(m_SpiderWeb.m_iThreadColouring));
    m_dropList->setCurrentText(GetWebColDesc(m_SpiderWeb.m_iDropColouring));
    // Called explicitly because setting the controls from code emits neither clicked nor
    // activated. It follows the loading of m_bWizard, by which it decides.
    Enable();
    UpdateData(false);
}

// mode points at the record's field for this list, which lets threads and drops share one handler.
// Without a selection the field keeps its old value and the buttons are left alone.
bool CSpiderWebDlg::OnColouringChanged(QComboBox* list, int32_t* mode)
{
    if (list->currentIndex() < 0) {
        AlertBox("Could not get string selection");
        return false;
    }
    *mode = GetWebColFromDesc(list->currentText().toUtf8().constData());
    // Has to follow the assignment, because Enable reads the mode from the record: choosing the
    // fixed colouring turns its button on, and another mode turns it off.
    Enable();
    return true;
}

// A colour button serves only its "Fixed" colouring, the designer only the
// designed background.
void CSpiderWebDlg::Enable()
{
    // The general rule runs first, and with the wizard on its result is final. Otherwise the three
    // buttons below are set again, since each also depends on a choice in the record.
    ApplyWizardRule();
    if (m_bWizard)
        return;
    m_background.designer->setEnabled(!m_SpiderWeb.m_Background.m_bUseOriginal);
    m_threadButton->setEnabled(m_SpiderWeb.m_iThreadColouring == WEBCOL_FIXED);
    m_dropButton->setEnabled(m_SpiderWeb.m_iDropColouring == WEBCOL_FIXED);
}

void CSpiderWebDlg::OnOK()
{
    // The checks stop at the first number that fails, and the window stays open with the flags
    // below not yet stored. Their lower bound of 0 is what the unsigned casts further down rely
    // on.
    if (!m_rings->Validate(0, 1000) || !m_spokes->Validate(0, 1000) || !m_dew->Validate(0, 1000))
        return;
    // Fetches the latest edit texts into the strings; the real numbers themselves are held in the
    // record through the buddies' pVal.
    UpdateData(true);
    m_SpiderWeb.m_iWizardChooses = m_bWizard;
    m_SpiderWeb.m_bThreadsVisible = m_threads->isChecked() ? 1 : 0;
    m_SpiderWeb.m_uRings = uint32_t(m_rings->Value());
    m_SpiderWeb.m_uSpokes = uint32_t(m_spokes->Value());
    m_SpiderWeb.m_uDewArea = uint32_t(m_dew->Value());
    accept();
}
