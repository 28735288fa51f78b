/*
 * Checks what keeps the user's unsaved work from being lost, all through the main window the
 * fixture builds. It covers the modified mark in the caption and status bar, the exit question,
 * and recovery files: written after changes, removed on save or normal close, and offered at the
 * next start. It also covers how the window reacts when another program changes, deletes or
 * overwrites an open file. Each test writes its files with app.write, starts the window, then
 * drives it through editor calls or menu actions. Every dialog answer is scripted beforehand with
 * dialogs.expect…, and dialogs.done() confirms each one was used. One test runs the crash child as
 * a separate process and recovers what it left behind.
 */
#include "base/DocumentSafety.h"
#include "base/Documents.h"
#include "base/RecoveryFile.h"
#include "platform/files/SharedLock.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Bytes no conversion may touch: CR LF and a lone CR, invalid UTF-8, a NUL.
const std::string kOddBytes = std::string("first\r\nsecond\rthird \xC3\x28 \xFF") + std::string(1, '\0') + "end\n";

constexpr int kWaitMs = 10000;

// Short ways into the window under test. run triggers a menu action by its object name. type
// replaces the selection, so with nothing selected it inserts at the caret.
class DocumentSafety : public testsupport::MainWindowFixture {
protected:
    SourceEditor& editor() { return window->editor(); }
    TDocuments& docs() { return window->docs(); }
    TDocumentSafety& safety() { return window->safety(); }
    void run(const char* command) { window->action(command)->trigger(); }
    void type(const std::string& text) { editor().replaceSelectionBytes(text); }

    // Lists the recovery folder's *.qrec files sorted by name, as full paths. An absent folder
    // gives an empty list, which the tests read as none written.
    std::vector<std::string> recoveryFiles() const
    {
        std::vector<std::string> out;
        const QDir folder(QString::fromStdString(app.file("recovery")));
        for (const QString& name : folder.entryList({ QStringLiteral("*.qrec") }, QDir::Files, QDir::Name))
            out.push_back(app.file("recovery/" + name.toStdString()));
        return out;
    }
    // The watcher's notices come through the event loop.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }
};

TEST_F(DocumentSafety, ModifiedFollowsTheSavePointInCaptionAndStatus)
{
    // The file has an LF break, yet EditorText further down shows CR LF. Scripts see CR LF while
    // the file keeps its own break, as the saved "y<p>\n" shows.
    app.write("a.htm", "<p>\n");
    start({ app.file("a.htm") });
    EXPECT_EQ(window->windowTitle(), "a.htm - Quorvel 6");
    type("x");
    EXPECT_EQ(window->windowTitle(), "*a.htm - Quorvel 6");
    EXPECT_TRUE(window->statusText(1).endsWith("Modified")) << window->statusText(1).toStdString();
    // Undoing back to the save point clears the mark, so the mark follows the save point, not
    // whether any edit was made.
    editor().undo();
    EXPECT_EQ(window->windowTitle(), "a.htm - Quorvel 6") << "an edit undone is no change";
    EXPECT_FALSE(window->statusText(1).contains("Modified"));

    type("y");
    run("Save1");
    EXPECT_EQ(window->windowTitle(), "a.htm - Quorvel 6");
    EXPECT_EQ(app.read("a.htm"), "y<p>\n");
    // The program's own save is no change by another program: no question, no reload.
    QTest::qWait(500);
    EXPECT_EQ(window->EditorText(), "y<p>\r\n");
    // Once saved, the Window menu caption loses its "*" as well.
    EXPECT_EQ(window->menu("Window1")->actions().at(0)->text(), "&A a.htm");
}

// Closing with unsaved documents: one question, three answers.
TEST_F(DocumentSafety, ExitQuestionSavesDiscardsOrKeepsRunning)
{
    // One exit attempt per case: the answer to the question, the name picked for the unnamed text
    // (none means its save dialog is cancelled), whether close() succeeds, and what a.htm must
    // hold afterwards.
    struct Case {
        DialogAnswer answer;
        std::optional<std::string> unnamedName; // the name given to the unnamed text
        bool closes;
        const char* savedA;
    };
    // Only Yes with a name saves a.htm, as "A:a\n" with "A:" typed at its start. Cancel, No, and
    // Yes whose save dialog is cancelled all leave a.htm as "a\n".
    const Case cases[] = {
        { DialogAnswer::Cancel, std::nullopt, false, "a\n" }, { DialogAnswer::No, std::nullopt, true, "a\n" },
        { DialogAnswer::Yes, std::string("new.txt"), true, "A:a\n" },
        { DialogAnswer::Yes, std::nullopt, false, "a\n" }, // the name cancelled: the exit stops
    };
    for (const Case& c : cases) {
        askOnExit = true;
        app.write("a.htm", "a\n");
        app.write("b.htm", "b\n");
        start({ app.file("a.htm") });
        window->OpenDocument(app.file("b.htm")); // opened, not changed
        // Back to a.htm, the first Window menu item, so "A:" lands there. b.htm stays unchanged
        // and must not appear in the question.
        docs().WindowItemClick(0);
        type("A:");
        run("New1");
        type("unnamed");
        // The count is 2: the changed a.htm and the unnamed text.
        dialogs.expectConfirm("Save changes to 2 documents before closing?", c.answer);
        if (c.answer == DialogAnswer::Yes)
            dialogs.expectSaveFile(c.unnamedName ? std::optional(app.file(*c.unnamedName)) : std::nullopt);
        EXPECT_EQ(window->close(), c.closes);
        std::string question;
        // dialogs.asked() holds every question asked in this round; the last one about saving is
        // the one checked.
        for (const std::string& asked : dialogs.asked())
            if (asked.find("Save changes") != std::string::npos)
                question = asked;
        EXPECT_NE(question.find(app.file("a.htm")), std::string::npos);
        EXPECT_NE(question.find("(unnamed)"), std::string::npos);
        EXPECT_EQ(question.find(app.file("b.htm")), std::string::npos) << "b.htm has no changes";
        EXPECT_EQ(app.read("a.htm"), c.savedA);
        if (c.unnamedName) {
            EXPECT_EQ(app.read(*c.unnamedName), "unnamed");
        }
        // The question is switched off before destroying the window only where the window stayed
        // open. done() then confirms that each scripted answer was used.
        if (!c.closes) {
            EXPECT_TRUE(window->isVisible());
            askOnExit = false;
        }
        window.reset();
        ASSERT_TRUE(dialogs.done());
    }
}

// An unnamed text parked by opening a file is still the user's work: the
// exit question lists it and recovery keeps it.
TEST_F(DocumentSafety, AnUnnamedTextParkedByOpeningIsAskedAboutAndKept)
{
    // Recovery is on, so the parked text's file can be read back below.
    askOnExit = true;
    recovery = true;
    app.write("a.htm", "a\n");
    start();
    type("draft");
    window->OpenDocument(app.file("a.htm"));
    // Writes at once rather than after the delay that follows typing. The single file holds the
    // parked draft, not the unchanged a.htm, and its empty fileName marks it as unnamed.
    safety().writeRecoveryNow();
    ASSERT_EQ(recoveryFiles().size(), 1u);
    const auto kept = recovery::Read(recoveryFiles().front());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, "draft");
    EXPECT_EQ(kept->state.fileName, "");

    dialogs.expectConfirm("Save changes to 1 document before closing?\n\n(unnamed)", DialogAnswer::Yes);
    dialogs.expectSaveFile(app.file("draft.txt"));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(app.read("draft.txt"), "draft");
    // After the draft is saved and the window closed normally, no recovery file is left.
    window.reset();
    EXPECT_TRUE(recoveryFiles().empty());
}

// Several unnamed texts are listed each under its own name, the one shown
// and not parked yet under the name it would have in the Window menu.
TEST_F(DocumentSafety, TheExitQuestionTellsUnnamedTextsApart)
{
    askOnExit = true;
    app.write("a.htm", "a\n");
    start();
    type("first");
    window->OpenDocument(app.file("a.htm"));
    run("New1");
    type("second");
    // The list puts "(unnamed 2)", the text on screen, before the parked "(unnamed)". No closes
    // without saving either.
    dialogs.expectConfirm("Save changes to 2 documents before closing?\n\n(unnamed 2)\n(unnamed)", DialogAnswer::No);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_TRUE(dialogs.done());
}

TEST_F(DocumentSafety, ATerminationSignalKeepsUnsavedDocumentsWithoutAsking)
{
    askOnExit = true;
    recovery = true;
    app.write("a.htm", "a\n");
    start({ app.file("a.htm") });
    type("typed ");
    // Closed unattended, the window asks nothing although askOnExit is set, since no answer was
    // scripted. The change goes to a recovery file and a.htm on disk stays as it was.
    window->closeUnattended();
    window.reset();
    ASSERT_EQ(recoveryFiles().size(), 1u);
    const auto kept = recovery::Read(recoveryFiles().front());
    ASSERT_TRUE(kept);
    // The recovery file holds the whole text with the typed part and the file's name, enough to
    // restore it as that document.
    EXPECT_EQ(kept->bytes, "typed a\n");
    EXPECT_EQ(kept->state.fileName, app.file("a.htm"));
    EXPECT_EQ(app.read("a.htm"), "a\n");
}

TEST_F(DocumentSafety, RecoveryFilesComeWithChangesAndGoWithSaveAndClose)
{
    recovery = true;
    app.write("a.htm", "a\n");
    start({ app.file("a.htm") });
    type("1");
    safety().writeRecoveryNow();
    ASSERT_EQ(recoveryFiles().size(), 1u);
    run("Save1");
    // The save leads to removal of the recovery file by the writer. waitForWriter lets that finish
    // before the folder is counted.
    safety().waitForWriter();
    EXPECT_TRUE(recoveryFiles().empty()) << "a saved document needs none";

    type("2");
    safety().writeRecoveryNow();
    // Undo returns to the saved text, so the next write leaves no file for this document at all.
    editor().undo();
    safety().writeRecoveryNow();
    EXPECT_TRUE(recoveryFiles().empty()) << "undone back to the saved text";

    type("3");
    safety().writeRecoveryNow();
    ASSERT_EQ(recoveryFiles().size(), 1u);
    // stop closes the window normally, which removes the files this run wrote.
    stop();
    EXPECT_TRUE(recoveryFiles().empty()) << "a normal close removes them";
}

// Tests, script runs and a setting of "0" write none; any other setting keeps them.
TEST_F(DocumentSafety, RecoveryIsOffInTestsAndByTheSetting)
{
    struct Case {
        bool recoveryOption;
        const char* setting; // nullptr: none
        bool written;
    };
    const Case cases[] = {
        { false, nullptr, false },
        { true, nullptr, true },
        { true, "0", false },
        { true, "yes", true },
    };
    for (const Case& c : cases) {
        // Each case starts without a recovery folder, so a file left by the previous case is not
        // counted again.
        std::filesystem::remove_all(app.file("recovery"));
        recovery = c.recoveryOption;
        // With no setting the settings file is written empty.
        app.write("quorvel6.ini", c.setting ? std::string("[Recovery]\r\nEnabled=") + c.setting + "\r\n" : "");
        start();
        type("text");
        window->closeUnattended();
        window.reset();
        EXPECT_EQ(recoveryFiles().size(), c.written ? 1u : 0u) << (c.setting ? c.setting : "(none)");
    }
}

TEST_F(DocumentSafety, AfterACrashTheUnsavedTextIsRecoveredExactly)
{
    app.write("a.htm", kOddBytes);
    // A child program that types into it and is killed.
    QProcess child;
    child.start(QStringLiteral(SAFETY_CRASH_CHILD), { QString::fromStdString(app.path()) });
    // The 60-second limit is above the child's own 10-second wait. Any exit status but CrashExit
    // means the child returned, and its output tells why.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    ASSERT_EQ(recoveryFiles().size(), 1u);
    // The crash left the file as it was; only the recovery file holds the change.
    EXPECT_EQ(app.read("a.htm"), kOddBytes);

    recovery = true;
    dialogs.expectConfirm("Recover unsaved documents?", DialogAnswer::Yes);
    start({ app.file("a.htm") });
    // The recovery question names each document with the last-changed time from its recovery file.
    EXPECT_NE(dialogs.asked().back().find(app.file("a.htm") + " (last changed "), std::string::npos);
    EXPECT_EQ(docs().currentFileName(), app.file("a.htm"));
    // Compared in the file's own encoding, so the CR LF, lone CR, invalid UTF-8 and NUL of
    // kOddBytes must all come back unchanged.
    EXPECT_EQ(editor().encodedFileBytes(), "typed " + kOddBytes) << "in the encoding it was read in";
    EXPECT_EQ(editor().caretLine(), 3);
    EXPECT_EQ(editor().caretColumn(), 7);
    EXPECT_EQ(editor().bookmark(2), std::make_pair(4, 2));
    // Recovered text counts as unsaved: the caption is marked while the file still holds the old
    // bytes.
    EXPECT_EQ(window->windowTitle(), "*a.htm - Quorvel 6");
    EXPECT_EQ(app.read("a.htm"), kOddBytes);
    run("Save1");
    EXPECT_EQ(app.read("a.htm"), "typed " + kOddBytes);
    safety().waitForWriter();
    EXPECT_TRUE(recoveryFiles().empty());
}

TEST_F(DocumentSafety, DiscardDeletesRecoveryFilesAndLaterKeepsThem)
{
    // No deletes the recovery file found at start; Cancel leaves it for a later start.
    for (const DialogAnswer answer : { DialogAnswer::No, DialogAnswer::Cancel }) {
        RecoveryState state;
        state.changedAt = 1700000000;
        // A recovery file made by hand: the 4 passed to Header matches the length of "kept", the
        // content after it.
        app.write("recovery/1-1.qrec", recovery::Header(state, 4) + "kept");
        recovery = true;
        dialogs.expectConfirm("Recover unsaved documents?", answer);
        start();
        EXPECT_EQ(window->EditorText(), "");
        EXPECT_EQ(recoveryFiles().size(), answer == DialogAnswer::Cancel ? 1u : 0u);
        stop();
        // stop removes only what this run wrote, so a file it kept survives.
        EXPECT_EQ(recoveryFiles().size(), answer == DialogAnswer::Cancel ? 1u : 0u) << "not the run's own";
        std::filesystem::remove_all(app.file("recovery"));
    }
}

// The files of a running instance are its own: they are offered only when no
// other instance runs on the folder.
TEST_F(DocumentSafety, NothingIsOfferedWhileAnotherInstanceRuns)
{
    RecoveryState state;
    app.write("recovery/1-1.qrec", recovery::Header(state, 4) + "kept");
    recovery = true;
    {
        // Holding a shared lock on instances.lock makes another instance seem to run. While it is
        // held, start offers nothing, since no answer is scripted, and the file stays.
        SharedLock other(app.file("recovery/instances.lock"));
        ASSERT_TRUE(other.shared());
        start();
        stop();
    }
    EXPECT_EQ(recoveryFiles().size(), 1u);
    dialogs.expectConfirm("Recover unsaved documents?", DialogAnswer::Yes);
    start();
    // Without a file name the recovered text opens unnamed, so the caption is just "*Quorvel 6".
    EXPECT_EQ(window->EditorText(), "kept\r\n");
    EXPECT_EQ(window->windowTitle(), "*Quorvel 6");
}

TEST_F(DocumentSafety, AFileChangedByAnotherProgramIsReloadedOrAskedAbout)
{
    app.write("a.htm", "one\ntwo\nthree\n");
    start({ app.file("a.htm") });
    editor().setCaret(2, 2);
    app.write("a.htm", "ONE\nTWO\nTHREE\nFOUR\n");
    // A document without changes is reloaded without a question. The watcher's notice comes
    // through the event loop, hence waitFor.
    ASSERT_TRUE(waitFor([&] { return window->EditorText() == "ONE\r\nTWO\r\nTHREE\r\nFOUR\r\n"; }));
    EXPECT_EQ(editor().caretLine(), 2);
    EXPECT_EQ(window->windowTitle(), "a.htm - Quorvel 6");
    EXPECT_TRUE(window->statusText(1).contains("reloaded"));
    // Undo after the reload changes nothing, because the reload starts a fresh undo history.
    editor().undo();
    EXPECT_EQ(window->EditorText(), "ONE\r\nTWO\r\nTHREE\r\nFOUR\r\n") << "the undo history starts afresh";

    // With unsaved changes the user decides; the check on activation finds it too.
    editor().setCaret(1, 1);
    type("mine ");
    dialogs.expectConfirm(
        app.file("a.htm") + " was changed by another program. Reload it and lose your changes?", DialogAnswer::No);
    app.write("a.htm", "theirs\n");
    // A WindowActivate event runs the same check that a watcher notice does. Answering No keeps
    // "mine ".
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window.get(), &activate);
    ASSERT_TRUE(waitFor([&] { return dialogs.done(); }));
    // Gives a reload that must not happen time to show before the text is checked.
    QTest::qWait(300);
    EXPECT_EQ(window->EditorText().substr(0, 5), "mine ");
    // Undo takes "mine " out again, but the text is still not the file's "theirs\n", so the
    // caption keeps its mark.
    editor().undo();
    EXPECT_EQ(window->windowTitle(), "*a.htm - Quorvel 6") << "the editor's text is not the file's";

    // Yes reloads the newer content and clears the mark.
    dialogs.expectConfirm("was changed by another program. Reload it", DialogAnswer::Yes);
    app.write("a.htm", "theirs again\n");
    ASSERT_TRUE(waitFor([&] { return window->EditorText() == "theirs again\r\n"; }));
    EXPECT_EQ(window->windowTitle(), "a.htm - Quorvel 6");
}

TEST_F(DocumentSafety, ADeletedFileIsMarkedAndSavedAgain)
{
    app.write("a.htm", "a\n");
    start({ app.file("a.htm") });
    std::filesystem::remove(app.file("a.htm"));
    // The deletion is reported in status panel 1, and the document is marked modified so it can be
    // written back.
    ASSERT_TRUE(
        waitFor([&] { return window->statusText(1) == QString::fromStdString(app.file("a.htm")) + " was deleted"; }));
    EXPECT_EQ(window->windowTitle(), "*a.htm - Quorvel 6");
    run("Save1");
    EXPECT_EQ(app.read("a.htm"), "a\n");
    EXPECT_EQ(window->windowTitle(), "a.htm - Quorvel 6");
}

TEST_F(DocumentSafety, SavingOverAnotherProgramsChangeAsksFirst)
{
    app.write("a.htm", "a\n");
    start({ app.file("a.htm") });
    type("mine ");
    app.write("a.htm", "theirs\n");
    const std::string question
        = app.file("a.htm") + " was changed by another program since you opened it. Overwrite it?";
    // No writes nothing; a.htm keeps the other program's text.
    dialogs.expectConfirm(question, DialogAnswer::No);
    run("Save1");
    EXPECT_EQ(app.read("a.htm"), "theirs\n");
    dialogs.expectConfirm(question, DialogAnswer::Yes);
    run("Save1");
    // Yes writes the editor's text, "mine " typed before the original "a\n", over the other
    // program's.
    EXPECT_EQ(app.read("a.htm"), "mine a\n");
    // The wait lets the watcher see the program's own save, after which no further question may
    // come.
    QTest::qWait(500);
    EXPECT_TRUE(dialogs.done()) << "the program's own save asks nothing more";
}

} // namespace
