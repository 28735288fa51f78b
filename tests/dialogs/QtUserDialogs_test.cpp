#include "platform/dialogs/QtUserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The save dialog leaves the question about an existing file to the program,
// which asks it in its own words: the user is not asked twice.
TEST(QtUserDialogs, SaveDialogAsksNothingAboutExistingFiles)
{
    QtUserDialogs dialogs(QStringLiteral("Quorvel 6"));
    bool seen = false, confirms = true;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen = true;
        confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
        d->reject();
    });
    FileDialogRequest request;
    request.title = "Save As";
    EXPECT_FALSE(dialogs.saveFileName(request).has_value());
    EXPECT_TRUE(seen);
    EXPECT_FALSE(confirms);
}

// A box belongs to the window the user works in (a tool window that stays on
// top of the main window, say), so that it opens in front of it.
TEST(QtUserDialogs, BoxesOpenInFrontOfTheActiveWindow)
{
    QtUserDialogs dialogs(QStringLiteral("Quorvel 6"));
    QWidget main;
    QWidget tool(&main, Qt::Window | Qt::WindowStaysOnTopHint);
    dialogs.setParentWindow(&main);
    main.show();
    tool.show();
    const auto activateTool = [&tool] {
        tool.activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != &tool; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return QApplication::activeWindow() == &tool;
    };

    const std::function<void()> boxes[] = {
        [&] { dialogs.showError("Line 2, column 9: mismatched tag"); },
        [&] { dialogs.showMessage("Done"); },
        [&] { dialogs.confirm("Save?", false); },
        [&] { dialogs.inputBox("Attributes", "Attribute name:", ""); },
    };
    for (const auto& box : boxes) {
        ASSERT_TRUE(activateTool());
        QWidget* owner = nullptr;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                owner = d->parentWidget();
                d->reject();
            }
        });
        box();
        EXPECT_EQ(owner, &tool);
    }

    // A dialog of the tool window has just closed; the window system has not
    // yet given the focus back: the box still belongs to the tool window.
    ASSERT_TRUE(activateTool());
    QDialog open(&tool);
    open.show();
    open.activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != &open; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), &open);
    open.hide();
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            owner = d->parentWidget();
            d->reject();
        }
    });
    dialogs.showError("Line 2, column 9: mismatched tag");
    EXPECT_EQ(owner, &tool);
}

} // namespace
