// Every control of the main window either has something to do or is
// disabled with a tooltip saying it is not available yet; the pages that are
// still only their lists cannot be turned to or chosen.
#include "Availability.h"
#include "CommandsFixture.h"
#include "PageTable.h"

#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace {

bool Greyed(bool enabled, const QString& tip)
{
    return !enabled && tip == kNotAvailableYet;
}

TEST_F(CommandsTest, EveryCommandHasARowOrIsGreyedWithItsTooltip)
{
    int greyed = 0;
    for (QAction* a : form->menuBar()->findChildren<QAction*>()) {
        const int tag = a->property("Tag").toInt();
        if (a->objectName().isEmpty() || a->menu() || a->isSeparator() || tag == 0)
            continue;
        SCOPED_TRACE(a->objectName().toStdString());
        if (!TEaselwinForm::CommandExists(tag) || IsUnbuiltCommand(tag)) {
            EXPECT_TRUE(Greyed(a->isEnabled(), a->toolTip()));
            ++greyed;
        } else if (a != form->UndoItem && a->objectName() != "MaskTile") { // both follow a state
            EXPECT_TRUE(a->isEnabled());
        }
    }
    EXPECT_GT(greyed, 0);
    for (QWidget* panel : {form->PanelTU, form->PanelTD})
        for (QAbstractButton* b : panel->findChildren<QAbstractButton*>()) {
            // "Contour" and "Mask" carry tags for their own handler.
            const int tag = b == form->AppConture || b == form->AppMask ? 0 : b->property("Tag").toInt();
            SCOPED_TRACE(b->objectName().toStdString());
            if (tag != 0 && (!TEaselwinForm::CommandExists(tag) || IsUnbuiltCommand(tag))) {
                EXPECT_TRUE(Greyed(b->isEnabled(), b->toolTip()));
            } else if (!IsUnbuiltControl(b->objectName().toUtf8().constData())) {
                EXPECT_TRUE(b->isEnabled());
            }
        }
    // The popup items of pieces still to come.
    for (const char* name : {"P11Auto", "P12Text"}) {
        const QAction* a = form->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(Greyed(a->isEnabled(), a->toolTip()), IsUnbuiltControl(name)) << name;
    }
}

TEST_F(CommandsTest, PagesThatAreOnlyListsAreGreyedAndCannotBeChosen)
{
    const std::span<const PageRow> rows = PageTable();
    ActionsForm->ShowChooser();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const bool unbuilt = IsUnbuiltControl(rows[i].name);
        // Every page has its own unit now, so none may stay in the table of
        // what is not built.
        EXPECT_FALSE(unbuilt);
        EXPECT_EQ(form->NoteTool->isTabEnabled(int(i)), !unbuilt);
        EXPECT_EQ(form->NoteTool->tabToolTip(int(i)), unbuilt ? QString(kNotAvailableYet) : QString());
        const QListWidgetItem* item = ActionsForm->Actions_LB1->item(int(i));
        EXPECT_EQ(item->flags().testFlag(Qt::ItemIsEnabled), !unbuilt);
    }
    ActionsForm->hide();
}

TEST_F(CommandsTest, ImageAndMaskFollowWhatThePageCanDo)
{
    NewPicture(8, 8);
    const std::span<const PageRow> rows = PageTable();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!form->NoteTool->isTabEnabled(int(i)))
            continue;
        SCOPED_TRACE(rows[i].name);
        form->NoteTool->setCurrentIndex(int(i));
        const TToolPage* page = form->Pages[i].get();
        EXPECT_EQ(form->AppImage->isEnabled(), page->HasImagePass());
        EXPECT_EQ(form->AppMask->isEnabled(), page->Strokes());
        EXPECT_EQ(form->findChild<QAction*>("AppMaskItem")->isEnabled(), page->Strokes());
    }
    form->NoteTool->setCurrentIndex(0);
}

} // namespace
