// The main window's menus as a keyboard user meets them: an access key for
// every item, and commands greyed while they have nothing to act on.
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

using testsupport::MainWindowFixture;

class Menus : public MainWindowFixture { };

// The items of a menu, separators left out.
QList<QAction*> items(const QWidget& menu)
{
    QList<QAction*> out;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            out.push_back(a);
    return out;
}

// Each item of the menu has an access key, none twice; the same below, for
// each submenu. Problems are written as "Menu > item: what is wrong".
void checkAccessKeys(const QWidget& menu, const QString& path, QStringList& problems)
{
    std::map<QString, QString> taken;
    for (QAction* a : items(menu)) {
        const QString key = QKeySequence::mnemonic(a->text()).toString().toUpper();
        const QString where = path + a->text();
        if (key.isEmpty())
            problems << where + ": no access key";
        else if (const auto [it, fresh] = taken.emplace(key, a->text()); !fresh)
            problems << where + ": " + key + " is taken by " + it->second;
        if (a->menu())
            checkAccessKeys(*a->menu(), where + " > ", problems);
    }
}

TEST_F(Menus, EveryItemHasAnAccessKeyOfItsOwn)
{
    TQuorvelF& w = start();
    QStringList problems;
    std::map<QString, QString> topKeys;
    for (QAction* top : items(*w.menuBar())) {
        const QString key = QKeySequence::mnemonic(top->text()).toString().toUpper();
        if (key.isEmpty() || !topKeys.emplace(key, top->text()).second)
            problems << top->text() + ": no access key of its own";
        // The User and Window menus list the user's entries and documents.
        const QString name = top->menu()->objectName();
        if (name != QLatin1String("User1") && name != QLatin1String("Window1"))
            checkAccessKeys(*top->menu(), top->text() + " > ", problems);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.action("LowercaseHTMltags1")->text(), "&Lowercase HTML tags");
}

TEST_F(Menus, DocumentCommandsAreGreyedWithoutADocumentAndComeBack)
{
    TQuorvelF& w = start();
    const char* const documentCommands[]
        = { "Save1", "SaveAs1", "Close1", "btnsave", "btnclose", "ExportasHTML1", "ExportasRTF1", "PrintPreview1" };
    auto expectEnabled = [&](bool enabled, bool named, const char* when) {
        QApplication::processEvents();
        for (const char* name : documentCommands)
            EXPECT_EQ(w.action(name)->isEnabled(), enabled) << name << " " << when;
        EXPECT_EQ(w.action("Filename1")->isEnabled(), named) << "Filename " << when;
        EXPECT_TRUE(w.action("Open1")->isEnabled()) << when;
        EXPECT_TRUE(w.action("PageSetup1")->isEnabled()) << when;
    };
    expectEnabled(false, false, "at the start");

    // Typing makes an unnamed text, which can be saved; it has no name yet.
    w.editor().setFocus();
    QTest::keyClicks(w.editor().viewport(), QStringLiteral("x"));
    expectEnabled(true, false, "after typing");
    QTest::keyClick(w.editor().viewport(), Qt::Key_Backspace);
    expectEnabled(false, false, "with the text typed away");

    app.write("a.htm", "<p>a</p>\n");
    w.OpenDocument(app.file("a.htm"));
    expectEnabled(true, true, "with a file open");

    dialogs.expectConfirm("Do you want to save the current file?", DialogAnswer::No);
    w.action("Close1")->trigger();
    expectEnabled(false, false, "after closing it");
}

} // namespace
