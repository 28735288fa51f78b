#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Widget tests run the real widgets without a display. Listing the tests (what
// CTest does to discover them) must not need a QApplication at all.
int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 0);
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    // Qt WebEngine shares OpenGL contexts with the widgets; it must be set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!listing)
        app = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
