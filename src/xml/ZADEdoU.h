#pragma once
// "Quorvel XML": a window that shows one XML document as a tree of its nodes
// and edits it structurally. The tree keeps in step with the document; items
// below a node are made when the node is first opened, so a large document
// shows at once.
#include "platform/regex/Regex.h"
#include "platform/xmldom/XmlDom.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QMimeData;
class QSplitter;
class QStatusBar;
class QToolBar;
class Workbench;

// The tree: drags its selected item and hands drags and drops to the window.
class TXmlTreeView : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    std::function<bool(const QMimeData*, const QObject* source)> canDrop;
    std::function<void(const QMimeData*, const QObject* source, QTreeWidgetItem* target)> dropped;

protected:
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The text box of a text node: tells the window when it gains and loses the
// focus, and takes drops only where the window says.
class TXmlTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> entered, exited;
    std::function<bool(const QObject* source)> canDrop;
    std::function<void()> dropped;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TZADEdoF : public QMainWindow {
    Q_OBJECT
public:
    // Made hidden; the main window's "Quorvel XML" and "XML Editor" show it.
    explicit TZADEdoF(Workbench& workbench);
    ~TZADEdoF() override;

    // --- links to the file list and the browser ---
    // The file list's selected file; empty when none.
    std::function<std::string()> selectedFile;
    // Brings the Browser page forward and shows the file.
    std::function<void(const std::string& path)> showInBrowser;
    // The same for an address typed by the user, which the address box shows.
    std::function<void(const std::string& address)> browseAddress;

    // --- the document ---
    xmldom::Document xmlDocument;
    // Parses an element's new markup and loads style sheets.
    xmldom::Document scratchDocument;
    std::string xmlFileName;
    // Each tree item's data is the index of its node here; index 0 is the
    // document element. Emptied with the tree only.
    std::vector<xmldom::Node> nodeTable;
    std::vector<xmldom::Node> attributeTable;
    bool editingText = false;

    // --- the controls ---
    QToolBar* ToolBar1 = nullptr;
    TXmlTreeView* tree = nullptr;
    QSplitter* dfsSplitter1 = nullptr;
    TXmlTextBox* editor = nullptr;
    QSplitter* dfsSplitter2 = nullptr;
    QTreeWidget* attlist = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* attpop = nullptr;
    QDialog* regFind = nullptr;
    QLineEdit* regFindText = nullptr;

    void LoadXMLFile(const std::string& path);

    // --- commands of the window ---
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Close1Click();
    void SendtoBrowser1Click();
    void TransformtoBrowser1Click();
    void reFind1Click();
    void TreeEditor1Click();
    void NextText1Click();
    void PreviousText1Click();
    void Child1Click();
    void Delete1Click();
    void Duplicate1Click();
    void TextNode1Click();
    void CDataSection1Click();
    void Expand1Click();
    void noderenameClick();
    void Add1Click();
    void Delete2Click();
    void Value1Click();
    void Rename2Click();
    void btnurlClick();
    // The find dialog's find button.
    void regFindFind();

    // --- events ---
    void treeChange();
    bool treeDragOver(const QMimeData* data, const QObject* source) const;
    void treeDragDrop(const QMimeData* data, const QObject* source, QTreeWidgetItem* target);
    void editorChange();
    void editorEnter();
    void editorExit();
    bool editorDragOver(const QObject* source) const;
    void editorDragDrop();

    // --- the main window's entries ---
    void ZADEdo1Click();
    void SendtoZADEdo1Click();
    void SendNotestoXMLEditor1Click();
    bool btnXMLDragOver(const QMimeData* data) const;
    void btnXMLDragDrop(const QMimeData* data);

    // The node of a tree item.
    xmldom::Node nodeOf(const QTreeWidgetItem* item) const;
    static bool isTextItem(const QTreeWidgetItem* item);
    // Makes the items below `item` when they are not made yet.
    void populate(QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FindState {
        bool restart = true;
        Regex expression;
        int item = 0; // the item being searched, by its place in display order
        int lastTaken = -1;
        std::string rest; // what is left of the last-taken item's text
        std::size_t consumed = 0; // bytes of that text before `rest`
        bool restDone = false; // an empty match at its end took the last of it
    };

    void buildWindow();
    void buildCommands();
    void buildFindDialog();
    void bindMainWindowEntries();
    QAction* command(const char* name);

    void rebuildTree();
    QTreeWidgetItem* newItem(const xmldom::Node& node);
    void clearTextBox();
    void fillAttributes(const xmldom::Node& element);
    void showItem(QTreeWidgetItem* item);
    xmldom::Node selectedElement() const;
    QTreeWidgetItem* selectedRow() const;
    void saveTo(const std::string& path);
    void loadDropped(const std::string& path);
    void showWindow();
    void showMainWindow();
    // A new text or CDATA node as the last child of the selected item's node.
    void addTextChild(const std::function<xmldom::Node()>& create);
    void moveElement(QTreeWidgetItem* dragged, QTreeWidgetItem* target);

    Workbench& w_;
    // The file whose bytes the document holds unchanged, when it does.
    std::string savedPath_;
    FindState find_;
    bool fillingTextBox_ = false;
};
