#include "typeinfo/TypeLibraryViewerU.h"

#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "typeinfo/ModelTree.h"
#include "typeinfo/TypeLibraryOutline.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>

TTypeLibraryViewerF::TTypeLibraryViewerF(Workbench& workbench)
    : QMainWindow(&workbench.mainWindow(), Qt::Window)
    , w_(workbench)
{
    setObjectName(QStringLiteral("TypeLibraryViewerF"));
    setWindowTitle(QStringLiteral("Type Information Viewer"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    setFont(font);
    resize(362, 385);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    treeTI = new QTreeWidget(this);
    treeTI->setObjectName(QStringLiteral("treeTI"));
    treeTI->setHeaderHidden(true);
    treeTI->setIndentation(19);
    treeTI->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setCentralWidget(treeTI);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    addItem(file, "FileOpen1", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O),
        &TTypeLibraryViewerF::FileOpen1Click);
    addItem(file, "SaveModel1", QStringLiteral("&Save Model..."), {}, &TTypeLibraryViewerF::SaveModel1Click);
    file->addSeparator();
    addItem(file, "FileExit1", QStringLiteral("E&xit"), {}, &TTypeLibraryViewerF::FileExit1Click);
    FormCreate();
    w_.bindCommand(QStringLiteral("ImportTypeLibrary1"), [this] { ImportTypeLibrary1Click(); });
}

void TTypeLibraryViewerF::ImportTypeLibrary1Click()
{
    show();
    raise();
    activateWindow();
}

TTypeLibraryViewerF::~TTypeLibraryViewerF()
{
    FormDestroy();
}

QAction* TTypeLibraryViewerF::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
    void (TTypeLibraryViewerF::*handler)())
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(keys);
    connect(a, &QAction::triggered, this, [this, handler] { w_.runCommand([this, handler] { (this->*handler)(); }); });
    return a;
}

void TTypeLibraryViewerF::FormCreate()
{
    library_.reset();
}

void TTypeLibraryViewerF::FormDestroy()
{
    library_.reset();
}

void TTypeLibraryViewerF::FileOpen1Click()
{
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "Executable files (*.exe);;Dynamic link libraries (*.dll);;Type libraries (*.tlb *.olb);;"
                     "ActiveX objects (*.ocx)";
    request.defaultSuffix = "exe";
    const auto chosen = w_.dialogs().openFileName(request);
    if (!chosen)
        return;
    OpenLibrary(*chosen);
}

void TTypeLibraryViewerF::OpenLibrary(const std::string& path)
{
    std::shared_ptr<typelib::TypeLibrary> loaded;
    try {
        loaded = typelib::TypeLibrary::Load(path);
    } catch (const typelib::TypeLibError& e) {
        throw QuorvelError(e.what());
    }
    library_ = std::move(loaded);
    RebuildTree();
}

void TTypeLibraryViewerF::RebuildTree()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    typeinfo::Outline outline;
    std::string failure;
    try {
        typeinfo::AppendOutline(*library_, outline);
    } catch (const typelib::TypeLibError& e) {
        failure = e.what();
    }
    models::ModelRead read;
    std::vector<int> lastAt; // the last node of each level so far
    for (const auto& [level, text] : outline) {
        lastAt.resize(size_t(level) + 1);
        read.nodes.push_back({ level == 0 ? -1 : lastAt[size_t(level) - 1], level, text });
        lastAt[size_t(level)] = int(read.nodes.size()) - 1;
    }
    models::FillTree(treeTI, read);
    if (QTreeWidgetItem* root = treeTI->topLevelItem(0))
        root->setExpanded(true);
    QApplication::restoreOverrideCursor();
    if (!failure.empty())
        throw QuorvelError(failure);
}

void TTypeLibraryViewerF::SaveModel1Click()
{
    FileDialogRequest request;
    request.title = "Save Model";
    request.folder = w_.userPath("models");
    const auto chosen = w_.dialogs().saveFileName(request);
    if (!chosen)
        return;
    SaveModelTo(*chosen);
}

void TTypeLibraryViewerF::SaveModelTo(const std::string& chosen)
{
    // Names and help texts may carry NUL bytes; a model file has none.
    std::string text = models::TreeText(treeTI);
    std::erase(text, '\0');
    vopStrings::WriteFileText(models::ModelFileName(chosen), text);
}

void TTypeLibraryViewerF::FileExit1Click()
{
    close();
}
