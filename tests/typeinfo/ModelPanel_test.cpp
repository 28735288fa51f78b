#include "typeinfo/ModelPanel.h"

#include "base/QuorvelError.h"
#include "base/vopFileListBox.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

class ModelPanel : public testsupport::MainWindowFixture {
protected:
    TQuorvelF& startWithModels()
    {
        app.write("models/demo.txt", "Doc\r\n Properties\r\n  Visible: BOOL\r\n Methods\r\n  Reset\r\nOther\r\n");
        app.write("models/bad.txt", "Top\r\n\t\tToo deep\r\n");
        app.write("models/notes.lst", "not a model");
        return start();
    }

    void chooseModel(const char* name)
    {
        TvopFileListBox& list = *window->modelPanel->modellist;
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->text() == QString::fromUtf8(name)) {
                list.setCurrentItem(list.item(i));
                list.item(i)->setSelected(true);
                emit list.itemDoubleClicked(list.item(i));
            }
    }

    QTreeWidgetItem* node(std::initializer_list<int> path)
    {
        QTreeWidgetItem* item = nullptr;
        for (int k : path)
            item = item ? item->child(k) : window->modelPanel->modeltree->topLevelItem(k);
        return item;
    }

    QStringList listed()
    {
        QStringList names;
        for (int i = 0; i < window->modelPanel->modellist->count(); ++i)
            names << window->modelPanel->modellist->item(i)->text();
        return names;
    }
};

} // namespace

TEST_F(ModelPanel, ListsModelFilesAndLoadsTheChosenOneCollapsed)
{
    TQuorvelF& w = startWithModels();
    EXPECT_EQ(listed(), (QStringList { "bad.txt", "demo.txt" }));
    chooseModel("demo.txt");
    ASSERT_EQ(w.modelPanel->modeltree->topLevelItemCount(), 2);
    EXPECT_EQ(node({ 0 })->text(0), "Doc");
    EXPECT_EQ(node({ 0, 0, 0 })->text(0), "Visible: BOOL");
    EXPECT_EQ(node({ 0, 1, 0 })->text(0), "Reset");
    EXPECT_FALSE(node({ 0 })->isExpanded());

    // Nothing selected in the list: nothing happens.
    w.modelPanel->modellist->clearSelection();
    w.modelPanel->modellistDblClick();
    EXPECT_EQ(w.modelPanel->modeltree->topLevelItemCount(), 2);
}

TEST_F(ModelPanel, EnterAndDoubleClickInsertTheNodeTextAlone)
{
    TQuorvelF& w = startWithModels();
    chooseModel("demo.txt");
    // No node selected: nothing goes into the editor.
    w.modelPanel->modeltreeDblClick();
    EXPECT_EQ(w.EditorText(), "");

    w.modelPanel->modeltree->setCurrentItem(node({ 0, 0, 0 }));
    QTest::keyClick(w.modelPanel->modeltree, Qt::Key_Return);
    EXPECT_EQ(w.EditorText(), "Visible: BOOL\r\n");
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);

    w.modelPanel->modeltree->setCurrentItem(node({ 0, 1 }));
    w.modelPanel->modeltreeDblClick();
    EXPECT_EQ(w.EditorText(), "Visible: BOOLMethods\r\n");
}

TEST_F(ModelPanel, LevelErrorsKeepTheNodesReadBefore)
{
    TQuorvelF& w = startWithModels();
    dialogs.expectError("Invalid level (2) for item \"Too deep\"");
    chooseModel("bad.txt");
    ASSERT_EQ(w.modelPanel->modeltree->topLevelItemCount(), 1);
    EXPECT_EQ(node({ 0 })->text(0), "Top");
    EXPECT_EQ(node({ 0 })->childCount(), 0);

    try {
        w.modelPanel->LoadModelText("A\nB\n\t\t\tC");
        FAIL() << "no error";
    } catch (const QuorvelError& e) {
        EXPECT_STREQ(e.what(), "Invalid level (3) for item \"C\"");
    }
    EXPECT_EQ(w.modelPanel->modeltree->topLevelItemCount(), 2);
}

TEST_F(ModelPanel, SaveModelWritesTabsToATxtFileAndListsIt)
{
    TQuorvelF& w = startWithModels();
    chooseModel("demo.txt");
    node({ 1 })->setText(0, "Edited"); // in-place edits are saved as shown
    dialogs.expectSaveFile(app.file("models/word.lib"));
    w.action("SaveModel1")->trigger();
    EXPECT_EQ(app.read("models/word.txt"),
        "Doc\r\n\tProperties\r\n\t\tVisible: BOOL\r\n\tMethods\r\n\t\tReset\r\nEdited\r\n");
    EXPECT_TRUE(listed().contains("word.txt"));

    dialogs.expectSaveFile(std::nullopt);
    w.action("SaveModel1")->trigger();
}

TEST_F(ModelPanel, LoadModelTextKeepsBytesAndAltMShowsTheTab)
{
    TQuorvelF& w = startWithModels();
    w.modelPanel->LoadModelText(std::string("caf\xE9\r\n\tn\x01ul\n", 12));
    w.modelPanel->modeltree->setCurrentItem(node({ 0 }));
    w.modelPanel->modeltreeDblClick();
    EXPECT_EQ(w.EditorText(), "caf\xE9\r\n");

    w.book->setCurrentWidget(w.filePanel->filestab);
    QAction* model = w.action("Model1");
    ASSERT_TRUE(model->isEnabled());
    EXPECT_EQ(model->shortcut(), QKeySequence(Qt::ALT | Qt::Key_M));
    model->trigger();
    EXPECT_EQ(w.book->currentWidget(), w.modelPanel->modeltab);

    app.write("models/late.txt", "x");
    EXPECT_FALSE(listed().contains("late.txt"));
    w.action("Update2")->trigger();
    EXPECT_TRUE(listed().contains("late.txt"));
}
