#pragma once
// The tab bar above the editor: one tab an open document, in the Window
// menu's order, marked as the menu marks it. A click shows the document, the
// close button and a middle click close it as "&Close" does, dragging a tab
// orders the documents, and Ctrl+Tab and Ctrl+Shift+Tab go round them.
#include <QTabBar>

#include <functional>

class TDocuments;

class TDocumentTabs : public QTabBar {
    Q_OBJECT
public:
    // `run` runs a command under the application's error report; the keys
    // work anywhere in `window`.
    TDocumentTabs(TDocuments& docs, std::function<void(const std::function<void()>&)> run, QWidget& window);

    // Follows the document list: names, marks, order and the current one.
    void refresh();
    // Shows the next (1) or previous (-1) document, going round.
    void step(int direction);
    // Closes the document at `index` with "&Close"'s question; the document
    // shown before comes back when it was another one.
    void closeDocument(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void show(int index);

    TDocuments& docs_;
    std::function<void(const std::function<void()>&)> run_;
    int middlePressed_ = -1;
};
