// The main form with the dialogs the commands open, and helpers that answer
// the next modal dialog and read or paint the work picture.
#pragma once

#include "ActionsForm1.h"
#include "FormFixture.h"
#include "ImageView.h"
#include "NewImage1.h"

#include "Ruler.h"

#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QMenuBar>
#include <QSpinBox>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QTimer>
#include <functional>

// Runs `answer` on the next modal dialog of type D once it is shown.
template <class D>
void AnswerNextDialog(std::function<void(D*)> answer, int triesLeft = 400)
{
    QTimer::singleShot(5, [answer, triesLeft] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                AnswerNextDialog<D>(answer, triesLeft - 1);
            return;
        }
        answer(dialog);
    });
}

// Chooses `path` in the next file dialog (an empty path cancels it).
inline void AnswerFileDialog(const QString& path)
{
    AnswerNextDialog<QFileDialog>([path](QFileDialog* d) {
        if (path.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();
    });
}

class CommandsTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        newImage = new TNewImage(form.get());
        NewImage = newImage;
        ActionsForm = new TActionsForm(form.get());
        ActionsForm->PlaceInto(form->NoteTool);
        // Files through Qt's own coders: the tests need a reader and a writer
        // whatever the editor's file layer is.
        if (!form->ImageReader)
            form->ImageReader = [](const QString& name, dib::Dib& picture, QString&) {
                QImage image(name);
                return !image.isNull() && FillDib(image, picture);
            };
        if (!form->ImageWriter)
            form->ImageWriter = [](const QString& name, const dib::Dib& picture, QString&) {
                return ToImage(picture).save(name);
            };
    }
    void TearDown() override
    {
        NewImage = nullptr;
        ActionsForm = nullptr;
        FormTest::TearDown();
    }

    static bool FillDib(const QImage& source, dib::Dib& picture)
    {
        const QImage image = source.convertToFormat(QImage::Format_RGB32);
        if (!picture.Create(image.width(), image.height(), 24))
            return false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                uint8_t* p = picture.ViewRow(y) + x * 3;
                p[0] = uint8_t(qBlue(c));
                p[1] = uint8_t(qGreen(c));
                p[2] = uint8_t(qRed(c));
            }
        return true;
    }
    static QImage ToImage(const dib::Dib& picture)
    {
        QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const uint8_t* p = picture.ViewRow(y) + x * 3;
                image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            }
        return image;
    }

    // Paints a pattern that depends on `seed` into the work copy and the display.
    void Paint(int seed)
    {
        for (int y = 0; y < form->ImageHeight; ++y) {
            uint8_t* p = form->WorkBitmap->Row(y);
            for (int x = 0; x < form->ImageWidth * 3; ++x)
                p[x] = uint8_t(x * 7 + y * 13 + seed * 31);
        }
        form->RestoreImage();
    }
    std::vector<uint8_t> WorkPixels() const
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < form->ImageHeight; ++y) {
            const uint8_t* p = form->WorkBitmap->Row(y);
            out.insert(out.end(), p, p + form->ImageWidth * 3);
        }
        return out;
    }
    std::vector<uint8_t> DisplayPixels() const
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < form->ImageHeight; ++y) {
            const uint8_t* p = form->DisplayBitmap->Row(y);
            out.insert(out.end(), p, p + form->ImageWidth * 3);
        }
        return out;
    }
    QAction* Item(const char* name) const { return form->findChild<QAction*>(name); }
    // Makes a new picture through the dialog.
    void NewPicture(int width, int height, int background = 0)
    {
        AnswerNextDialog<TNewImage>([=](TNewImage* d) {
            d->EdWidth->setValue(width);
            d->EdHeight->setValue(height);
            d->ComboBack->setCurrentIndex(background);
            d->ButOK->click();
        });
        Item("NewItem")->trigger();
    }

    TNewImage* newImage = nullptr;
};
