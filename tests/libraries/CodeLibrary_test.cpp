#include "base/IniFile32.h"
#include "libraries/LibrariesFixture.h"
#include "support/Permissions.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include <sys/stat.h>

namespace {

using Fragments = testsupport::LibrariesFixture;

std::vector<std::string> sectionOnDisk(const std::string& file, const std::string& section)
{
    std::vector<std::string> values;
    TIniFile32(file).ReadSectionValues(section, &values);
    return values;
}

TEST_F(Fragments, AreAddedAsOneLineAndInsertedAsTheLinesTheyWere)
{
    app.write("user/code.ini", "[HTML]\r\nbr=<br>\r\n[CSS]\r\nred=color: red;\r\n");
    TQuorvelF& w = start();
    TCodeLibrary& code = libs().code;
    EXPECT_EQ(code.codesections->count(), 2);
    EXPECT_EQ(code.codesections->currentText(), "HTML");
    EXPECT_EQ(rows(*code.codebox), QStringList { "br=<br>" });

    editorHolds("one\ntwo\nthree", true);
    dialogs.expectInput("Enter code name", "  three lines ");
    trigger("AddCode1");
    EXPECT_EQ(app.read("user/code.ini"),
        "[CSS]\r\nred=color: red;\r\n\r\n[HTML]\r\nbr=<br>\r\nthree lines=one~~two~~three\r\n");

    editorHolds("", false);
    w.showPage(w.browserTab->browsertab);
    code.codebox->setCurrentRow(1);
    QTest::keyClick(code.codebox, Qt::Key_Return);
    EXPECT_EQ(editorBytes(), "one\ntwo\nthree");
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);

    // Switching sections shows the other one's fragments.
    code.codesections->setCurrentIndex(1);
    emit code.codesections->activated(1);
    EXPECT_EQ(rows(*code.codebox), QStringList { "red=color: red;" });
}

TEST_F(Fragments, TypedLineMarksAndEqualSignsGoInAndLeadingSpacesLastUntilTheNextStart)
{
    app.write("user/code.ini", "[VB]\r\nloop = For i = 1 To 3~~Next \r\n");
    start();
    TCodeLibrary& code = libs().code;
    doubleClick(*code.codebox, 0);
    EXPECT_EQ(editorBytes(), "For i = 1 To 3\nNext");

    editorHolds("  indented", true);
    dialogs.expectInput("Enter code name", "sp");
    trigger("AddCode1");
    editorHolds("", false);
    doubleClick(*code.codebox, 1);
    EXPECT_EQ(editorBytes(), "  indented");

    stop();
    start();
    editorHolds("", false);
    doubleClick(*libs().code.codebox, 1);
    EXPECT_EQ(editorBytes(), "indented");
}

TEST_F(Fragments, WithoutASelectedSectionAFragmentIsListedButNotWritten)
{
    start();
    EXPECT_EQ(libs().code.codesections->count(), 0);
    editorHolds("x", true);
    dialogs.expectInput("Enter code name", "x");
    trigger("AddCode1");
    EXPECT_EQ(rows(*libs().code.codebox), QStringList { "x=x" });
    EXPECT_FALSE(app.exists("user/code.ini"));
    stop();
    start();
    EXPECT_EQ(libs().code.codebox->count(), 0);
}

TEST_F(Fragments, NewSectionsComeLastUnselectedAndAreNotWritten)
{
    const std::string ini = "[HTML]\r\nbr=<br>\r\n";
    app.write("user/code.ini", ini);
    start();
    QComboBox& sections = *libs().code.codesections;
    dialogs.expectInput("Enter code section alias:", "JavaScript");
    trigger("Add4");
    dialogs.expectInput("Enter code section alias:", "html");
    dialogs.expectError("section html allready exists");
    trigger("Add4");
    dialogs.expectInput("Enter code section alias:", std::nullopt);
    trigger("Add4");
    EXPECT_EQ(sections.count(), 2);
    EXPECT_EQ(sections.itemText(1), "JavaScript");
    EXPECT_EQ(sections.currentIndex(), 0);
    EXPECT_EQ(app.read("user/code.ini"), ini);

    // On a first start nothing is selected, and a new section is not either.
    stop();
    ::unlink(app.file("user/code.ini").c_str());
    start();
    dialogs.expectInput("Enter code section alias:", "CSS");
    trigger("Add4");
    EXPECT_EQ(libs().code.codesections->currentIndex(), -1);
}

TEST_F(Fragments, TwoOfOneNameAreListedButTheFileKeepsTheLaterText)
{
    app.write("user/code.ini", "[S]\r\n");
    start();
    for (const char* text : { "first", "second" }) {
        editorHolds(text, true);
        dialogs.expectInput("Enter code name", "twin");
        trigger("AddCode1");
    }
    EXPECT_EQ(rows(*libs().code.codebox), (QStringList { "twin=first", "twin=second" }));
    EXPECT_EQ(sectionOnDisk(app.file("user/code.ini"), "S"), std::vector<std::string> { "twin=second" });
    libs().code.codesectionsChange();
    EXPECT_EQ(rows(*libs().code.codebox), QStringList { "twin=second" });
}

TEST_F(Fragments, DeletingTheLastFragmentErasesTheSectionAtTheNextStart)
{
    app.write("user/code.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    start();
    libs().code.codebox->setCurrentRow(0);
    dialogs.expectConfirm("Are you sure you want to delete this item?", DialogAnswer::No);
    trigger("DeleteCode1");
    EXPECT_EQ(libs().code.codebox->count(), 1);
    dialogs.expectConfirm("Are you sure you want to delete this item?", DialogAnswer::Yes);
    trigger("DeleteCode1");
    EXPECT_EQ(app.read("user/code.ini"), "[B]\r\ny=2\r\n");
    EXPECT_EQ(libs().code.codesections->count(), 2);
    stop();
    start();
    EXPECT_EQ(libs().code.codesections->count(), 1);
    EXPECT_EQ(libs().code.codesections->currentText(), "B");
}

TEST_F(Fragments, UpdateAndRenameKeepTheOtherHalf)
{
    app.write("user/code.ini", "[S]\r\nold=text\r\n");
    start();
    TCodeLibrary& code = libs().code;
    code.codebox->setCurrentRow(0);
    editorHolds("new\ntext", true);
    dialogs.expectConfirm("Are you sure you want to update this item?", DialogAnswer::Yes);
    trigger("UpdateCode1");
    EXPECT_EQ(rows(*code.codebox), QStringList { "old=new~~text" });

    dialogs.expectInput("Enter new code name", "renamed");
    trigger("Rename1");
    EXPECT_EQ(dialogs.lastInputValue(), "old");
    EXPECT_EQ(app.read("user/code.ini"), "\r\n[S]\r\nrenamed=new~~text\r\n");
}

TEST_F(Fragments, CommandsThatCannotGoOnSayWhyAndChangeNothing)
{
    const std::string ini = "[S]\r\na=1\r\n";
    app.write("user/code.ini", ini);
    start();
    struct Case {
        const char* command;
        bool textSelected;
        bool fragmentSelected;
        std::optional<std::string> name; // answered to the name prompt, if one comes
        const char* error;
    };
    const Case cases[] = {
        { "AddCode1", false, true, std::nullopt, "You did not select any code to add" },
        { "UpdateCode1", false, true, std::nullopt, "You did not select any code to update" },
        { "UpdateCode1", true, false, std::nullopt, "You did not select an item to update" },
        { "DeleteCode1", true, false, std::nullopt, "You did not select an item to delete" },
        { "Rename1", true, false, std::nullopt, "You did not select an item to rename" },
        { "AddCode1", true, true, "", "You did not enter a code name" },
        { "AddCode1", true, true, "   ", "You did not enter a code name" },
        { "AddCode1", true, true, "a=b", "A code name cannot contain \"=\"" },
        { "Rename1", true, true, "[x", "A code name cannot begin with \"[\"" },
    };
    for (const Case& c : cases) {
        editorHolds("text", c.textSelected);
        if (c.fragmentSelected)
            libs().code.codebox->setCurrentRow(0);
        else
            libs().code.codebox->setCurrentRow(-1);
        if (c.name)
            dialogs.expectInput("code name", *c.name);
        dialogs.expectError(c.error);
        trigger(c.command);
        EXPECT_TRUE(dialogs.done()) << c.error;
        EXPECT_EQ(rows(*libs().code.codebox), QStringList { "a=1" }) << c.error;
    }
    EXPECT_EQ(app.read("user/code.ini"), ini);

    // A double-click on an empty list does nothing.
    libs().code.codebox->clear();
    editorHolds("kept", false);
    libs().code.codeboxDblClick();
    EXPECT_EQ(editorBytes(), "kept");
}

TEST_F(Fragments, TheCodeCommandBringsTheLibraryIntoView)
{
    app.write("user/code.ini", "[S]\r\na=1\r\nb=2\r\n");
    TQuorvelF& w = start();
    w.showPage(w.browserTab->browsertab);
    trigger("Code1");
    EXPECT_EQ(w.book->currentWidget(), libs().code.codetab);
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);
    EXPECT_EQ(libs().code.codebox->currentRow(), 0);
}

// A write that fails is reported, the file keeps what it held and the list
// keeps the change; the lists written at exit are kept the same way.
TEST_F(Fragments, AFailedWriteIsReportedAndLosesNothing)
{
    testsupport::WithoutPermissionOverride permissions;
    if (!permissions.applies())
        GTEST_SKIP() << "root without the capability to drop its file permission override";
    const std::string ini = "[S]\r\na=1\r\n";
    app.write("user/code.ini", ini);
    app.write("user/helpfiles.txt", "old=/old.htm\r\n");
    start();
    libs().userMenus.ToolButton5DragDrop(app.file("new.htm"));
    ::chmod(app.file("user/code.ini").c_str(), 0444);
    ::chmod(app.file("user/helpfiles.txt").c_str(), 0444);
    ::chmod(app.file("user").c_str(), 0555);

    editorHolds("b", true);
    dialogs.expectInput("Enter code name", "b");
    dialogs.expectError("Cannot save " + app.file("user/code.ini") + ": Permission denied");
    trigger("AddCode1");
    EXPECT_EQ(rows(*libs().code.codebox), (QStringList { "a=1", "b=b" }));

    for (const char* f : { "user/userdirs.txt", "user/helpfiles.txt", "user/copybox.txt", "user/extensions.txt" })
        dialogs.expectError("Cannot save " + app.file(f) + ": Permission denied");
    stop();
    ::chmod(app.file("user").c_str(), 0755);
    EXPECT_EQ(app.read("user/code.ini"), ini);
    EXPECT_EQ(app.read("user/helpfiles.txt"), "old=/old.htm\r\n");
    EXPECT_FALSE(app.exists("user/copybox.txt"));
}

TEST_F(Fragments, TheCopyBoxTakesEditorTextAndGivesItBack)
{
    TQuorvelF& w = start();
    TCodeLibrary& code = libs().code;
    EXPECT_TRUE(code.copyboxDragOver(&editor()));
    EXPECT_TRUE(code.copyboxDragOver(editor().viewport()));
    EXPECT_FALSE(code.copyboxDragOver(w.filePanel->filebox));
    EXPECT_FALSE(code.copyboxDragOver(nullptr));

    editorHolds("two\nlines", true);
    code.copyboxDragDrop();
    editorHolds("unselected", false);
    code.copyboxDragDrop();
    editorHolds("gone", true);
    code.copyboxDragDrop();
    EXPECT_EQ(rows(*code.copybox), (QStringList { "two~~lines", "gone" }));

    code.copybox->setCurrentRow(-1);
    trigger("Delete4");
    EXPECT_EQ(code.copybox->count(), 2) << "nothing selected: nothing deleted";
    code.copybox->setCurrentRow(1);
    trigger("Delete4");
    EXPECT_EQ(rows(*code.copybox), QStringList { "two~~lines" });

    editorHolds("", false);
    doubleClick(*code.copybox, 0);
    EXPECT_EQ(editorBytes(), "two\nlines");
    EXPECT_EQ(code.copybox->count(), 1);
    stop();
    EXPECT_EQ(app.read("user/copybox.txt"), "two~~lines\r\n");
}

} // namespace
