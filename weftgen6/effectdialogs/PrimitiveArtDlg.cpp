/*
 * Edits the primitive art record with a mix of direct and delayed writes. The colours and the
 * feature width work on fields of m_PrimitiveArt by address, and the density and area are stored
 * when their edits finish and again in OnOK. The shape and the wizard flag stay in m_csShape and
 * m_bWizard until OnOK. exec loads everything through OnInitDialog first; the shape travels as
 * text and is turned back into a constant by its first letter.
 */
#include "PrimitiveArtDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CPrimitiveArtDlg::CPrimitiveArtDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Primitive Art Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with primitives");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);
    auto* grid = new QGridLayout;
    m_density = new IntSliderEdit(this, "1257", "1256", PRIMITIVE_MIN_DENSITY, PRIMITIVE_MAX_DENSITY);
    m_area = new IntSliderEdit(this, "1261", "1258", PRIMITIVE_MIN_AREA, PRIMITIVE_MAX_AREA);
    QSlider* widthSlider = DlgSlider(this, "1259", 0, 10000);
    m_widthEdit = DlgEdit(this, "1263", 12);
    const struct {
        const char* label;
        QWidget* slider;
        QWidget* edit;
    } rows[3] = {{"Density", m_density->slider, m_density->edit},
                 {"Area Covered (%)", m_area->slider, m_area->edit},
                 {"Feature width (% of diagonal)", widthSlider, m_widthEdit}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r].label, this), r, 0);
        grid->addWidget(rows[r].slider, r, 1);
        grid->addWidget(rows[r].edit, r, 2);
    }
    grid->addWidget(new QLabel("Feature Shape", this), 3, 0);
    m_shape = new QComboBox(this);
    m_shape->setObjectName("1264");
    // The order here is free: UpdateData finds an entry by its text and OnOK goes by the first
    // letter, so only the names matter.
    m_shape->addItems({"None", "Circle", "Square", "Triangle"});
    grid->addWidget(m_shape, 3, 1);
    layout->addLayout(grid);
    // Keeps the width's address, limits, text and slider together, so the slider and edit handlers
    // below need only m_width.
    m_width = {.pVal = &m_PrimitiveArt.m_dFeatureWidth, .min = PRIMITIVE_MIN_WIDTH, .max = PRIMITIVE_MAX_WIDTH,
               .pcsBuddy = &m_csWidth, .pDlg = this, .pSld = widthSlider};
    auto* row = new QHBoxLayout;
    AddColourButton(row, this, "Line color", "1132", "1262", &m_PrimitiveArt.m_crLine);
    AddColourButton(row, this, "Background:", "1130", "1017", &m_PrimitiveArt.m_crBackground);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Leaving the density's edit also writes the record, as the dialog
    // always has; the rest reaches it at OK.
    connect(m_density->edit, &QLineEdit::editingFinished, this,
            [this] { m_PrimitiveArt.m_iDensity = m_density->Value(); });
    // Leaving the area's edit stores its number too. A move of the slider alone isn't stored by
    // this handler; OnOK picks that up.
    connect(m_area->edit, &QLineEdit::editingFinished, this,
            [this] { m_PrimitiveArt.m_iAreaCovered = m_area->Value(); });
    connect(widthSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_width); });
    connect(m_widthEdit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_width); });
    // The list keeps its text current, so that refilling the controls (the
    // width's slider moved) does not undo a choice.
    connect(m_shape, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_csShape = t.left(12); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrimitiveArtDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CPrimitiveArtDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CPrimitiveArtDlg::OnInitDialog()
{
    m_bWizard = m_PrimitiveArt.m_iWizardChooses;
    m_density->Set(m_PrimitiveArt.m_iDensity);
    m_area->Set(m_PrimitiveArt.m_iAreaCovered);
    InitDoubleSliderBuddy(m_width);
    const int shape = m_PrimitiveArt.m_iShape;
    // An unknown shape is loaded as NONE. The capitals do no harm, since UpdateData compares
    // without case.
    m_csShape = shape == PRIMITIVE_SQUARE     ? "SQUARE"
                : shape == PRIMITIVE_CIRCLE   ? "CIRCLE"
                : shape == PRIMITIVE_TRIANGLE ? "TRIANGLE"
                                              : "NONE";
    UpdateData(false);
    ApplyWizardRule();
}

bool CPrimitiveArtDlg::UpdateData(bool save)
{
    if (save) {
        m_csWidth = m_widthEdit->text().left(12);
        m_csShape = m_shape->currentText().left(12);
        return true;
    }
    m_widthEdit->setText(m_csWidth.left(12));
    // Looks for the first entry that starts with the text: "SQUARE" finds "Square" at index 2. The
    // break matters, because setCurrentIndex can fire currentTextChanged, which rewrites m_csShape
    // during the loop. An empty m_csShape would match index 0.
    for (int i = 0; i < m_shape->count(); ++i)
        if (m_shape->itemText(i).startsWith(m_csShape, Qt::CaseInsensitive)) {
            m_shape->setCurrentIndex(i);
            break;
        }
    return true;
}

void CPrimitiveArtDlg::OnOK()
{
    // Both checks come before any write in this method, so a refused number leaves the dialog open
    // and the shape and wizard flag unstored.
    if (!m_density->Validate(0, 3000) || !m_area->Validate(0, 3000))
        return;
    UpdateData(true);
    m_PrimitiveArt.m_iAreaCovered = m_area->Value();
    m_PrimitiveArt.m_iDensity = m_density->Value();
    m_PrimitiveArt.m_iWizardChooses = m_bWizard;
    // front must not be called on an empty string, so empty text gives a null character instead.
    const QChar first = m_csShape.isEmpty() ? QChar() : m_csShape.front().toUpper();
    // Circle has no test of its own and is the fallback: "Triangle" gives T and
    // PRIMITIVE_TRIANGLE, while C or the null character gives PRIMITIVE_CIRCLE. OnInitDialog
    // differs here, as its fallback is NONE.
    m_PrimitiveArt.m_iShape = first == 'N'   ? PRIMITIVE_NONE
                              : first == 'S' ? PRIMITIVE_SQUARE
                              : first == 'T' ? PRIMITIVE_TRIANGLE
                                             : PRIMITIVE_CIRCLE;
    accept();
}
