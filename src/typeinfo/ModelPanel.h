#pragma once
// The models tab of the main window: the list of model files and the tree of
// the model loaded, whose node texts go into the editor.
#include <QObject>

#include <string>

class QTreeWidget;
class QWidget;
class TvopFileListBox;
class Workbench;

class TModelPanel : public QObject {
    Q_OBJECT
public:
    explicit TModelPanel(Workbench& workbench);

    // The models page: the list of model files above the tree of the model loaded.
    QWidget* modeltab = nullptr;
    TvopFileListBox* modellist = nullptr;
    QTreeWidget* modeltree = nullptr;

    // Replaces the tree by the model in `text` (lines ended by CR LF, LF or CR).
    void LoadModelText(const std::string& text);
    // Replaces the tree by the model file; "Cannot open file ..." when unreadable.
    void LoadModelFile(const std::string& path);

    void modellistDblClick();
    void modeltreeDblClick();
    void Update2Click();
    void SaveModel1Click();
    void Model1Click();
    void ModelBox1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insertSelectedNode();

    void buildPage();

    Workbench& w_;
};
