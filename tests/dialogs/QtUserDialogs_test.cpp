#include "platform/dialogs/QtUserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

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

} // namespace
