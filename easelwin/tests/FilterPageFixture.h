// A main form on a small many-coloured picture with its user filter folder
// in a folder of the test's own, and the moves a person makes on the filter
// pages: turning to a page, choosing list items, typing into boxes, pressing
// "Image", "Mask" and Undo, stroking the picture and answering the save
// dialog.
#pragma once

#include "CanvasMouse.h"
#include "FormFixture.h"
#include "ToolForm1.h"
#include "UserSave1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <vector>

class FilterPageTest : public FormTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        FormTest::SetUp();
        MakePicture();
    }

    void MakePicture()
    {
        form->NewImage.Width = 48;
        form->NewImage.Height = 40;
        ASSERT_TRUE(form->NewImageDocument("temp_picture.bmp"));
        Colourful();
        TEaselwinForm::SetColour(form->ForeColor, 0x3C9AE1);
        form->Brush.BrushCapacity = PainterState::Capacity;
        form->Brush.PenSize = 9;
        form->Brush.BrushType = 2; // hard: the stroke asks for the full level
    }

    // Every byte value turns up in every channel, with edges and flat spots.
    void Colourful()
    {
        for (int row = 0; row < form->ImageHeight; ++row) {
            uint8_t* p = form->WorkBitmap->Row(row);
            for (int x = 0; x < form->ImageWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    p[x * 3 + c] = uint8_t(x * 5 + row * 11 + c * 83 + (x * row) % 7 + ((x / 8 + row / 8) % 2) * 60);
        }
        form->RestoreImage();
    }

    QListWidget* List(const char* name) const { return Control<QListWidget>(name); }
    QPushButton* Button(const char* name) const { return Control<QPushButton>(name); }
    QLineEdit* Edit(const char* name) const { return Control<QLineEdit>(name); }

    void Turn(const char* pageName)
    {
        QWidget* page = form->NoteTool->findChild<QWidget*>(pageName);
        ASSERT_NE(page, nullptr) << pageName;
        form->NoteTool->setCurrentWidget(page);
        ASSERT_EQ(form->NoteTool->currentWidget(), page);
    }

    // The stroke mask's byte of each pixel, in the order of the pixels.
    std::vector<uint8_t> StrokeMask() const
    {
        std::vector<uint8_t> m;
        for (int row = 0; row < form->ImageHeight; ++row)
            for (int x = 0; x < form->ImageWidth; ++x)
                m.push_back(form->MaskBits[size_t(row) * size_t(form->RowStride8) + size_t(x)]);
        return m;
    }
    // Byte offset of pixel i (in the order above) in the pictures.
    size_t Offset(size_t i) const
    {
        return (i / size_t(form->ImageWidth)) * size_t(form->RowStride24) + (i % size_t(form->ImageWidth)) * 3;
    }

    void Stroke() { CanvasMouse{*form}.Drag({{6, 8}, {20, 14}, {40, 30}}); }

    // The user's mask (the level map) full over memory rows and columns
    // [r0, r1) x [c0, c1).
    void MaskRect(int r0, int r1, int c0, int c1)
    {
        for (int row = r0; row < r1; ++row)
            for (int x = c0; x < c1; ++x)
                form->LevelBits[size_t(row) * size_t(form->RowStride8) + size_t(x)] = 255;
        form->ChangedRowFrom = r0, form->ChangedRowTo = r1, form->ChangedColFrom = c0, form->ChangedColTo = c1;
    }

    // Fills the next save dialog and presses OK (or Cancel).
    void AnswerSave(const QString& name, const QString& description, bool ok = true, int triesLeft = 200)
    {
        QTimer::singleShot(5, [=, this] {
            auto* dialog = qobject_cast<TUserSave*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (triesLeft > 0)
                    AnswerSave(name, description, ok, triesLeft - 1);
                return;
            }
            saveCaption = dialog->windowTitle();
            saveOffered.clear();
            for (int i = 0; i < dialog->FileName->count(); ++i)
                saveOffered << dialog->FileName->itemText(i);
            dialog->FileName->setEditText(name);
            dialog->FilterName->setText(description);
            (ok ? dialog->OKbtn : dialog->Cancelbtn)->click();
        });
    }

    QString UserFolder() const { return QString::fromStdString(form->Directories.ImageUser); }

    QTemporaryDir data;
    QString saveCaption;
    QStringList saveOffered;
};
