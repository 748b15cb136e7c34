/*
 * Runs the colour exchange page: it collects the list choice, the tolerance and the cast colour
 * and hands them to the exchange engine. Prepare installs the choice for strokes, and ApplyToImage
 * calls the same Prepare before it treats the whole picture. Palette reduction takes its own path
 * there, with explicit undo and commit, while the other exchanges run inside the form's display
 * pass.
 */
#include "ColorsPage.h"

#include "RestrictForm1.h"
#include "SDIMain.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QListWidget>
#include <QSpinBox>

namespace {

// Forwards the swatch's presses to the page (a page is no QObject).
class PressFilter : public QObject {
public:
    PressFilter(QObject* parent, std::function<void()> pressed) : QObject(parent), pressed_(std::move(pressed)) {}

protected:
    // Returning true consumes the press, so the frame itself does not see it. Other events pass
    // through unchanged.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress)
            return false;
        pressed_();
        return true;
    }

private:
    std::function<void()> pressed_;
};

} // namespace

TColorsPage::TColorsPage(TEaselwinForm& form) : TToolPage(form), Engine(form)
{
    ChooseColour = [this](uint32_t initial) { return AskColour(&Form, initial); };
}

void TColorsPage::Build(QWidget* page)
{
    Colors_LB1 = AddList(page, "Colors_LB1", Texts(kExchangeNames, 19));
    auto* options = new QWidget(page);
    auto* form = new QFormLayout(options);
    form->setContentsMargins(0, 0, 0, 0);
    Colors_ed1 = new QSpinBox(options);
    Colors_ed1->setObjectName("Colors_ed1");
    Colors_ed1->setRange(0, 256);
    Colors_ed1->setValue(256);
    Colors_ed2 = new QSpinBox(options);
    Colors_ed2->setObjectName("Colors_ed2");
    Colors_ed2->setRange(0, 255);
    Colors_ed2->setValue(0);
    Colors_shp1 = new QFrame(options);
    Colors_shp1->setObjectName("Colors_shp1");
    Colors_shp1->setFixedSize(40, 22);
    Colors_shp1->setToolTip("Click to choose the cast color");
    // The filter is a child of the swatch and is deleted with it. Its callback points at this
    // page, so the page must live as long as the swatch can receive presses.
    Colors_shp1->installEventFilter(new PressFilter(Colors_shp1, [this] { Colors_shp1MouseDown(); }));
    ShowCastColour(swatch_);
    form->addRow("Pal. entries", Colors_ed1);
    form->addRow("FB tolerance", Colors_ed2);
    form->addRow("Cast color", Colors_shp1);
    page->layout()->addWidget(options);
}

// The low byte is red, then green, then blue: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
// The swatch must already exist. The cast colour record is left alone here; the press handler sets
// it.
void TColorsPage::ShowCastColour(uint32_t colour)
{
    swatch_ = colour & 0xFFFFFF;
    const QColor c(int(swatch_ & 0xFF), int((swatch_ >> 8) & 0xFF), int((swatch_ >> 16) & 0xFF));
    Colors_shp1->setStyleSheet(QString("QFrame#Colors_shp1 { background-color: %1; border: 1px solid #404040; }")
                                   .arg(c.name()));
}

void TColorsPage::Colors_shp1MouseDown()
{
    // A missing chooser is treated like a cancelled choice, and both leave the swatch and the cast
    // colour unchanged.
    const std::optional<uint32_t> chosen = ChooseColour ? ChooseColour(swatch_) : std::nullopt;
    if (!chosen)
        return;
    ShowCastColour(*chosen);
    Form.CastColor = MakeColourRecord(*chosen);
}

// Refreshes the channel settings and installs the selected exchange with its tolerance, so changes
// made on the page since the last action are picked up.
bool TColorsPage::Prepare()
{
    Form.ReadChannelSettings();
    Engine.InstallColors(ListTag(Colors_LB1), Colors_ed2->value());
    Form.ShapeMenuItem = Form.CheckedShapeItem();
    return false;
}

void TColorsPage::ApplyToImage()
{
    if (!Form.HasDocument())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Must come before the test below, which reads the exchange kind from the engine rather than
    // from the list.
    Prepare();
    if (Engine.ExchangeKind == kExchangeReduction) {
        // The reduction works on the work copy itself.
        Form.PushUndo();
        // The undo step is pushed before the engine gets the work bitmap, so it precedes any
        // change. The picture is marked modified when the reduction reports success, but the
        // commit follows in either case.
        if (Engine.ReduceColors(*Form.WorkBitmap, Colors_ed1->value()))
            Form.Modified = true;
        Form.CommitImage();
    } else {
        Form.RunDisplayPass([&] { Engine.ExchangeImage(Engine.ExchangeKind, Form.Restrict); });
    }
    // Qt keeps override cursors on a stack, so this must balance the set call above. The early
    // return for a missing document comes before both.
    QApplication::restoreOverrideCursor();
    Form.RefreshView();
}
