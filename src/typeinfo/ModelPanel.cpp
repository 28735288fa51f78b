#include "typeinfo/ModelPanel.h"

#include "base/PageParts.h"
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopFileListBox.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "typeinfo/ModelTree.h"

#include <QKeyEvent>
#include <QTabWidget>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// The designed step of the tree's levels, in pixels.
constexpr int kIndentation = 19;

} // namespace

TModelPanel::TModelPanel(Workbench& workbench)
    : w_(workbench)
{
    buildPage();
    // Double-click and Enter insert a node; in-place editing starts as in any
    // tree view, by clicking a selected node or with F2.
    modeltree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    modeltree->setIndentation(kIndentation);
    modeltree->installEventFilter(this);
    connect(
        modeltree, &QTreeWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { modeltreeDblClick(); }); });
    connect(
        modellist, &QListWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { modellistDblClick(); }); });
    w_.bindCommand(QStringLiteral("Update2"), [this] { Update2Click(); });
    w_.bindCommand(QStringLiteral("SaveModel1"), [this] { SaveModel1Click(); });
    w_.bindCommand(QStringLiteral("Model1"), [this] { Model1Click(); });
    w_.bindCommand(QStringLiteral("ModelBox1"), [this] { ModelBox1Click(); });
}

void TModelPanel::buildPage()
{
    using namespace pageparts;
    modellist = named<TvopFileListBox>("modellist");
    modellist->setMinimumHeight(50);
    modellist->setMask("*.txt");
    modellist->setDirectory(w_.userPath("models"));
    w_.attachPopup(modellist, QStringLiteral("modelpop"));
    modeltree = named<QTreeWidget>("modeltree");
    modeltree->setHeaderHidden(true);
    modeltree->setFont(SourceEditor::courierNew());
    modeltab = column("modeltab", { verticalSplit({ modellist, modeltree }, { 129, 300 }) });
}

void TModelPanel::LoadModelText(const std::string& text)
{
    const models::ModelRead read = models::ReadModelText(text);
    models::FillTree(modeltree, read);
    if (!read.error.empty())
        throw QuorvelError(read.error);
}

void TModelPanel::LoadModelFile(const std::string& path)
{
    const models::ModelRead read = models::ReadModelText(vopStrings::ReadFileText(path));
    models::FillTree(modeltree, read);
    if (!read.error.empty())
        throw QuorvelError(read.error);
}

void TModelPanel::modellistDblClick()
{
    const std::string path = modellist->FileName();
    if (paths::IsFile(path))
        LoadModelFile(path);
}

void TModelPanel::modeltreeDblClick()
{
    insertSelectedNode();
}

void TModelPanel::insertSelectedNode()
{
    const QList<QTreeWidgetItem*> selected = modeltree->selectedItems();
    if (selected.isEmpty())
        return;
    w_.PutText(models::NodeText(selected.front()));
}

bool TModelPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == modeltree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            w_.runCommand([this] { insertSelectedNode(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TModelPanel::Update2Click()
{
    modellist->Update();
}

void TModelPanel::ModelBox1Click()
{
    modellist->Update();
}

void TModelPanel::SaveModel1Click()
{
    FileDialogRequest request;
    request.folder = w_.userPath("models");
    const auto chosen = w_.dialogs().saveFileName(request);
    if (!chosen)
        return;
    vopStrings::WriteFileText(models::ModelFileName(*chosen), models::TreeText(modeltree));
    modellist->Update();
}

void TModelPanel::Model1Click()
{
    w_.showPage(modeltab);
    modeltree->setFocus();
}
