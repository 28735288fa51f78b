#include "typeinfo/ModelPanel.h"

#include "filetools/vopFileListBox.h"
#include "filetools/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "shell/QuorvelError.h"
#include "shell/QuorvelF.h"
#include "typeinfo/ModelTree.h"

#include <QKeyEvent>
#include <QTabWidget>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

bool isExistingFile(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

TModelPanel::TModelPanel(TQuorvelF& window)
    : window_(window)
{
    TQuorvelF& w = window_;
    // Double-click and Enter insert a node; in-place editing starts as in any
    // tree view, by clicking a selected node or with F2.
    w.modeltree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    w.modeltree->setIndentation(19);
    w.modeltree->installEventFilter(this);
    connect(w.modeltree, &QTreeWidget::itemDoubleClicked, this,
        [this] { window_.runCommand([this] { modeltreeDblClick(); }); });
    connect(w.modellist, &QListWidget::itemDoubleClicked, this,
        [this] { window_.runCommand([this] { modellistDblClick(); }); });
    w.bindCommand(QStringLiteral("Update2"), [this] { Update2Click(); });
    w.bindCommand(QStringLiteral("SaveModel1"), [this] { SaveModel1Click(); });
    w.bindCommand(QStringLiteral("Model1"), [this] { Model1Click(); });
    w.bindCommand(QStringLiteral("ModelBox1"), [this] { ModelBox1Click(); });
}

void TModelPanel::LoadModelText(const std::string& text)
{
    const models::ModelRead read = models::ReadModelText(text);
    models::FillTree(window_.modeltree, read);
    if (!read.error.empty())
        throw QuorvelError(read.error);
}

void TModelPanel::LoadModelFile(const std::string& path)
{
    const models::ModelRead read = models::ReadModelText(vopStrings::ReadFileText(path));
    models::FillTree(window_.modeltree, read);
    if (!read.error.empty())
        throw QuorvelError(read.error);
}

void TModelPanel::modellistDblClick()
{
    const std::string path = window_.modellist->FileName();
    if (isExistingFile(path))
        LoadModelFile(path);
}

void TModelPanel::modeltreeDblClick()
{
    insertSelectedNode();
}

void TModelPanel::insertSelectedNode()
{
    const QList<QTreeWidgetItem*> selected = window_.modeltree->selectedItems();
    if (selected.isEmpty())
        return;
    window_.PutText(models::NodeText(selected.front()));
}

bool TModelPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.modeltree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            window_.runCommand([this] { insertSelectedNode(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TModelPanel::Update2Click()
{
    window_.modellist->Update();
}

void TModelPanel::ModelBox1Click()
{
    window_.modellist->Update();
}

void TModelPanel::SaveModel1Click()
{
    FileDialogRequest request;
    request.folder = window_.userPath("models");
    const auto chosen = window_.dialogs().saveFileName(request);
    if (!chosen)
        return;
    vopStrings::WriteFileText(models::ModelFileName(*chosen), models::TreeText(window_.modeltree));
    window_.modellist->Update();
}

void TModelPanel::Model1Click()
{
    window_.book->setCurrentWidget(window_.modeltab);
    window_.modeltree->setFocus();
}
