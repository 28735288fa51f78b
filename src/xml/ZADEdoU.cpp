#include "xml/ZADEdoU.h"

#include "base/Documents.h"
#include "base/DragData.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "xml/XmlLayout.h"
#include "xml/XmlTreeWalk.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <map>
#include <optional>

namespace {

constexpr int kNodeIndexRole = Qt::UserRole;
constexpr int kBuiltRole = Qt::UserRole + 1;
constexpr int kAttributeIndexRole = Qt::UserRole;

// The designed placement, in pixels.
constexpr QSize kWindowSize(696, 480);
constexpr int kTreeWidth = 257;
constexpr int kAttributeListHeight = 105;
constexpr int kAttributeColumnWidth = 200;
constexpr int kWindowFontPixels = 13;
constexpr int kTreeFontPixels = 17;

const char* const kTreeDragSource = "tree";
const char* const kFileListSource = "filebox";
const char* const kXmlFilter = "XML Files  (*.xml)";
const char* const kNewTextValue = "new";
const char* const kNewCDataValue = "new cdata";
const char* const kNewAttributeValue = "new value";
const char* const kNoStyleSheet = "There is currently no XSL file loaded in Quorvel";
const char* const kStyleSheetFault = "There is a syntax error in the XSL document";

QString qs(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string bytes(const QString& s)
{
    return s.toUtf8().toStdString();
}

QFont namedFont(const char* family, int pixels)
{
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

bool hasXmlExtension(const std::string& path)
{
    return vopStrings::LowerCase(paths::ExtractFileExt(path)) == ".xml";
}

// The file name with its extension replaced.
std::string withExtension(const std::string& name, const std::string& extension)
{
    return name.substr(0, name.size() - paths::ExtractFileExt(name).size()) + extension;
}

// The first of the "|"-separated icon names that the icon theme has.
QIcon themeIcon(const char* names)
{
    for (const QString& name : QString::fromLatin1(names).split(QLatin1Char('|')))
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return {};
}

void setTextBoxColour(QPlainTextEdit& box, Qt::GlobalColor colour)
{
    QPalette p = box.palette();
    p.setColor(QPalette::Base, colour);
    box.setPalette(p);
}

} // namespace

// --- the tree and the text box ---

void TXmlTreeView::startDrag(Qt::DropActions)
{
    if (!currentItem())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(DragData::Make(kTreeDragSource, std::string()));
    drag->exec(Qt::MoveAction);
}

void TXmlTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TXmlTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (canDrop && canDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TXmlTreeView::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    if (dropped)
        dropped(event->mimeData(), event->source(), itemAt(event->position().toPoint()));
}

void TXmlTextBox::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (entered)
        entered();
}

void TXmlTextBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (exited)
        exited();
}

void TXmlTextBox::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TXmlTextBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (canDrop && canDrop(event->source())) {
        // The caret follows the mouse, as the drop goes in there.
        setTextCursor(cursorForPosition(event->position().toPoint()));
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TXmlTextBox::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    if (dropped)
        dropped();
}

// --- the window ---

TZADEdoF::TZADEdoF(Workbench& workbench)
    : QMainWindow(&workbench.mainWindow(), Qt::Window | Qt::WindowStaysOnTopHint)
    , w_(workbench)
{
    setObjectName(QStringLiteral("ZADEdoF"));
    setWindowTitle(QStringLiteral("Quorvel XML"));
    setFont(namedFont("MS Sans Serif", kWindowFontPixels));
    resize(kWindowSize);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    buildWindow();
    buildCommands();
    buildFindDialog();
    bindMainWindowEntries();
    clearTextBox();
}

TZADEdoF::~TZADEdoF() = default;

void TZADEdoF::buildWindow()
{
    tree = new TXmlTreeView;
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    tree->setFont(namedFont("Arial", kTreeFontPixels));
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->setDropIndicatorShown(true);
    tree->setUniformRowHeights(true);
    tree->canDrop = [this](const QMimeData* data, const QObject* source) { return treeDragOver(data, source); };
    tree->dropped = [this](const QMimeData* data, const QObject* source, QTreeWidgetItem* target) {
        w_.runCommand([&] { treeDragDrop(data, source, target); });
    };
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { w_.runCommand([this] { treeChange(); }); });
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { populate(item); });

    editor = new TXmlTextBox;
    editor->setObjectName(QStringLiteral("editor"));
    editor->setFont(namedFont("Arial", kTreeFontPixels));
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->entered = [this] { editorEnter(); };
    editor->exited = [this] { editorExit(); };
    editor->canDrop = [this](const QObject* source) { return editorDragOver(source); };
    editor->dropped = [this] { w_.runCommand([this] { editorDragDrop(); }); };
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { w_.runCommand([this] { editorChange(); }); });

    attlist = new QTreeWidget;
    attlist->setObjectName(QStringLiteral("attlist"));
    attlist->setRootIsDecorated(false);
    attlist->setColumnCount(2);
    attlist->setHeaderLabels({ QStringLiteral("Attribute"), QStringLiteral("Value") });
    attlist->header()->resizeSection(0, kAttributeColumnWidth);
    attlist->header()->resizeSection(1, kAttributeColumnWidth);
    attlist->setEditTriggers(QAbstractItemView::NoEditTriggers);

    dfsSplitter2 = new QSplitter(Qt::Vertical);
    dfsSplitter2->setObjectName(QStringLiteral("dfsSplitter2"));
    dfsSplitter2->setChildrenCollapsible(false);
    dfsSplitter2->addWidget(editor);
    dfsSplitter2->addWidget(attlist);
    dfsSplitter2->setSizes({ kWindowSize.height() - kAttributeListHeight, kAttributeListHeight });
    dfsSplitter2->setStretchFactor(0, 1);

    dfsSplitter1 = new QSplitter(Qt::Horizontal);
    dfsSplitter1->setObjectName(QStringLiteral("dfsSplitter1"));
    dfsSplitter1->setChildrenCollapsible(false);
    dfsSplitter1->addWidget(tree);
    dfsSplitter1->addWidget(dfsSplitter2);
    dfsSplitter1->setSizes({ kTreeWidth, kWindowSize.width() - kTreeWidth });
    dfsSplitter1->setStretchFactor(1, 1);
    setCentralWidget(dfsSplitter1);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
}

namespace {

// The window's commands: where each sits, its caption and key, its handler.
struct Command {
    const char* menu; // object name of the menu, pop-up or tool bar
    const char* name;
    const char* caption;
    QKeyCombination key;
    void (TZADEdoF::*handler)();
    const char* icon = nullptr;
};

const Command kCommands[] = {
    { "File1", "New1", "&New", Qt::CTRL | Qt::Key_N, &TZADEdoF::New1Click },
    { "File1", "Open1", "&Open...", Qt::CTRL | Qt::Key_O, &TZADEdoF::Open1Click },
    { "File1", "Save1", "&Save", Qt::CTRL | Qt::Key_S, &TZADEdoF::Save1Click },
    { "File1", "SaveAs1", "Save &As...", {}, &TZADEdoF::SaveAs1Click },
    { "File1", "Close1", "&Close", {}, &TZADEdoF::Close1Click },
    { "File1", nullptr, nullptr, {}, nullptr },
    { "File1", "SendtoBrowser1", "Send to Browser", {}, &TZADEdoF::SendtoBrowser1Click },
    { "File1", "TransformtoBrowser1", "Transform to Browser", {}, &TZADEdoF::TransformtoBrowser1Click },
    { "Search1", "reFind1", "r.e. Find", Qt::CTRL | Qt::Key_F, &TZADEdoF::reFind1Click },
    { "View1", "TreeEditor1", "Tree/&Editor", Qt::Key_F2, &TZADEdoF::TreeEditor1Click },
    { "View1", "NextText1", "&Next Text", Qt::Key_F4, &TZADEdoF::NextText1Click },
    { "View1", "PreviousText1", "&Previous Text", Qt::CTRL | Qt::Key_F4, &TZADEdoF::PreviousText1Click },
    { "PopupMenu1", "Child1", "&Child", {}, &TZADEdoF::Child1Click },
    { "PopupMenu1", "Delete1", "&Delete", {}, &TZADEdoF::Delete1Click },
    { "PopupMenu1", "Duplicate1", "D&uplicate", {}, &TZADEdoF::Duplicate1Click },
    { "PopupMenu1", nullptr, nullptr, {}, nullptr },
    { "PopupMenu1", "TextNode1", "&Text Node", {}, &TZADEdoF::TextNode1Click },
    { "PopupMenu1", "CDataSection1", "CData &Section", {}, &TZADEdoF::CDataSection1Click },
    { "PopupMenu1", nullptr, nullptr, {}, nullptr },
    { "PopupMenu1", "Expand1", "&Expand", Qt::Key_F3, &TZADEdoF::Expand1Click },
    { "PopupMenu1", "noderename", "&Rename", {}, &TZADEdoF::noderenameClick },
    { "attpop", "Add1", "&Add", {}, &TZADEdoF::Add1Click },
    { "attpop", "Delete2", "&Delete", {}, &TZADEdoF::Delete2Click },
    { "attpop", "Value1", "&Value", {}, &TZADEdoF::Value1Click },
    { "attpop", "Rename2", "&Rename", {}, &TZADEdoF::Rename2Click },
    { "ToolBar1", "btnnew", "New XML Document", {}, &TZADEdoF::New1Click, "document-new" },
    { "ToolBar1", "btnopen", "Open", {}, &TZADEdoF::Open1Click, "document-open" },
    { "ToolBar1", "btnsave", "Save", {}, &TZADEdoF::Save1Click, "document-save" },
    { "ToolBar1", "ToolButton3", "Close", {}, &TZADEdoF::Close1Click, "window-close|document-close|process-stop" },
    { "ToolBar1", nullptr, nullptr, {}, nullptr },
    { "ToolBar1", "btnchild", "Add Childnode", {}, &TZADEdoF::Child1Click, "list-add" },
    { "ToolBar1", "btndup", "Duplicate Node", {}, &TZADEdoF::Duplicate1Click, "edit-copy" },
    { "ToolBar1", "btndel", "Delete Node", {}, &TZADEdoF::Delete1Click, "list-remove" },
    { "ToolBar1", nullptr, nullptr, {}, nullptr },
    { "ToolBar1", "btnurl", "Navigate to current URL", {}, &TZADEdoF::btnurlClick, "internet-web-browser" },
};

} // namespace

void TZADEdoF::buildCommands()
{
    struct Place {
        const char* name;
        const char* caption;
    };
    std::map<std::string, QWidget*> places;
    for (const Place& p : { Place { "File1", "&File" }, Place { "Search1", "&Search" }, Place { "View1", "&View" } }) {
        QMenu* m = menuBar()->addMenu(QString::fromLatin1(p.caption));
        m->setObjectName(QString::fromLatin1(p.name));
        places[p.name] = m;
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    attpop = new QMenu(this);
    attpop->setObjectName(QStringLiteral("attpop"));
    places["PopupMenu1"] = PopupMenu1;
    places["attpop"] = attpop;
    places["ToolBar1"] = ToolBar1;

    for (const Command& c : kCommands) {
        QWidget* place = places.at(c.menu);
        if (!c.name) {
            if (auto* m = qobject_cast<QMenu*>(place))
                m->addSeparator();
            else
                ToolBar1->addSeparator();
            continue;
        }
        auto* a = new QAction(QString::fromLatin1(c.caption), this);
        a->setObjectName(QString::fromLatin1(c.name));
        if (c.key.toCombined() != 0)
            a->setShortcut(QKeySequence(c.key));
        if (c.icon) {
            a->setIcon(themeIcon(c.icon));
            a->setToolTip(QString::fromLatin1(c.caption));
        }
        place->addAction(a);
        // Keys of the pop-up menus work while the window is active.
        if (qobject_cast<QMenu*>(place) && place->parent() == this)
            addAction(a);
        connect(a, &QAction::triggered, this, [this, h = c.handler] { w_.runCommand([this, h] { (this->*h)(); }); });
    }
    command("btnurl")->setEnabled(false);

    for (auto [owner, menu] : { std::pair<QWidget*, QMenu*> { tree, PopupMenu1 }, { attlist, attpop } }) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, menu,
            [menu, owner](const QPoint& p) { menu->popup(owner->mapToGlobal(p)); });
    }
}

QAction* TZADEdoF::command(const char* name)
{
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TZADEdoF::buildFindDialog()
{
    regFind = new QDialog(this);
    regFind->setObjectName(QStringLiteral("regFind"));
    regFind->setWindowTitle(QStringLiteral("Find"));
    auto* layout = new QHBoxLayout(regFind);
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"));
    regFindText = new QLineEdit;
    regFindText->setObjectName(QStringLiteral("regFindText"));
    label->setBuddy(regFindText);
    auto* findNext = new QPushButton(QStringLiteral("&Find Next"));
    findNext->setObjectName(QStringLiteral("regFindNext"));
    findNext->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    layout->addWidget(label);
    layout->addWidget(regFindText, 1);
    layout->addWidget(findNext);
    layout->addWidget(cancel);
    connect(findNext, &QPushButton::clicked, this, [this] { w_.runCommand([this] { regFindFind(); }); });
    connect(cancel, &QPushButton::clicked, regFind, &QDialog::close);
}

void TZADEdoF::bindMainWindowEntries()
{
    w_.bindCommand(QStringLiteral("ZADEdo1"), [this] { ZADEdo1Click(); });
    w_.bindCommand(QStringLiteral("btnXML"), [this] { ZADEdo1Click(); });
    w_.bindCommand(QStringLiteral("SendtoZADEdo1"), [this] { SendtoZADEdo1Click(); });
    w_.bindCommand(QStringLiteral("SendNotestoXMLEditor1"), [this] { SendNotestoXMLEditor1Click(); });
    // The tool button also takes files dropped from the file list.
    for (QObject* o : w_.action(QStringLiteral("btnXML"))->associatedObjects())
        if (auto* button = qobject_cast<QToolButton*>(o)) {
            button->setAcceptDrops(true);
            button->installEventFilter(this);
        }
}

bool TZADEdoF::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (btnXMLDragOver(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        w_.runCommand([&] { btnXMLDragDrop(drop->mimeData()); });
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// --- the tree ---

xmldom::Node TZADEdoF::nodeOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    const std::size_t index = item->data(0, kNodeIndexRole).toULongLong();
    return index < nodeTable.size() ? nodeTable[index] : xmldom::Node();
}

bool TZADEdoF::isTextItem(const QTreeWidgetItem* item)
{
    return item && (item->text(0) == QLatin1String("#text") || item->text(0) == QLatin1String("#cdata-section"));
}

QTreeWidgetItem* TZADEdoF::newItem(const xmldom::Node& node)
{
    auto* item = new QTreeWidgetItem({ qs(node.nodeName()) });
    item->setData(0, kNodeIndexRole, qulonglong(nodeTable.size()));
    nodeTable.push_back(node);
    if (xmllayout::hasShownChildren(node))
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    else
        item->setData(0, kBuiltRole, true);
    return item;
}

void TZADEdoF::populate(QTreeWidgetItem* item)
{
    if (!item || item->data(0, kBuiltRole).toBool())
        return;
    item->setData(0, kBuiltRole, true);
    QList<QTreeWidgetItem*> children;
    for (const xmldom::Node& child : xmllayout::shownChildren(nodeOf(item)))
        children.append(newItem(child));
    item->addChildren(children);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TZADEdoF::rebuildTree()
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    nodeTable.clear();
    if (const xmldom::Node root = xmlDocument.documentElement(); !root.isNull()) {
        QTreeWidgetItem* top = newItem(root);
        tree->addTopLevelItem(top);
        populate(top);
        top->setExpanded(true);
    }
    tree->setUpdatesEnabled(true);
}

void TZADEdoF::clearTextBox()
{
    fillingTextBox_ = true;
    editor->clear();
    fillingTextBox_ = false;
    editor->setEnabled(false);
    setTextBoxColour(*editor, Qt::lightGray);
}

void TZADEdoF::fillAttributes(const xmldom::Node& element)
{
    attlist->clear();
    attributeTable.clear();
    for (const xmldom::Node& a : element.attributes()) {
        auto* row = new QTreeWidgetItem(attlist, { qs(a.nodeName()), qs(a.nodeValue()) });
        row->setData(0, kAttributeIndexRole, qulonglong(attributeTable.size()));
        attributeTable.push_back(a);
    }
}

void TZADEdoF::treeChange()
{
    editingText = false;
    attlist->clear();
    attributeTable.clear();
    clearTextBox();
    command("btnurl")->setEnabled(false);
    QTreeWidgetItem* item = tree->currentItem();
    if (!item) {
        StatusBar1->clearMessage();
        return;
    }
    const xmldom::Node node = nodeOf(item);
    if (isTextItem(item)) {
        editor->setEnabled(true);
        setTextBoxColour(*editor, Qt::white);
        fillingTextBox_ = true;
        editor->setPlainText(qs(node.nodeValue()));
        fillingTextBox_ = false;
        command("btnurl")->setEnabled(true);
    } else if (node.nodeType() == xmldom::NodeType::Element) {
        fillAttributes(node);
    }
    StatusBar1->showMessage(QString::number(item->data(0, kNodeIndexRole).toULongLong()));
}

void TZADEdoF::showItem(QTreeWidgetItem* item)
{
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
}

xmldom::Node TZADEdoF::selectedElement() const
{
    const xmldom::Node node = nodeOf(tree->currentItem());
    return node.nodeType() == xmldom::NodeType::Element ? node : xmldom::Node();
}

QTreeWidgetItem* TZADEdoF::selectedRow() const
{
    return attlist->currentItem();
}

// --- text editing ---

void TZADEdoF::editorChange()
{
    if (fillingTextBox_ || !editingText)
        return;
    QTreeWidgetItem* item = tree->currentItem();
    if (isTextItem(item))
        nodeOf(item).setNodeValue(bytes(editor->toPlainText()));
}

void TZADEdoF::editorEnter()
{
    editingText = true;
}

void TZADEdoF::editorExit()
{
    editingText = false;
}

bool TZADEdoF::editorDragOver(const QObject* source) const
{
    const QWidget* mainEditor = &w_.editor();
    for (auto* o = source; o; o = o->parent())
        if (o == mainEditor)
            return true;
    return false;
}

void TZADEdoF::editorDragDrop()
{
    // Dropped text belongs to the node like typed text: the box takes the
    // focus first, so the change reaches the node.
    editor->setFocus();
    editingText = editor->isEnabled();
    editor->textCursor().insertText(qs(w_.editor().selectedBytes()));
}

void TZADEdoF::TreeEditor1Click()
{
    if (editor->hasFocus())
        tree->setFocus();
    else
        editor->setFocus();
}

// --- files ---

void TZADEdoF::LoadXMLFile(const std::string& path)
{
    // A file that cannot be parsed leaves the document and the tree as they were.
    xmlDocument.load(path);
    xmlFileName = path;
    savedPath_ = path;
    rebuildTree();
}

void TZADEdoF::saveTo(const std::string& path)
{
    // A document nobody edited is what its file holds: the file keeps its bytes.
    if (path == savedPath_ && !xmlDocument.modified() && paths::IsFile(path))
        return;
    vopStrings::WriteFileText(path, xmlDocument.xml());
    xmlDocument.markSaved();
    savedPath_ = path;
}

void TZADEdoF::New1Click()
{
    Close1Click();
    const auto name = w_.dialogs().inputBox("New XML file", "Enter root name", "");
    if (!name || name->empty())
        return;
    clearTextBox();
    xmlDocument.loadXML("<?xml version=\"1.0\"?>\r\n<" + *name + "></" + *name + ">");
    savedPath_.clear();
    rebuildTree();
}

void TZADEdoF::Open1Click()
{
    if (!xmlFileName.empty()
        && w_.dialogs().confirm("Do you want to save the current file " + xmlFileName + "?") == DialogAnswer::Yes)
        Save1Click();
    FileDialogRequest request;
    request.title = "Open";
    request.folder = xmlFileName.empty() ? w_.appFolder() : paths::ExtractFilePath(xmlFileName);
    request.filter = kXmlFilter;
    if (const auto chosen = w_.dialogs().openFileName(request))
        LoadXMLFile(*chosen);
}

void TZADEdoF::Save1Click()
{
    if (xmlFileName.empty())
        SaveAs1Click();
    else
        saveTo(xmlFileName);
}

void TZADEdoF::SaveAs1Click()
{
    FileDialogRequest request;
    request.title = "Save As";
    request.folder = xmlFileName.empty() ? w_.appFolder() : paths::ExtractFilePath(xmlFileName);
    request.filter = kXmlFilter;
    request.defaultSuffix = "xml";
    const auto chosen = w_.dialogs().saveFileName(request);
    if (!chosen)
        return;
    saveTo(*chosen);
    xmlFileName = *chosen;
}

void TZADEdoF::Close1Click()
{
    if (!xmlFileName.empty() && w_.dialogs().confirm("Do you want to save " + xmlFileName + "?") == DialogAnswer::Yes)
        Save1Click();
    tree->clear();
    nodeTable.clear();
    clearTextBox();
    attlist->clear();
    attributeTable.clear();
    xmlFileName.clear();
}

void TZADEdoF::showMainWindow()
{
    QWidget& main = w_.mainWindow();
    main.show();
    main.raise();
    main.activateWindow();
}

void TZADEdoF::SendtoBrowser1Click()
{
    Save1Click();
    if (xmlFileName.empty())
        return; // no name was given: nothing to show
    showInBrowser(xmlFileName);
    showMainWindow();
}

void TZADEdoF::TransformtoBrowser1Click()
{
    Save1Click();
    if (xmlFileName.empty())
        return;
    const std::string styleSheet = w_.docs().currentFileName();
    if (vopStrings::LowerCase(paths::ExtractFileExt(styleSheet)) != ".xsl")
        throw QuorvelError(kNoStyleSheet);
    std::string result;
    try {
        scratchDocument.load(styleSheet);
        result = xmlDocument.transformNode(scratchDocument);
    } catch (const xmldom::DomError&) {
        throw QuorvelError(kStyleSheetFault);
    }
    const std::string output
        = paths::ExtractFilePath(xmlFileName) + "xxx_" + withExtension(paths::ExtractFileName(xmlFileName), ".html");
    vopStrings::WriteFileText(output, result);
    showInBrowser(output);
    showMainWindow();
}

void TZADEdoF::btnurlClick()
{
    browseAddress(bytes(editor->toPlainText()));
    showMainWindow();
}

// --- structure ---

void TZADEdoF::Child1Click()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || item->text(0) == QLatin1String("#text"))
        return;
    const auto name = w_.dialogs().inputBox("ZADEdo Nodes", "Enter new node name", "");
    if (!name || name->empty())
        return;
    populate(item);
    const xmldom::Node child
        = xmllayout::appendLikeSiblings(xmlDocument, nodeOf(item), xmlDocument.createElement(*name));
    item->addChild(newItem(child));
    item->setExpanded(true);
}

void TZADEdoF::TextNode1Click()
{
    addTextChild([this] { return xmlDocument.createTextNode(kNewTextValue); });
}

void TZADEdoF::CDataSection1Click()
{
    addTextChild([this] { return xmlDocument.createCDATASection(kNewCDataValue); });
}

void TZADEdoF::addTextChild(const std::function<xmldom::Node()>& create)
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || isTextItem(item))
        return;
    populate(item);
    QTreeWidgetItem* added = newItem(nodeOf(item).appendChild(create()));
    item->addChild(added);
    showItem(added);
}

void TZADEdoF::Duplicate1Click()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || !item->parent() || isTextItem(item))
        return;
    const xmldom::Node node = nodeOf(item);
    const xmldom::Node copy = xmllayout::appendLikeSiblings(xmlDocument, node.parentNode(), node.cloneNode(true));
    item->parent()->addChild(newItem(copy));
}

void TZADEdoF::Delete1Click()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return;
    if (w_.dialogs().confirm("Are you sure you want to delete " + bytes(item->text(0))) == DialogAnswer::No)
        return;
    xmllayout::removeWithLayout(nodeOf(item));
    QTreeWidgetItem* parent = item->parent();
    delete item;
    tree->setCurrentItem(parent);
}

void TZADEdoF::Expand1Click()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return;
    if (item->isExpanded()) {
        item->setExpanded(false);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<QTreeWidgetItem*> open { item };
    while (!open.empty()) {
        QTreeWidgetItem* next = open.back();
        open.pop_back();
        populate(next);
        next->setExpanded(true);
        for (int i = 0; i < next->childCount(); ++i)
            open.push_back(next->child(i));
    }
    QApplication::restoreOverrideCursor();
}

void TZADEdoF::noderenameClick()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || !item->parent())
        return;
    const xmldom::Node element = nodeOf(item);
    if (element.nodeType() != xmldom::NodeType::Element)
        return;
    const std::string oldName = element.nodeName();
    const auto newName = w_.dialogs().inputBox("Quorvel XML", "Enter new node name", oldName);
    if (!newName || newName->empty())
        return;
    // The element's own markup under the new name: its start tag holds the
    // first occurrence of the name, its end tag (if any) ends the markup.
    std::string markup = element.xml();
    markup.replace(markup.find(oldName), oldName.size(), *newName);
    if (const std::size_t end = vopStrings::FindLastNoCase("</" + oldName + ">", markup))
        markup = markup.substr(0, end - 1) + "</" + *newName + ">";
    scratchDocument.loadXML(markup);
    xmldom::Node renamed = element.parentNode().replaceChild(scratchDocument.documentElement(), element);
    // Only the name changed: the rest is written as the file has it.
    renamed.adoptLayoutOf(element);

    item->setText(0, qs(renamed.nodeName()));
    qDeleteAll(item->takeChildren());
    nodeTable[item->data(0, kNodeIndexRole).toULongLong()] = renamed;
    item->setData(0, kBuiltRole, false);
    populate(item);
    treeChange();
}

// --- moving elements by dragging ---

bool TZADEdoF::treeDragOver(const QMimeData* data, const QObject* source) const
{
    if (source == tree)
        return true;
    return DragData::SourceOf(data) == kFileListSource;
}

void TZADEdoF::treeDragDrop(const QMimeData* data, const QObject* source, QTreeWidgetItem* target)
{
    if (source != tree) {
        if (DragData::SourceOf(data) == kFileListSource)
            loadDropped(DragData::PathOf(data));
        return;
    }
    QTreeWidgetItem* dragged = tree->currentItem();
    if (!target || !dragged)
        return;
    QTreeWidgetItem* top = tree->topLevelItem(0);
    if (dragged == top)
        throw QuorvelError("You can not drag the root node");
    if (target == top)
        throw QuorvelError("You can not drop on the root node");
    if (nodeOf(dragged).nodeType() != xmldom::NodeType::Element)
        throw QuorvelError("You can not drag a text node");
    if (nodeOf(target).nodeType() != xmldom::NodeType::Element)
        throw QuorvelError("You can not drop an a text node");
    if (target == dragged)
        return; // already where it would go
    for (QTreeWidgetItem* up = target->parent(); up; up = up->parent())
        if (up == dragged)
            throw QuorvelError("You can not drop a node on one of its own descendants");
    moveElement(dragged, target);
}

// The dragged element becomes the previous sibling of the target.
void TZADEdoF::moveElement(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    const xmldom::Node element = nodeOf(dragged);
    const xmldom::Node targetNode = nodeOf(target);
    const xmldom::Node copy = xmllayout::insertLikeSiblings(xmlDocument, targetNode, element.cloneNode(true));
    xmllayout::removeWithLayout(element);

    QTreeWidgetItem* parent = target->parent();
    QTreeWidgetItem* moved = newItem(copy);
    parent->insertChild(parent->indexOfChild(target), moved);
    delete dragged;
    showItem(moved);
}

// --- text items ---

void TZADEdoF::NextText1Click()
{
    if (tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* from = tree->currentItem() ? tree->currentItem() : tree->topLevelItem(0);
    const auto populateItem = [this](QTreeWidgetItem* i) { populate(i); };
    if (QTreeWidgetItem* found = xmltree::nextMatching(*tree, from, populateItem, &TZADEdoF::isTextItem))
        showItem(found);
}

void TZADEdoF::PreviousText1Click()
{
    QTreeWidgetItem* from = tree->currentItem();
    if (!isTextItem(from))
        return;
    const auto populateItem = [this](QTreeWidgetItem* i) { populate(i); };
    if (QTreeWidgetItem* found = xmltree::previousMatching(*tree, from, populateItem, &TZADEdoF::isTextItem))
        showItem(found);
}

void TZADEdoF::reFind1Click()
{
    find_.restart = true;
    regFind->show();
    regFind->raise();
    regFind->activateWindow();
}

namespace {

// Where the search goes on after a match: past it, and past at least one
// character, so that an empty match does not hold the search in place.
std::size_t afterMatch(const std::string& text, const Regex::Match& m)
{
    std::size_t next = m.end;
    if (next == m.start && next < text.size())
        for (++next; next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80;)
            ++next;
    return next;
}

} // namespace

void TZADEdoF::regFindFind()
{
    if (find_.restart) {
        find_.restart = false;
        find_.expression = Regex(bytes(regFindText->text()));
        if (!find_.expression.valid()) {
            find_.restart = true;
            throw QuorvelError(find_.expression.error());
        }
        find_.item = 0;
        find_.lastTaken = -1;
    }
    const auto populateItem = [this](QTreeWidgetItem* i) { populate(i); };
    std::optional<Regex::Match> match;
    QTreeWidgetItem* found = xmltree::walkFrom(*tree, find_.item, populateItem, [&](QTreeWidgetItem* item, int place) {
        const xmldom::NodeType type = nodeOf(item).nodeType();
        if (type != xmldom::NodeType::Text && type != xmldom::NodeType::CDataSection)
            return false;
        if (place != find_.lastTaken) {
            find_.rest = nodeOf(item).nodeValue();
            find_.consumed = 0;
            find_.restDone = false;
            find_.lastTaken = place;
        } else if (find_.restDone) {
            return false;
        }
        match = find_.expression.find(find_.rest);
        if (!match)
            return false;
        find_.item = place;
        return true;
    });
    if (!found) {
        regFind->close();
        return;
    }
    showItem(found);
    // The editor counts characters; the text and the match count bytes.
    const std::string value = nodeOf(found).nodeValue();
    const std::size_t start = find_.consumed + match->start;
    const int from = int(qs(value.substr(0, start)).size());
    const int length = int(qs(value.substr(start, match->end - match->start)).size());
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);

    const std::size_t next = afterMatch(find_.rest, *match);
    find_.restDone = match->start == match->end && match->start == find_.rest.size();
    find_.rest.erase(0, next);
    find_.consumed += next;
}

// --- attributes ---

void TZADEdoF::Add1Click()
{
    xmldom::Node element = selectedElement();
    if (element.isNull())
        return;
    const auto name = w_.dialogs().inputBox("Attributes", "Attribute name:", "");
    if (!name || name->empty())
        return;
    element.setAttribute(*name, kNewAttributeValue);
    fillAttributes(element);
}

void TZADEdoF::Value1Click()
{
    QTreeWidgetItem* row = selectedRow();
    if (!row)
        return;
    xmldom::Node attribute = attributeTable.at(row->data(0, kAttributeIndexRole).toULongLong());
    const auto value = w_.dialogs().inputBox("Attributes", "Attribute Value:", attribute.nodeValue());
    if (!value || value->empty())
        return;
    attribute.setNodeValue(*value);
    row->setText(1, qs(*value));
}

void TZADEdoF::Delete2Click()
{
    xmldom::Node element = selectedElement();
    QTreeWidgetItem* row = selectedRow();
    if (element.isNull() || !row)
        return;
    element.removeAttribute(bytes(row->text(0)));
    fillAttributes(element);
}

void TZADEdoF::Rename2Click()
{
    xmldom::Node element = selectedElement();
    QTreeWidgetItem* row = selectedRow();
    if (element.isNull() || !row)
        return;
    const std::string oldName = bytes(row->text(0));
    const auto newName = w_.dialogs().inputBox("Attributes", "Attribute name:", oldName);
    if (!newName || newName->empty() || *newName == oldName)
        return;
    // The new attribute first: a name the document refuses loses nothing.
    element.setAttribute(*newName, element.getAttribute(oldName));
    element.removeAttribute(oldName);
    fillAttributes(element);
}

// --- the main window's entries ---

void TZADEdoF::showWindow()
{
    show();
    raise();
    activateWindow();
}

void TZADEdoF::ZADEdo1Click()
{
    showWindow();
}

void TZADEdoF::loadDropped(const std::string& path)
{
    if (!hasXmlExtension(path))
        return;
    LoadXMLFile(path);
    showWindow();
}

bool TZADEdoF::btnXMLDragOver(const QMimeData* data) const
{
    return DragData::SourceOf(data) == kFileListSource;
}

void TZADEdoF::btnXMLDragDrop(const QMimeData* data)
{
    if (btnXMLDragOver(data))
        loadDropped(DragData::PathOf(data));
}

void TZADEdoF::SendtoZADEdo1Click()
{
    loadDropped(selectedFile());
}

void TZADEdoF::SendNotestoXMLEditor1Click()
{
    const std::string file = selectedFile();
    if (file.empty() || hasXmlExtension(file))
        return;
    const std::string notes = w_.userPath("xml/" + withExtension(paths::ExtractFileName(file), ".xml"));
    if (!paths::IsFile(notes))
        return;
    LoadXMLFile(notes);
    showWindow();
}
