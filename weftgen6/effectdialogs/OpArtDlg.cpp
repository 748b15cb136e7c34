/*
 * Edits the op art record through a modal dialog: OnInitDialog copies the record into the controls
 * and working members, and OnOK copies them back. The colours and the geometry stay in those
 * members until OK, so Cancel leaves the record's own values for them alone. The square count
 * differs, since its control also writes the record through its changed callback. Open the dialog
 * with exec, because that loads the controls before they are shown.
 */
#include "OpArtDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Geometry g has the radio button with id 1113 + g, so 0 to 3 use 1113 to 1116; the four ids must
// stay consecutive.
constexpr int kFirstRadio = 1113;

} // namespace

COpArtDlg::COpArtDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Op Art Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1110");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* squares = new QGroupBox("Num. Squares", this);
    auto* squaresLayout = new QHBoxLayout(squares);
    m_squares = new IntSliderEdit(this, "1112", "1111", OPART_MIN_SQUARES, OPART_MAX_SQUARES);
    squaresLayout->addWidget(m_squares->slider);
    squaresLayout->addWidget(m_squares->edit);
    layout->addWidget(squares);

    auto* geometry = new QGroupBox("Geometry", this);
    auto* geometryLayout = new QVBoxLayout(geometry);
    const char* kGeometries[] = {"&Rotation", "&Size", "Rotation &And Size", "S&tretch, Squeeze"};
    for (int g = 0; g < 4; ++g) {
        QRadioButton* radio = DlgRadioButton(geometry, kGeometries[g], kFirstRadio + g);
        geometryLayout->addWidget(radio);
        // g is captured by value, since the loop's variable is gone when a button is clicked.
        connect(radio, &QRadioButton::clicked, this, [this, g] { OnGeometry(g); });
    }
    layout->addWidget(geometry);
    m_outline = new QCheckBox("&Outline Only", this);
    m_outline->setObjectName("1122");
    layout->addWidget(m_outline);

    auto* colours = new QGroupBox("Colors", this);
    auto* colourLayout = new QVBoxLayout(colours);
    AddColourButton(colourLayout, this, "&Foreground", "1117", "1118", &m_crFore);
    AddColourButton(colourLayout, this, "&Background", "1119", "1120", &m_crBack);
    layout->addWidget(colours);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_squares->changed = [this](int v) { m_OpArt.m_iSquaresAcross = v; };
    connect(buttons, &QDialogButtonBox::accepted, this, &COpArtDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int COpArtDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void COpArtDlg::OnInitDialog()
{
    m_crFore = m_OpArt.m_crLine;
    m_crBack = m_OpArt.m_Background.m_crColor1;
    m_squares->Set(m_OpArt.m_iSquaresAcross);
    m_iGeometry = m_OpArt.m_iGeometry;
    // The sum is done in 64 bits because the geometry comes straight from the record: a value near
    // the top of int plus 1113 would overflow int. Geometry 2 gives 1115.
    CheckRadioButton(this, kFirstRadio, kFirstRadio + 3, kFirstRadio + int64_t(m_iGeometry));
    m_bWizard = m_OpArt.m_iWizardChooses;
    m_outline->setChecked(m_OpArt.m_bOutlineOnly != 0);
    ApplyWizardRule();
}

void COpArtDlg::OnGeometry(int geometry)
{
    m_iGeometry = geometry;
    CheckRadioButton(this, kFirstRadio, kFirstRadio + 3, kFirstRadio + geometry);
}

void COpArtDlg::OnOK()
{
    // A failed check leaves the dialog open. The limits here are 1 to 1024; the clamp below then
    // brings a number that passed into the effect's own limits.
    if (!m_squares->Validate(1, 1024))
        return;
    m_OpArt.m_iWizardChooses = m_bWizard;
    m_OpArt.m_iSquaresAcross = std::clamp(m_squares->Value(), OPART_MIN_SQUARES, OPART_MAX_SQUARES);
    m_OpArt.m_iGeometry = m_iGeometry;
    m_OpArt.m_crLine = m_crFore;
    m_OpArt.m_Background.m_crColor1 = m_crBack;
    m_OpArt.m_bOutlineOnly = m_outline->isChecked() ? 1 : 0;
    accept();
}
