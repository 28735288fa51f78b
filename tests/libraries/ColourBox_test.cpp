#include "libraries/LibrariesFixture.h"
#include "platform/dialogs/ColorPickerButton.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using Colours = testsupport::LibrariesFixture;

TEST(ColourLines, SwatchColourComesFromCharactersTwoToSeven)
{
    const std::pair<const char*, QColor> cases[] = {
        { "#FF8000", QColor(255, 128, 0) },
        { "#ff8000 orange, and more", QColor(255, 128, 0) },
        { "x0000FF", QColor(0, 0, 255) },
        { "#GG0000", Qt::white },
        { "#12345", Qt::white },
        { "", Qt::white },
        { "#12 456", Qt::white },
    };
    for (const auto& [line, colour] : cases)
        EXPECT_EQ(libraries::LineColor(line), colour) << line;
}

TEST_F(Colours, TheBoxInsertsItsLinesUnchangedAndReloadsOnRequest)
{
    app.write("user/usercolors.txt", "#FF8000\r\n#GG0000\r\n#00ff00 green\r\n");
    TQuorvelF& w = start();
    TColorBox& box = *libs().colours.colorbox;
    EXPECT_EQ(rows(box), (QStringList { "#FF8000", "#GG0000", "#00ff00 green" }));

    editorHolds("", false);
    box.setCurrentRow(2);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(editorBytes(), "#00ff00 green");
    editorHolds("replace me", true);
    doubleClick(box, 1);
    EXPECT_EQ(editorBytes(), "#GG0000");

    // Inserting does not bring the editor page forward.
    w.showPage(w.browserTab->browsertab);
    doubleClick(box, 0);
    EXPECT_EQ(w.Rbook->currentWidget(), w.browserTab->browsertab);
    EXPECT_EQ(editorBytes(), "#GG0000#FF8000");

    app.write("user/usercolors.txt", "#000080\r\n");
    trigger("Colorbox1");
    EXPECT_EQ(rows(box), QStringList { "#000080" });
    ::unlink(app.file("user/usercolors.txt").c_str());
    trigger("Colorbox1");
    EXPECT_EQ(rows(box), QStringList { "#000080" }) << "a missing file leaves the box as it was";
}

TEST_F(Colours, ThePickerInsertsTheColourChosenAsWebText)
{
    start();
    ColorPickerButton& picker = *libs().colours.colpick;
    editorHolds("", false);
    picker.click();
    EXPECT_EQ(editorBytes(), "#0000FF") << "the picker starts with blue";

    editorHolds("", false);
    auto* red = picker.menu()->findChild<QToolButton*>(QStringLiteral("#FF0000"));
    ASSERT_NE(red, nullptr);
    red->click();
    EXPECT_EQ(editorBytes(), "#FF0000");

    auto* more = picker.menu()->findChild<QPushButton*>(QStringLiteral("customColor"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), "More");
    editorHolds("", false);
    dialogs.expectColor(QColor(1, 2, 171));
    more->click();
    EXPECT_EQ(dialogs.lastColorStart(), QColor(255, 0, 0));
    EXPECT_EQ(editorBytes(), "#0102AB");
    dialogs.expectColor(std::nullopt);
    more->click();
    EXPECT_EQ(editorBytes(), "#0102AB") << "a cancelled dialog inserts nothing";
}

} // namespace
