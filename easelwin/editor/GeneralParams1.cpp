/*
 * Edits the program's folders, file format versions and undo settings in a dialog of three tabs.
 * Each show copies the stored folders and format versions into the controls. OK first checks the
 * folder of user filters, then writes the rest back, has the main form apply it and closes. A
 * folder picked with a browse button is stored at once, without waiting for OK.
 */
#include "GeneralParams1.h"

#include "About.h"
#include "SDIMain.h"
#include "ToolForm1.h"
#include "WngForm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <filesystem>

TGeneralParams::TGeneralParams(TEaselwinForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("GeneralParams");
    setWindowTitle("General Program Parameters...");
    setModal(true);

    GenTab = new QTabBar(this);
    GenTab->setObjectName("GenTab");
    for (const char* tab : {"Directories", "File Formats", "Undo buffers"})
        GenTab->addTab(tab);
    // The tab index is passed straight to this stack, so its pages must be added in the order of
    // the tabs.
    GenBook = new QStackedWidget(this);
    GenBook->setObjectName("GenBook");
    connect(GenTab, &QTabBar::currentChanged, this, &TGeneralParams::GenTabTabChanged);

    // Directories
    auto* dirs = new QWidget(GenBook);
    auto* dirGrid = new QGridLayout(dirs);
    const char* const dirCaptions[3] = {"User defined filters directory:", "HTML tutorial directory:",
                                        "Background canvas tiles:"};
    // These hold the addresses of the member pointers, so that the loop fills the members
    // themselves and not copies of them.
    QLineEdit** edits[3] = {&DirectoryEdit1, &DirectoryEdit2, &DirectoryEdit3};
    QPushButton** browse[3] = {&SelDir1_btn, &SelDir2_btn, &SelDir3_btn};
    for (int i = 0; i < 3; ++i) {
        // Each folder takes two rows, the caption above its edit and button: i = 2 uses rows 4 and
        // 5. Row 6 takes up the spare height.
        dirGrid->addWidget(new QLabel(dirCaptions[i], dirs), 2 * i, 0, 1, 2);
        *edits[i] = new QLineEdit(dirs);
        (*edits[i])->setObjectName(QString("DirectoryEdit%1").arg(i + 1));
        (*edits[i])->setMinimumWidth(320);
        *browse[i] = new QPushButton("...", dirs);
        (*browse[i])->setObjectName(QString("SelDir%1_btn").arg(i + 1));
        (*browse[i])->setToolTip("Browse for the folder");
        (*browse[i])->setFixedWidth(32);
        // The index is captured by value, since the click comes long after the loop has ended.
        // SelDirClick counts from 1.
        connect(*browse[i], &QPushButton::clicked, this, [this, i] { SelDirClick(i + 1); });
        dirGrid->addWidget(*edits[i], 2 * i + 1, 0);
        dirGrid->addWidget(*browse[i], 2 * i + 1, 1);
    }
    dirGrid->setRowStretch(6, 1);
    GenBook->addWidget(dirs);

    // File Formats
    auto* formats = new QWidget(GenBook);
    auto* formatForm = new QFormLayout(formats);
    CheckBox1 = new QCheckBox("SaveAs dialog with preview", formats);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(true);
    formatForm->addRow(CheckBox1);
    GIFCombo = new QComboBox(formats);
    GIFCombo->setObjectName("GIFCombo");
    // The order of the items in these three lists is part of the settings: FormActivate and
    // OKBtnClick translate between row and version. BMP stores the row itself, PCX the row plus 1.
    GIFCombo->addItems({"GIF89a", "GIF87a"});
    formatForm->addRow("GIF format version:", GIFCombo);
    BMPCombo = new QComboBox(formats);
    BMPCombo->setObjectName("BMPCombo");
    BMPCombo->addItems({"Win OLD", "Win NEW", "OS/2 v.1.x", "OS/2 v.2.x"});
    formatForm->addRow("BMP format version:", BMPCombo);
    PCXCombo = new QComboBox(formats);
    PCXCombo->setObjectName("PCXCombo");
    PCXCombo->addItems({"Ver 1.", "Ver 2.", "Ver 3.", "Ver 4.", "Ver 5."});
    formatForm->addRow("PCX format version:", PCXCombo);
    GenBook->addWidget(formats);

    // Undo buffers
    auto* undo = new QWidget(GenBook);
    auto* undoBox = new QVBoxLayout(undo);
    auto* counts = new QFormLayout;
    UndoNumber = new QSpinBox(undo);
    UndoNumber->setObjectName("UndoNumber");
    UndoNumber->setRange(1, 10);
    UndoNumber->setValue(5);
    counts->addRow("Number of undo buffers in memory", UndoNumber);
    UndoStrokes = new QSpinBox(undo);
    UndoStrokes->setObjectName("UndoStrokes");
    UndoStrokes->setRange(1, 999);
    UndoStrokes->setValue(10);
    counts->addRow("Number of strokes and shapes for undo", UndoStrokes);
    undoBox->addLayout(counts);
    // Radio buttons with the same parent exclude one another, so OKBtnClick finds just one of the
    // three undo flags set.
    UndoBMP = new QRadioButton("Use uncomressed bitmap for saving undo data", undo);
    UndoBMP->setObjectName("UndoBMP");
    UndoBMP->setChecked(true);
    UndoPNG1 = new QRadioButton("Use low level PNG compression for saving undo data ", undo);
    UndoPNG1->setObjectName("UndoPNG1");
    UndoPNG2 = new QRadioButton("Use medium level PNG compression for saving undo data", undo);
    UndoPNG2->setObjectName("UndoPNG2");
    for (QRadioButton* r : {UndoBMP, UndoPNG1, UndoPNG2})
        undoBox->addWidget(r);
    undoBox->addStretch(1);
    GenBook->addWidget(undo);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    // The lambda drops the result of OKBtnClick, which tells a direct caller whether the settings
    // were accepted.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &TGeneralParams::CancelBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addWidget(GenTab);
    all->addWidget(GenBook, 1);
    all->addLayout(buttons);
}

// Returns a reference into the main form's settings, so an assignment to it takes effect there at
// once. Numbers other than 1 and 2 mean the tiles folder, and DirEdit must map them the same way.
std::string& TGeneralParams::DirField(int n)
{
    DirectorySettings& d = form_.Directories;
    return n == 1 ? d.ImageUser : n == 2 ? d.TutorHtml : d.Tiles;
}

QLineEdit* TGeneralParams::DirEdit(int n) const
{
    return n == 1 ? DirectoryEdit1 : n == 2 ? DirectoryEdit2 : DirectoryEdit3;
}

void TGeneralParams::FormActivate()
{
    for (int n = 1; n <= 3; ++n)
        DirEdit(n)->setText(QString::fromStdString(DirField(n)));
    const file_formats& f = form_.FileFormats;
    // Any version text other than GIF89a shows as GIF87a.
    GIFCombo->setCurrentIndex(f.GIF_Version == "GIF89a" ? 0 : 1);
    // A stored version outside the lists shows no choice.
    BMPCombo->setCurrentIndex(f.BMP_Version >= 0 && f.BMP_Version < BMPCombo->count() ? f.BMP_Version : -1);
    // PCX versions count from 1: version 5 selects row 4, while 0 or 6 selects none.
    PCXCombo->setCurrentIndex(f.PCX_Version >= 1 && f.PCX_Version <= PCXCombo->count() ? f.PCX_Version - 1 : -1);
}

void TGeneralParams::showEvent(QShowEvent* e)
{
    // Loaded at each show, so text left from a cancelled visit is replaced by the stored folders.
    FormActivate();
    CentreOnScreen(*this);
    QDialog::showEvent(e);
}

void TGeneralParams::GenTabTabChanged(int index)
{
    GenBook->setCurrentIndex(index);
}

QString TGeneralParams::BrowseFolder(const QString& start)
{
    // An empty string comes back when the user cancels, and SelDirClick then changes nothing.
    return QFileDialog::getExistingDirectory(this, "Select directory", start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

void TGeneralParams::SelDirClick(int n)
{
    // Browsing starts at the stored folder, not at text typed into the edit since.
    const QString chosen = BrowseFolder(QString::fromStdString(DirField(n)));
    if (chosen.isEmpty())
        return;
    // Setting and edit are written together, so the next browse starts at the new folder and OK
    // reads the same one back.
    DirField(n) = chosen.toStdString();
    DirEdit(n)->setText(chosen);
}

bool TGeneralParams::OKBtnClick()
{
    // Stored before the lists are loaded, since the test below looks at the folder in the
    // settings.
    form_.Directories.ImageUser = DirectoryEdit1->text().trimmed().toStdString();
    const UserFilterOutcome lists = TToolForm::Of(form_).LoadUserFilterLists();
    // A folder not made yet only has empty lists (saving a filter makes it);
    // a path that is there but cannot be read as a folder is refused.
    std::error_code ec;
    // Three cases: lists loaded, go on; not loaded and no such path, go on; not loaded but the
    // path exists, refuse. The overload with an error code does not throw, and a path that cannot
    // be examined counts as not there.
    if (!lists && std::filesystem::exists(form_.Directories.ImageUser, ec)) {
        // The rest waits until the folder can be read or is changed.
        if (WngForm)
            WngForm->Tell("Error...", QString::fromStdString(lists.message));
        // Returning before accept keeps the dialog open. So far only the filter folder has been
        // stored.
        return false;
    }
    form_.Directories.TutorHtml = DirectoryEdit2->text().trimmed().toStdString();
    form_.Directories.Tiles = DirectoryEdit3->text().trimmed().toStdString();
    form_.SavePreview = CheckBox1->isChecked();
    file_formats& f = form_.FileFormats;
    f.GIF_Version = GIFCombo->currentIndex() != 0 ? "GIF87a" : "GIF89a";
    // With no row chosen, BMP becomes -1 and PCX 0, which FormActivate shows as no choice again.
    f.BMP_Version = BMPCombo->currentIndex();
    f.PCX_Version = PCXCombo->currentIndex() + 1;
    // Called once all three versions are set, so that no mixture of old and new is applied. The
    // undo settings below follow the same order.
    form_.ApplyFormatOptions();
    TUndoRing::UndoPreferences& u = form_.UndoPrefs;
    u.UndoNumber = UndoNumber->value();
    u.UndoStrokes = UndoStrokes->value();
    u.UndoBMP = UndoBMP->isChecked();
    u.UndoPNG1 = UndoPNG1->isChecked();
    u.UndoPNG2 = UndoPNG2->isChecked();
    form_.ApplyUndoPreferences();
    // Closing comes last, when every setting is stored and applied.
    accept();
    return true;
}

void TGeneralParams::CancelBtnClick()
{
    reject();
}
