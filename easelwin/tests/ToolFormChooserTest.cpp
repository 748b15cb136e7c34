// The tool chooser: its list follows the notebook's pages; a choice sets the
// chooser button's caption, turns the page and hides the chooser.
#include "CommandsFixture.h"

#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

TEST_F(CommandsTest, ChooserTurnsThePageSetsTheCaptionAndHides)
{
    TActionsForm* chooser = ActionsForm;
    ASSERT_EQ(chooser->Actions_LB1->count(), form->NoteTool->count());
    EXPECT_FALSE(chooser->isVisible());

    form->action_btn->click();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->geometry(), form->NoteTool->rect()) << "fills the notebook";

    QListWidgetItem* item = chooser->Actions_LB1->item(11);
    ASSERT_EQ(item->text(), "12. Histogram");
    chooser->Actions_LB1->setCurrentItem(item);
    chooser->Actions_LB1Click();
    EXPECT_EQ(form->action_btn->text(), "12. Histogram");
    EXPECT_FALSE(form->action_btn->isChecked());
    EXPECT_EQ(form->NoteTool->currentIndex(), 11);
    EXPECT_EQ(form->ActionKind, 24);
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(CommandsTest, ChooserButtonTogglesTheChooser)
{
    form->action_btn->click();
    EXPECT_TRUE(ActionsForm->isVisible());
    form->action_btn->click();
    EXPECT_FALSE(ActionsForm->isVisible());
}

} // namespace
